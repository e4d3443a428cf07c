// The view that shows a native ad's badge: left to right a spacer, the text, a spacer and
// the icons (which take turns in a push-transition view), all centred on one line, on the
// attribution's background with rounded corners. Each spacer is 0.37 times the text's
// height wide; the badge is as tall as the taller of text and icon area, and the icon
// area is as large as the largest icon in each direction.
//
// The badge lays itself out from these rules (what the platform's visual-format
// constraints over the four views resolve to): sizeThatFits gives its natural size and
// layoutSubviews places the four views. Setting another attribution replaces the icon
// area's size, so a badge reused for another ad takes that ad's icons' size.
//
// Each of its first kLoggedIconSteps icon steps while it is on screen is an event line
// ("ad: badge icon 2 of 2 pushed in"), so a scenario sees the icons take turns. Main thread.
#pragma once

#include "platform/uikit/UIView.h"

#include <cstddef>
#include <memory>
#include <optional>

class UILabel;
class ZADNativeAdAttribution;
class ZADPushTransitionView;

class ZADNativeAdAttributionView : public UIView {
    NS_OBJECT(ZADNativeAdAttributionView)
public:
    static constexpr double kTextPaddingRatio = 0.37;
    static constexpr double kCornerRadius = 3;
    static constexpr int kLoggedIconSteps = 3;

    static std::shared_ptr<ZADNativeAdAttributionView> initWithFrame(const CGRect& frame);
    static std::shared_ptr<ZADNativeAdAttributionView> alloc() { return initWithFrame(CGRectZero); }

    // Text, font, colours and the icons that have a picture, with the attribution's
    // durations; the badge then asks its superview for a new layout pass.
    void setAttribution(const std::shared_ptr<ZADNativeAdAttribution>& attribution);

    const std::shared_ptr<ZADPushTransitionView>& iconView() const { return iconView_; }
    const std::shared_ptr<UILabel>& textView() const { return textView_; }

    // The badge's natural size, whatever size is offered.
    CGSize sizeThatFits(const CGSize& size) const override;
    void layoutSubviews() override;

protected:
    ZADNativeAdAttributionView() = default;

private:
    void commonInit();
    // The icon view pushed in its icon `index`.
    void iconStepped(size_t index);
    CGSize textSize() const;
    CGSize iconSize() const { return iconSize_.value_or(CGSizeZero); }

    std::shared_ptr<ZADPushTransitionView> iconView_;
    std::shared_ptr<UILabel> textView_;
    std::shared_ptr<UIView> textPaddingLeft_;
    std::shared_ptr<UIView> textPaddingRight_;
    // The icon area's fixed size, once an attribution with icons set it.
    std::optional<CGSize> iconSize_;
    int loggedIconSteps_ = 0;
};
