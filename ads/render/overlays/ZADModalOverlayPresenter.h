// The default presenter of full-screen ad screens: a plain full-screen modal presentation
// that hides the status bar (again after each return to the foreground) and applies the
// ad's orientation wishes. Unless the setting
// "/zivido/ads/view_controller_only_supports_application_orientation" is on, a wish the
// application's orientation does not meet turns the screen by a transform inside the
// application's orientation (a quarter turn and the other side's bounds); with it on, the
// screen asks the platform for the orientation through an invisible screen presented and
// dismissed at once.
//
// Main thread. The screen owns its presenter; the presenter knows it weakly.
#pragma once

#include "ads/render/overlays/ZADOverlayPresenting.h"
#include "platform/base/NSObject.h"

class ZADAdAppViewController;

class ZADModalOverlayPresenter : public NSObject, public ZADOverlayPresenting {
    NS_OBJECT(ZADModalOverlayPresenter)
public:
    static std::shared_ptr<ZADModalOverlayPresenter> init() {
        return make<ZADModalOverlayPresenter>();
    }
    ~ZADModalOverlayPresenter() override;

    // The screen itself: what is shown over the ad is presented by the ad's screen.
    std::shared_ptr<UIViewController> presentationViewController() override;
    bool presentFromViewControllerCompletion(const std::shared_ptr<UIViewController>& from,
                                             std::function<void()> completion) override;
    void dismissWithCompletionHandler(std::function<void()> completion) override;
    void setNeedsUpdateOrientation() override;

    void hideStatusBar();
    void updateViewControllerOrientation(ZADAdAppViewController& controller);
    void forceUpdateViewControllerOrientation(ZADAdAppViewController& controller);

protected:
    ZADModalOverlayPresenter() = default;

private:
    void stopObservingForeground();

    std::shared_ptr<NSObject> appForegroundObserver_;
};
