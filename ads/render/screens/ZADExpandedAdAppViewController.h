// The screen a rich-media banner expands or resizes into: it takes the banner's own ad
// view, leaving a picture of it where it stood (unless told not to), and gives it back
// (place, delegate and screen) when it goes, unless the ad view has meanwhile moved to
// another screen. Main thread.
#pragma once

#include "ads/render/screens/ZADAdAppViewController.h"

#include <memory>

class UIImageView;

class ZADExpandedAdAppViewController : public ZADAdAppViewController {
    NS_OBJECT(ZADExpandedAdAppViewController)
public:
    // Null without an ad view.
    static std::shared_ptr<ZADExpandedAdAppViewController>
    initWithAdView(const std::shared_ptr<ZADAdView>& adView);
    ~ZADExpandedAdAppViewController() override;

    // The banner's page is loaded already.
    bool isLoaded() const override { return true; }
    // The picture left in the banner's place while the ad view is here.
    const std::shared_ptr<UIImageView>& renderedBanner() const { return renderedBanner_; }
    // Whether the view, once loaded, leaves that picture. A full-screen ad hides the slot
    // anyway; an ad resized in place over the app does not, and a picture of the banner
    // at its old size would show around it. Set before the view loads.
    bool leavesPictureInPlace() const { return leavesPictureInPlace_; }
    void setLeavesPictureInPlace(bool leaves) { leavesPictureInPlace_ = leaves; }

    void relinquishScreenWithCompletion(std::function<void()> completion) override;
    // The ad is on screen throughout its expand, resize and return to its place.
    bool keepsTheAdInSight() const override { return true; }

protected:
    ZADExpandedAdAppViewController() = default;

    void configureView() override;

private:
    std::shared_ptr<UIImageView> renderedBanner_;
    bool leavesPictureInPlace_ = true;
};
