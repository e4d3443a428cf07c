/*
 * A square "Ad" button that shows the shared interstitial when tapped and hides itself while none
 * is ready. Setup sizes it, sets a 12-point bold title for a nonzero type or 17-point otherwise,
 * and applies the text colour. It also wires the tap, subscribes to the advertise notification
 * whose NSNumber object carries readiness, and sets the first visibility from RZCommonConfig.
 * layoutSubviews centres a square title label and, for type 1, rings it with a border in the text
 * colour. The colour setters keep that border and the stored colour in step.
 */
#include "app/RZInterstitialButton.h"

#include "app/RZCommonConfig.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/WeakAction.h"
#include "services/advertise/CVAdvertiseController.h"

std::shared_ptr<RZInterstitialButton> RZInterstitialButton::buttonWithTypeViewController(
    long type, const std::shared_ptr<UIViewController>& viewController) {
    return buttonWithTypeViewControllerTextColor(type, viewController, nullptr);
}

std::shared_ptr<RZInterstitialButton> RZInterstitialButton::buttonWithTypeViewControllerTextColor(
    long type, const std::shared_ptr<UIViewController>& viewController,
    std::shared_ptr<UIColor> textColor) {
    auto button = make<RZInterstitialButton>();
    button->configerationWithTypeViewControllerTextColor(type, viewController,
                                                         std::move(textColor));
    return button;
}

void RZInterstitialButton::configerationWithTypeViewControllerTextColor(
    long type, const std::shared_ptr<UIViewController>& viewController,
    std::shared_ptr<UIColor> textColor) {
    setFrame(CGRectMake(0, 0, kSide, kSide));
    type_ = type;
    textColor_ = textColor;
    viewControllerForPresentingAd_ = viewController;
    autoHiddenIfAdNotReady_ = true;
    setTitleForState("Ad", UIControlStateNormal);
    if (textColor) {
        // The button draws its title in the state's colour: the given one is that colour.
        UIButton::setTitleColorForState(textColor, UIControlStateNormal);
        titleLabel()->setTextColor(textColor);
    }
    titleLabel()->setFont(UIFont::boldSystemFontOfSize(type != 0 ? 12 : 17));
    addTargetActionForControlEvents(self<RZInterstitialButton>(), &RZInterstitialButton::showAd,
                                    UIControlEventTouchUpInside);
    registNotification();
    if (autoHiddenIfAdNotReady_) {
        // The first visibility is set from the ad state now; later changes arrive through the
        // notification.
        setHidden(!RZCommonConfig::shareInstance()->isInterstitialAdReady());
    }
}

void RZInterstitialButton::showAd() {
    // The controller is held weakly; if it has gone, null is passed on.
    RZCommonConfig::shareInstance()->showInterstitialAdInViewController(
        viewControllerForPresentingAd_.lock());
}

void RZInterstitialButton::registNotification() {
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        self<NSObject>(),
        weakAction(self<RZInterstitialButton>(),
                   &RZInterstitialButton::onInterstitialAdNotification),
        kAdvertiseZividoInterstitialNotification, nullptr);
}

void RZInterstitialButton::unRegistNotification() {
    // Removes every observation this button registered, not only the ad notification.
    NSNotificationCenter::defaultCenter()->removeObserver(self<NSObject>());
}

void RZInterstitialButton::onInterstitialAdNotification(const NSNotification& notification) {
    // A missing object or one that is not an NSNumber hides the button, the same as NSNumber
    // false.
    auto ready = std::dynamic_pointer_cast<NSNumber>(notification.object());
    setHidden(!(ready && ready->boolValue()));
}

void RZInterstitialButton::layoutSubviews() {
    UIButton::layoutSubviews();
    auto label = titleLabel();
    // The stored colour is applied again on each layout; with none stored, the label keeps its own
    // colour.
    if (textColor_) {
        label->setTextColor(textColor_);
    }
    label->setTextAlignment(NSTextAlignment::Center);
    // A square label centred in the button's bounds, whatever size the button has been given.
    label->setFrame(CGRectMake(0, 0, kTitleSide, kTitleSide));
    label->setCenter(CGPointMake(bounds().size.width * 0.5, bounds().size.height * 0.5));
    if (type_ == 1) {
        auto layer = label->layer();
        // The width follows the screen scale: on a scale-2 screen it is 1.0.
        layer->setBorderWidth(UIScreen::mainScreen()->scale() * 0.5);
        // Half the height of a square label rounds it into a circle.
        layer->setCornerRadius(label->frame().size.height * 0.5);
        layer->setBorderColor(label->textColor()->cgColor());
    }
}

void RZInterstitialButton::setTitleColorForState(std::shared_ptr<UIColor> color, unsigned state) {
    UIButton::setTitleColorForState(color, state);
    if (color) {
        // The label's border colour follows the title colour, so a type-1 ring changes along with
        // the text.
        titleLabel()->layer()->setBorderColor(color->cgColor());
    }
    // A null colour is stored too, which stops layoutSubviews from forcing a colour on the label.
    textColor_ = std::move(color);
    setNeedsLayout();
}

void RZInterstitialButton::setTitleShadowColorForState(std::shared_ptr<UIColor> color,
                                                       unsigned state) {
    UIButton::setTitleShadowColorForState(color, state);
    if (color) {
        titleLabel()->layer()->setShadowColor(color->cgColor());
    }
}
