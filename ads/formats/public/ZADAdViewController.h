// A container screen that puts a smart banner above or below the application's own
// content view. The application gives it its content view (as the controller's view), an
// ad unit and a request; the controller wraps the content in a container view, makes the
// banner (a ZEZ banner for a ZEZ request) once the view has loaded and the ad unit is
// known, pins it to the top (below the top layout guide) or the bottom of the container,
// and shrinks the content by the banner's height only while an ad is shown, animating the
// change. A turn of the interface hides the banner and switches it to the smart size of
// the new orientation; with hiding allowed, a swipe to the right hides it for 5 seconds,
// after which it loads again and comes back with the ad. Main thread.
#pragma once

#include "ads/core/public/ZADAdSize.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

class UISwipeGestureRecognizer;
class ZADBannerView;
class ZADRequest;

class ZADAdViewController : public UIViewController, public ZADBannerViewDelegate {
    NS_OBJECT(ZADAdViewController)
public:
    // Seconds a swiped banner stays away before it loads again.
    static constexpr double kSwipeHideDuration = 5;
    // Seconds the banner's space takes to open or close.
    static constexpr double kVisibilityAnimationDuration = 0.5;
    // Points the hidden top banner keeps clear of the status bar, beyond its own height.
    static constexpr double kStatusBarClearance = 20;

    static std::shared_ptr<ZADAdViewController> init();
    static std::shared_ptr<ZADAdViewController> alloc() { return init(); }

    // The application's content view becomes the controller's content; the container is
    // the controller's real view.
    void setView(std::shared_ptr<UIView> view) override;
    void viewDidLoad() override;
    void willRotateToInterfaceOrientationDuration(UIInterfaceOrientation orientation,
                                                  double duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;

    const std::shared_ptr<UIView>& originalContentView() const { return originalContentView_; }
    const std::string& adViewAdUnitID() const { return adViewAdUnitID_; }
    void setAdViewAdUnitID(std::string adUnitID);
    const std::shared_ptr<ZADRequest>& request() const { return request_; }
    // Turning to a ZEZ request rebuilds the banner as a ZEZ banner; other changes take
    // effect at the next load.
    void setRequest(std::shared_ptr<ZADRequest> request);
    // 0: bottom, 1: top (below the top layout guide), anything else: not placed.
    long adViewPositionVertical() const { return adViewPositionVertical_; }
    void setAdViewPositionVertical(long position);
    // 0: leading edge, 1: centred, 2: trailing edge.
    long adViewPositionHorizontal() const { return adViewPositionHorizontal_; }
    void setAdViewPositionHorizontal(long position);
    // Only stored: the banner's size is set when it is made and on rotation.
    ZADAdSize adSize() const { return adSize_; }
    void setAdSize(ZADAdSize adSize) { adSize_ = adSize; }
    bool animatesVisibility() const { return animatesVisibility_; }
    void setAnimatesVisibility(bool animates) { animatesVisibility_ = animates; }
    bool adViewHidden() const { return adViewHidden_; }
    // Hides the banner's space at once; shown again, the banner loads anew and its space
    // opens when the ad arrives.
    void setAdViewHidden(bool hidden);
    bool allowsHidingAds() const { return allowsHidingAds_; }
    void setAllowsHidingAds(bool allows);

    // The container the content and the banner sit in.
    const std::shared_ptr<UIView>& contentView() const { return contentView_; }
    // Null until the view has loaded with an ad unit set.
    const std::shared_ptr<ZADBannerView>& bannerView() const { return bannerView_; }
    // The content's top and bottom in the container, and the banner's place in it (null
    // while not placed).
    const std::shared_ptr<NSLayoutConstraint>& topConstraint() const { return topConstraint_; }
    const std::shared_ptr<NSLayoutConstraint>& bottomConstraint() const {
        return bottomConstraint_;
    }
    const std::shared_ptr<NSLayoutConstraint>& bannerPositionConstraintVertical() const {
        return bannerPositionConstraintVertical_;
    }
    const std::shared_ptr<NSLayoutConstraint>& bannerPositionConstraintHorizontal() const {
        return bannerPositionConstraintHorizontal_;
    }
    const std::shared_ptr<UISwipeGestureRecognizer>& swipeRecognizer() const {
        return swipeRecognizer_;
    }

    // The banner's delegate: an ad arrived.
    void adViewDidReceiveAd(ZADBannerView& bannerView) override;
    // The swipe recogniser's action: hides the banner for a while (once at a time).
    void bannerSwiped();

protected:
    ZADAdViewController() = default;

private:
    void setUpBannerViewIfNeededWithOldBannerView(const std::shared_ptr<ZADBannerView>& old);
    void setUpPositionConstraints();
    void updateAdViewHidden(bool hidden);
    void updateLayout();
    void bannerPositionUpdated();
    // Runs `change` with animation off, then puts the setting back.
    void withoutAnimation(const std::function<void()>& change);
    std::shared_ptr<NSLayoutConstraint> pin(const std::shared_ptr<UIView>& item,
                                            NSLayoutAttribute attribute,
                                            const std::shared_ptr<UIView>& to,
                                            NSLayoutAttribute toAttribute);

    std::shared_ptr<NSLayoutConstraint> bannerPositionConstraintVertical_;
    std::shared_ptr<NSLayoutConstraint> bannerPositionConstraintHorizontal_;
    std::shared_ptr<NSLayoutConstraint> topConstraint_;
    std::shared_ptr<NSLayoutConstraint> bottomConstraint_;
    std::shared_ptr<NSLayoutConstraint> leadingConstraint_;
    std::shared_ptr<NSLayoutConstraint> trailingConstraint_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UISwipeGestureRecognizer> swipeRecognizer_;
    bool handlingSwipe_ = false;
    bool hasReceivedValidAd_ = false;
    std::shared_ptr<ZADBannerView> bannerView_;
    bool animatesVisibility_ = true;
    bool adViewHidden_ = false;
    bool allowsHidingAds_ = false;
    std::shared_ptr<UIView> originalContentView_;
    std::string adViewAdUnitID_;
    std::shared_ptr<ZADRequest> request_;
    long adViewPositionVertical_ = 0;
    long adViewPositionHorizontal_ = 1;
    ZADAdSize adSize_ = kZADAdSizeSmartBannerPortrait;
};
