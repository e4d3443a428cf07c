// The placement controller over our ad engine: one banner view (a smart banner, created once
// and refreshing by itself) and one single-use interstitial at a time (a failed one retried
// after 60 seconds, a presented one replaced at once, any new load cancelling a waiting
// retry); the house banner where no banner has loaded; one native express view (full width,
// 80 points high, created once, never retried after a failure). The ad units are the app's
// configuration, read at each load. Main thread only.
#pragma once

#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "ads/formats/public/ZADNativeExpressAdViewDelegate.h"
#include "services/advertise/CVAdvertiseController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSTimer;
class ZADBannerView;
class ZADInterstitial;
class ZADNativeExpressAdView;
class ZADRequest;

class CVZAAdvertiseController : public CVAdvertiseController,
                                public ZADBannerViewDelegate,
                                public ZADInterstitialDelegate,
                                public ZADNativeExpressAdViewDelegate {
    NS_OBJECT(CVZAAdvertiseController)
public:
    // Our ad test device, put into every request with the simulator's identifier.
    static constexpr const char* kTestDeviceID = "3c9e51f07a2d48b6915e0d7c4fa2b863";
    static constexpr double kInterstitialRetryInterval = 60.0;

    static std::shared_ptr<CVZAAdvertiseController> init();
    ~CVZAAdvertiseController() override;

    const std::shared_ptr<ZADBannerView>& bannerView() const { return bannerView_; }
    const std::shared_ptr<ZADInterstitial>& interstitial() const { return interstitial_; }
    const std::shared_ptr<ZADNativeExpressAdView>& nativeExpressView() const {
        return nativeExpressView_;
    }
    const std::vector<std::string>& testDevices() const { return testDevices_; }
    const std::shared_ptr<NSTimer>& interstitialErrorRetryTimer() const {
        return interstitialErrorRetryTimer_;
    }

    bool showInterstitialLoadingState() override;
    void showInterstitial(const std::shared_ptr<UIViewController>& controller) override;

    void adViewDidReceiveAd(ZADBannerView& bannerView) override;
    void adViewDidFailToReceiveAdWithError(ZADBannerView& bannerView,
                                           const std::shared_ptr<NSError>& error) override;
    void interstitialDidReceiveAd(ZADInterstitial& interstitial) override;
    void interstitialDidFailToReceiveAdWithError(ZADInterstitial& interstitial,
                                                 const std::shared_ptr<NSError>& error) override;
    void interstitialWillPresentScreen(ZADInterstitial& interstitial) override;
    // A screen that could not go up used the interstitial all the same: none is ready any
    // more, and the next one is asked for, as after a presentation.
    void interstitialDidFailToPresentScreen(ZADInterstitial& interstitial) override;
    // Each arriving native express ad (its refreshes too) goes, in a new container, to the
    // screen that asked last.
    void nativeExpressAdViewDidReceiveAd(ZADNativeExpressAdView& adView) override;

    // The retry timer's action: the next interstitial, now.
    void reloadInterstitialAds();

protected:
    CVZAAdvertiseController();

    void loadBannerView() override;
    void loadInterstitial() override;
    void loadNativeExpressAdView() override;
    // The request every ad loads with: our test devices.
    virtual std::shared_ptr<ZADRequest> request() const;

private:
    void initInterstitialErrorRetryTimer();
    void invalidateInterstitialErrorRetryTimer();

    std::shared_ptr<ZADBannerView> bannerView_;
    std::shared_ptr<ZADInterstitial> interstitial_;
    std::vector<std::string> testDevices_;
    std::shared_ptr<NSTimer> interstitialErrorRetryTimer_;
    std::shared_ptr<ZADNativeExpressAdView> nativeExpressView_;
};
