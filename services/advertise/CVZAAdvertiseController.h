// The ad placement controller over our ad engine, so far for the screens' banner only: it
// makes one banner view (320 x 50 points on a phone, 728 x 90 on a tablet) and loads it
// when a screen first asks for a banner (or the ads start), and hands the banner to the
// screen that asked last every time an ad arrives. The banner refreshes by itself; a
// failed load is retried by the banner on its refresh interval. Main thread only.
#pragma once

#include "ads/formats/ZADBannerViewDelegate.h"
#include "services/advertise/CVAdvertiseController.h"

#include <functional>
#include <memory>
#include <string>

class UIViewController;
class ZADBannerView;

class CVZAAdvertiseController : public CVAdvertiseController, public ZADBannerViewDelegate {
    NS_OBJECT(CVZAAdvertiseController)
public:
    // The banner's ad unit, read at each load (the app's configuration sets it at launch).
    using AdUnitSource = std::function<std::string()>;

    static std::shared_ptr<CVZAAdvertiseController> initWithBannerAdUnit(AdUnitSource bannerAdUnit);

    // The banner view, once requested.
    const std::shared_ptr<ZADBannerView>& bannerView() const { return bannerView_; }

    void adViewDidReceiveAd(ZADBannerView& bannerView) override;

protected:
    explicit CVZAAdvertiseController(AdUnitSource bannerAdUnit);

    void loadBannerView() override;
    std::shared_ptr<UIView> heldBanner() const override;
    bool holdsBanner() const override { return bannerView_ != nullptr; }

private:
    AdUnitSource bannerAdUnit_;
    // The hidden root view controller of the banner: the banner asks for one before a load.
    std::shared_ptr<UIViewController> viewController_;
    std::shared_ptr<ZADBannerView> bannerView_;
    bool isBannerViewLoaded_ = false;
};
