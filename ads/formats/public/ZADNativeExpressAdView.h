// The public native express ad: a view showing a server-rendered native ad of a given size.
// It is a shell around one banner view that fills it: loading, sizing, refresh and
// presentation are the banner's. The shell marks every request it loads as a native
// express request (its autoload's too), sends the application's video options with it and applies
// them to the video controller when an ad arrives, and tells its own delegate what the banner tells
// it. A mediation answer runs through the native express connector: each network is asked for a
// native ad of its entry's template IDs, with images not loaded and the entry's image options.
// Decoding from an archive is left out, as it is for the banner.
#pragma once

#include "ads/core/ZADAdMediationDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/formats/ZADFormatAutoload.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIViewController;
class ZADAdConfiguration;
class ZADBannerView;
class ZADNativeExpressAdViewDelegate;
class ZADRequest;
class ZADVideoController;
class ZADVideoOptions;

class ZADNativeExpressAdView : public UIView,
                               public ZADBannerViewDelegate,
                               public ZADSlotAdResponseDelegate,
                               public ZADAdMediationDelegate {
    NS_OBJECT(ZADNativeExpressAdView)
public:
    static std::shared_ptr<ZADNativeExpressAdView> initWithFrameAdSize(const CGRect& frame,
                                                                       ZADAdSize adSize);
    static std::shared_ptr<ZADNativeExpressAdView> initWithAdSize(ZADAdSize adSize);
    static std::shared_ptr<ZADNativeExpressAdView> initWithAdSizeOrigin(ZADAdSize adSize,
                                                                        const CGPoint& origin);
    // The ad size is the frame's size (a standard size when it is one).
    static std::shared_ptr<ZADNativeExpressAdView> initWithFrame(const CGRect& frame);
    static std::shared_ptr<ZADNativeExpressAdView> init() { return initWithFrame(CGRectZero); }
    static std::shared_ptr<ZADNativeExpressAdView> alloc() { return init(); }

    // Loads a copy of the request (a default request for a null one), marked native express
    // and carrying the video options set by then, through the banner.
    void loadRequest(const std::shared_ptr<ZADRequest>& request);
    // Ad loader options (video options among them) for the loads from the next one on.
    void setAdOptions(const std::vector<std::shared_ptr<NSObject>>& options);
    // The video options among the options set, or null.
    std::shared_ptr<ZADVideoOptions> videoOptions() const;

    // The banner's properties, with its rules and logging.
    const std::string& adUnitID() const;
    void setAdUnitID(std::string adUnitID);
    std::shared_ptr<UIViewController> rootViewController() const;
    void setRootViewController(const std::shared_ptr<UIViewController>& controller);
    ZADAdSize adSize() const;
    void setAdSize(ZADAdSize adSize);
    // Autoload is the shell's, not the banner's: turning it on queues one load of the
    // shell's own (of no request), which is a native express request like any other.
    bool autoloadEnabled() const { return autoload_.enabled(); }
    void setAutoloadEnabled(bool enabled);
    std::shared_ptr<ZADVideoController> videoController() const;

    std::shared_ptr<ZADNativeExpressAdViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADNativeExpressAdViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<ZADBannerView>& bannerView() const { return bannerView_; }
    const std::shared_ptr<ZADAdConfiguration>& adConfiguration() const { return adConfiguration_; }

    // The banner's callbacks, told on under the native express names.
    void adViewDidReceiveAd(ZADBannerView& bannerView) override;
    void adViewDidFailToReceiveAdWithError(ZADBannerView& bannerView,
                                           const std::shared_ptr<NSError>& error) override;
    void adViewWillPresentScreen(ZADBannerView& bannerView) override;
    void adViewWillDismissScreen(ZADBannerView& bannerView) override;
    void adViewDidDismissScreen(ZADBannerView& bannerView) override;
    void adViewWillLeaveApplication(ZADBannerView& bannerView) override;
    // As the banner's slot's response delegate: every answer is shown.
    bool slotShouldProcessAdResponseError(ZADSlotControl& slot, const std::shared_ptr<ZADAd>& ad,
                                          std::shared_ptr<NSError>& error) override;
    // Every mediation answer is mediated, with the view as its format.
    bool slotShouldProcessMediatedAdResponseError(ZADSlotControl& slot,
                                                  const std::shared_ptr<ZADAd>& ad,
                                                  std::shared_ptr<NSError>& error) override;
    std::string connectorClassForAd(const ZADAd& ad) override;
    // The entry's template IDs, and image options with loading off, "multiple_images" and
    // "native_image_orientation" ("portrait" 1, "horizonal" 2) from the entry's loader options.
    std::shared_ptr<ZADMediationAdLoaderConfiguration>
    adLoaderConfigurationForAdNetworkConfiguration(
        const ZADAd& ad, const std::shared_ptr<NSObject>& networkConfiguration) override;

protected:
    ZADNativeExpressAdView() = default;

private:
    static std::shared_ptr<ZADNativeExpressAdView>
    initWithBannerView(const std::shared_ptr<ZADBannerView>& bannerView);
    void commonInitWithBannerView(const std::shared_ptr<ZADBannerView>& bannerView);
    // The video controller starts muted as the video options ask (not muted without them).
    void processAdOptions();

    std::shared_ptr<ZADBannerView> bannerView_;
    ZADFormatAutoload autoload_;
    std::shared_ptr<ZADAdConfiguration> adConfiguration_;
    std::weak_ptr<ZADNativeExpressAdViewDelegate> delegate_;
};
