// A small "Ad" button for a screen's navigation bar: a tap shows the loaded interstitial,
// and while none is ready the button hides itself, following the ad controller's word on
// the interstitial's readiness. Type 0 is a plain title in a bold 17-point font, type 1 a
// bold 12-point title inside a round border of the title's colour.
#pragma once

#include "platform/uikit/UIButton.h"

#include <memory>

class NSNotification;
class UIColor;
class UIViewController;

class RZInterstitialButton : public UIButton {
    NS_OBJECT(RZInterstitialButton)
public:
    static constexpr double kSide = 30;
    static constexpr double kTitleSide = 22;

    // A system button of the type presenting from `viewController` (held weakly; the
    // top-most screen once it is gone), in the title colour of its kind.
    static std::shared_ptr<RZInterstitialButton>
    buttonWithTypeViewController(long type,
                                 const std::shared_ptr<UIViewController>& viewController);
    // The same with a colour for the title and, for type 1, the border.
    static std::shared_ptr<RZInterstitialButton>
    buttonWithTypeViewControllerTextColor(long type,
                                          const std::shared_ptr<UIViewController>& viewController,
                                          std::shared_ptr<UIColor> textColor);

    // An unconfigured button (no title, no action) of the system type.
    static std::shared_ptr<RZInterstitialButton> alloc() { return make<RZInterstitialButton>(); }

    long type() const { return type_; }
    bool autoHiddenIfAdNotReady() const { return autoHiddenIfAdNotReady_; }
    std::shared_ptr<UIViewController> viewControllerForPresentingAd() const {
        return viewControllerForPresentingAd_.lock();
    }
    const std::shared_ptr<UIColor>& textColor() const { return textColor_; }

    // Shows the ready interstitial, if any.
    void showAd();
    // Follows the ad controller's readiness notification; stops following it. A destroyed
    // button is no longer told (the centre holds its observers weakly).
    void registNotification();
    void unRegistNotification();
    void onInterstitialAdNotification(const NSNotification& notification);

    void layoutSubviews() override;
    // The colour also becomes the border's and the one the next layout gives the title.
    void setTitleColorForState(std::shared_ptr<UIColor> color, unsigned state) override;
    // The colour also becomes the title label's layer shadow colour.
    void setTitleShadowColorForState(std::shared_ptr<UIColor> color, unsigned state) override;

protected:
    RZInterstitialButton() : UIButton(UIButtonType::System) {}

private:
    void configerationWithTypeViewControllerTextColor(
        long type, const std::shared_ptr<UIViewController>& viewController,
        std::shared_ptr<UIColor> textColor);

    long type_ = 0;
    bool autoHiddenIfAdNotReady_ = false;
    std::weak_ptr<UIViewController> viewControllerForPresentingAd_;
    std::shared_ptr<UIColor> textColor_;
};
