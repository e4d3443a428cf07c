// The presenter of see-through creatives: instead of a modal screen, the screen's view is
// laid straight into the application's window, above everything, on a clear background,
// so the application stays visible around and behind the ad. The view is not a root view,
// so the presenter turns it itself: a square pivot view turns with the interface, and a
// crop view inside it takes the application frame of that orientation. Both let touches
// fall through where the ad is not. The presentation ends by itself when the slot's banner
// leaves its window.
//
// The engine's systems rotate their windows themselves: the pivot's transform stays
// identity and the entrance always rises from below (the turns of older systems are left
// out). Main thread.
#pragma once

#include "ads/render/overlays/ZADOverlayPresenting.h"
#include "platform/base/NSObject.h"
#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGGeometry.h"

class UIWindow;
class ZADUnclickableView;

class ZADTransparentOverlayPresenter : public NSObject, public ZADOverlayPresenting {
    NS_OBJECT(ZADTransparentOverlayPresenter)
public:
    static std::shared_ptr<ZADTransparentOverlayPresenter> init();
    ~ZADTransparentOverlayPresenter() override;

    // The entrance and the fade out.
    static constexpr double kEntranceDuration = 0.4;
    static constexpr double kFadeOutDuration = 0.2;

    // The top of what the window's root presents.
    std::shared_ptr<UIViewController> presentationViewController() override;
    // False without a window to lay the views in.
    bool presentFromViewControllerCompletion(const std::shared_ptr<UIViewController>& from,
                                             std::function<void()> completion) override;
    void dismissWithCompletionHandler(std::function<void()> completion) override;
    void setNeedsUpdateOrientation() override {}

    // The rectangle of `size` centred in `frame` (a larger size overhangs it evenly).
    static CGRect frameWithSizeCenteredInFrame(const CGSize& size, const CGRect& frame);
    static CGAffineTransform transformForOrientation(long orientation);
    // The application frame of the current orientation, centred in the pivot view.
    CGRect pivotedApplicationFrameForOrientation(long orientation) const;

    const std::shared_ptr<ZADUnclickableView>& pivotView() const { return pivotView_; }
    const std::shared_ptr<ZADUnclickableView>& cropView() const { return cropView_; }

protected:
    ZADTransparentOverlayPresenter() = default;
    // The pivot and crop views, for the factories.
    void makeViews();
    virtual void composeTransparentInterstitialViewsForPresentation();
    virtual void updateTransparentInterstitialOrientation();
    void animateTransparentInterstitialPresentationWithCompletionHandler(
        std::function<void()> completion);

private:
    // The screen's view's window, else the application's main window.
    std::shared_ptr<UIWindow> windowForPresentation(const std::shared_ptr<UIViewController>& from);
    void removeObservers();

    std::shared_ptr<ZADUnclickableView> pivotView_;
    std::shared_ptr<ZADUnclickableView> cropView_;
    std::shared_ptr<NSObject> orientationChangeListener_;
    std::shared_ptr<NSObject> placementDisappearanceObserver_;
};
