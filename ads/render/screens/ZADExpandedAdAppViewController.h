// The full-screen screen a rich-media banner expands into: it takes the banner's own ad
// view, leaving a picture of it where it stood, and gives it back (place, delegate and
// screen) when it goes, unless the ad view has meanwhile moved to another screen. Main
// thread.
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

    void relinquishScreenWithCompletion(std::function<void()> completion) override;

protected:
    ZADExpandedAdAppViewController() = default;

    void configureView() override;

private:
    std::shared_ptr<UIImageView> renderedBanner_;
};
