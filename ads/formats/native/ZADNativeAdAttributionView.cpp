/*
 * Builds the badge's four subviews once, then lays them out by hand from the current attribution.
 * setAttribution copies text, font, colours and the icons that have a picture into the label and
 * the push-transition view, and records the icon area's size. sizeThatFits and layoutSubviews both
 * derive the spacer width and the row from textSize and iconSize, so the two always agree. The
 * push-transition view reports each step through iconStepped, which writes a limited number of
 * event lines while the badge is in a window.
 */
#include "ads/formats/native/ZADNativeAdAttributionView.h"

#include "ads/formats/native/ZADNativeAdAttribution.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/render/ZADPushTransitionView.h"
#include "platform/foundation/EventLog.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>

std::shared_ptr<ZADNativeAdAttributionView>
ZADNativeAdAttributionView::initWithFrame(const CGRect& frame) {
    auto view = make<ZADNativeAdAttributionView>();
    view->setFrame(frame);
    view->commonInit();
    return view;
}

void ZADNativeAdAttributionView::commonInit() {
    // Clipping keeps anything drawn past the badge's bounds from showing, such as an icon moving
    // in or out of the icon area.
    setClipsToBounds(true);
    iconView_ = ZADPushTransitionView::initWithFrame(CGRectZero);
    // The step handler is built on a weak reference to the badge, so the icon view does not keep
    // the badge alive.
    iconView_->setStepHandler(
        weakCall(weakSelf<ZADNativeAdAttributionView>(),
                 [](ZADNativeAdAttributionView& self, size_t index) { self.iconStepped(index); }));
    textView_ = UILabel::initWithFrame(CGRectZero);
    textPaddingLeft_ = UIView::initWithFrame(CGRectZero);
    textPaddingRight_ = UIView::initWithFrame(CGRectZero);
    for (const auto& view :
         {std::static_pointer_cast<UIView>(iconView_), std::static_pointer_cast<UIView>(textView_),
          textPaddingLeft_, textPaddingRight_}) {
        // No autoresizing-mask constraints are made for the four views, because layoutSubviews
        // sets their frames directly.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(view);
    }
}

void ZADNativeAdAttributionView::iconStepped(size_t index) {
    // Steps made while off screen are not logged and do not use up the limit. After three logged
    // steps, nothing more is written for this badge.
    if (!window() || loggedIconSteps_ >= kLoggedIconSteps) {
        return;
    }
    ++loggedIconSteps_;
    // index is zero-based, so the second of two icons logs "badge icon 2 of 2 pushed in".
    EventLog::record("ad", "badge icon " + std::to_string(index + 1) + " of " +
                               std::to_string(iconView_->views().size()) + " pushed in");
}

void ZADNativeAdAttributionView::setAttribution(
    const std::shared_ptr<ZADNativeAdAttribution>& attribution) {
    // Both a null attribution and a missing text give an empty label.
    textView_->setText(attribution && attribution->text() ? *attribution->text() : "");
    // Without an attribution, the icons are removed and the icon area's size is cleared, so
    // iconSize() reads zero. Font, text colour and background keep their earlier values.
    if (!attribution) {
        iconView_->setViews({});
        iconSize_.reset();
        setNeedsLayout();
        return;
    }
    textView_->setFont(attribution->font());
    textView_->setTextColor(attribution->textColor());
    setBackgroundColor(attribution->backgroundColor());

    std::vector<std::shared_ptr<UIView>> iconViews;
    CGSize largest = CGSizeZero;
    for (const auto& icon : attribution->icons()) {
        // Icons without a loaded picture are skipped and do not count toward the area's size.
        if (!icon->image()) {
            continue;
        }
        auto imageView = UIImageView::initWithImage(icon->image());
        // Width and height are maximised separately: icons of 20x10 and 12x16 give an area of
        // 20x16.
        largest.width = std::max(largest.width, icon->image()->size().width);
        largest.height = std::max(largest.height, icon->image()->size().height);
        iconViews.push_back(std::move(imageView));
    }
    // The area's size is replaced, never added to: a badge reused for another ad must not
    // keep the earlier ad's icon size.
    iconSize_ = largest;
    iconView_->setAnimationDuration(attribution->iconAnimationDuration());
    iconView_->setPresentationDuration(attribution->iconPresentationDuration());
    iconView_->setViews(std::move(iconViews));
    setNeedsLayout();
    if (const auto superview = this->superview()) {
        superview->setNeedsLayout(); // the badge's natural size changed
    }
}

CGSize ZADNativeAdAttributionView::textSize() const {
    // No width limit: the text keeps its one line at its own width.
    return textView_->sizeThatFits(CGSizeZero);
}

CGSize ZADNativeAdAttributionView::sizeThatFits(const CGSize&) const {
    // For example, text of 50x10 with an icon area of 20x16 gives padding 3.7, a width of
    // 3.7+50+3.7+20 = 77.4 and a height of 16.
    const CGSize text = textSize();
    const CGSize icon = iconSize();
    const double padding = kTextPaddingRatio * text.height;
    return CGSizeMake(padding + text.width + padding + icon.width,
                      std::max(text.height, icon.height));
}

void ZADNativeAdAttributionView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect own = bounds();
    const CGSize text = textSize();
    const CGSize icon = iconSize();
    const double padding = kTextPaddingRatio * text.height;
    // One row from the left edge, every view centred on the badge's middle line; the
    // spacers span the whole height.
    const double middle = CGRectGetMidY(own);
    double x = 0;
    // place puts each view at the running x and then advances x by that view's width, so the order
    // of the calls below is the left-to-right order.
    const auto place = [&](UIView& view, double width, double height) {
        view.setFrame(CGRectMake(x, middle - height / 2, width, height));
        x += width;
    };
    // The spacers take the badge's full height, while the text and icon area keep their own
    // heights and are centred. For example, in a badge 16 high, a label 10 high sits at y 3.
    place(*textPaddingLeft_, padding, own.size.height);
    place(*textView_, text.width, text.height);
    place(*textPaddingRight_, padding, own.size.height);
    place(*iconView_, icon.width, icon.height);
    layoutIfNeeded();
    // Masking the layer makes the corner radius cut the background and the subviews at the rounded
    // corners.
    layer()->setMasksToBounds(true);
    layer()->setCornerRadius(kCornerRadius);
}
