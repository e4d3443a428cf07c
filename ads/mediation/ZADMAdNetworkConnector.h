// Between the mediation manager and one ad network's adapter, for one waterfall attempt:
// it makes the adapter (only a registered class that conforms), gives it the request's
// facts on demand, turns the adapter's callbacks into the manager's and the slot's events,
// and sends the network's click, impression and fill pings. The formats' subclasses
// (banner, interstitial) say which callbacks count; this base class asks for no ad and
// fails at once. A connector whose network's ad is a view hands it to the manager through
// deliverAdViewToManager, which sends one impression ping per delivered view once it counts
// as seen. Main thread: adapters call it there.
//
// Once detached (the manager cleared), its callbacks that need the manager reach nobody.
#pragma once

#include "ads/core/public/ZADAdSize.h"
#include "ads/core/slot/ZADFullScreenPresentations.h"
#include "ads/mediation/ZADMAdNetworkRequest.h"
#include "ads/signals/ZADImpressionMonitorDelegate.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSError;
class UIView;
class UIViewController;
class ZADAdType;
class ZADMAdManager;
class ZADMAdNetworkAdapter;
class ZADMAdNetworkConfig;
class ZADMConfig;
class ZADImpressionMonitor;
class ZADMediationAdLoaderConfiguration;
class ZADRequest;
class ZADSlotMediationEvents;

class ZADMAdNetworkConnector : public ZADMAdNetworkRequest, public ZADImpressionMonitorDelegate {
    NS_OBJECT(ZADMAdNetworkConnector)
public:
    static std::shared_ptr<ZADMAdNetworkConnector> alloc();
    // The adapter hears no more of this connector.
    ~ZADMAdNetworkConnector() override;

    // Keeps both configurations and the credentials without "gwhirl_share_location" (its
    // "1" lets the adapter see the user's location).
    void initWithConfigNetworkConfig(std::shared_ptr<ZADMConfig> config,
                                     std::shared_ptr<ZADMAdNetworkConfig> networkConfig);
    // A new adapter of the entry's class; none when the class is not a conforming adapter.
    virtual void setUpAdapter();
    // Asks the adapter for an ad of the type (this base class fails at once, code 11).
    virtual void getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>& adType);
    void askAdapterToStopBeingDelegate();
    // What a native network is asked for (the native connectors take it; others ignore it).
    virtual void setAdLoaderConfiguration(std::shared_ptr<ZADMediationAdLoaderConfiguration>) {}

    std::shared_ptr<ZADMAdManager> adManager() const { return adManager_.lock(); }
    virtual void setAdManager(std::weak_ptr<ZADMAdManager> manager) {
        adManager_ = std::move(manager);
    }
    void setNetworkConfig(std::shared_ptr<ZADMAdNetworkConfig> config) {
        takeNetworkConfig(std::move(config));
    }
    const std::shared_ptr<ZADMAdNetworkAdapter>& adapter() const { return adapter_; }
    // A connector that asks through another one gives it its own adapter.
    void setAdapter(std::shared_ptr<ZADMAdNetworkAdapter> adapter) {
        adapter_ = std::move(adapter);
    }
    bool didNetworkRefresh() const { return didNetworkRefresh_; }
    // "adapter: <class>, version: <version>"; "unknown" when neither the class nor the
    // adapter tells.
    std::string adapterVersion() const;
    std::shared_ptr<ZADSlotMediationEvents> slot() const;
    ZADAdSize adSize() const;
    double croppedContentThreshold() const;

    // Pings. A click is sent once per ad.
    void reportClick();
    void reportImpression();
    void reportFill();
    void pingMediationURLsDefaultURLDurationsExitCodesFillStatus(
        const std::optional<PlistValue::Array>& templates,
        const std::optional<std::string>& defaultTemplate,
        const std::optional<std::string>& durations, const std::optional<std::string>& exitCodes,
        const std::optional<std::string>& fillStatus);

    // The request's facts are read from the slot's loading request when asked; the
    // location only when it is precise.
    bool userHasLocation() const override;
    std::optional<PlistValue::Dictionary> inlineAd() const override;
    bool autoClickProtectionEnabled() const;

    // What adapters call.
    std::shared_ptr<UIViewController> viewControllerForPresentingModalView() const;
    virtual void adapterDidFailAd(ZADMAdNetworkAdapter& adapter,
                                  const std::shared_ptr<NSError>& error);
    virtual void adapterDidReceiveAdView(ZADMAdNetworkAdapter&, const std::shared_ptr<UIView>&) {}
    virtual void adapterDidReceiveInterstitial(ZADMAdNetworkAdapter&) {}
    virtual void adapterDidReceiveInterstitial(ZADMAdNetworkAdapter&,
                                               const std::shared_ptr<NSObject>&) {}
    virtual void adapterDidGetAdClick(ZADMAdNetworkAdapter& adapter);
    virtual void adapterWillLeaveApplication(ZADMAdNetworkAdapter& adapter);
    virtual void adapterWillPresentFullScreenModal(ZADMAdNetworkAdapter&) {}
    virtual void adapterWillDismissFullScreenModal(ZADMAdNetworkAdapter&) {}
    virtual void adapterDidDismissFullScreenModal(ZADMAdNetworkAdapter&) {}
    virtual void adapterWillPresentInterstitial(ZADMAdNetworkAdapter&) {}
    // The interstitial could not be shown (no screen to present from, or the platform
    // refused it); nothing was presented and no dismissal follows.
    virtual void adapterDidFailToPresentInterstitial(ZADMAdNetworkAdapter&) {}
    virtual void adapterWillDismissInterstitial(ZADMAdNetworkAdapter&) {}
    virtual void adapterDidDismissInterstitial(ZADMAdNetworkAdapter&) {}
    virtual void adapterClickDidOccurInBanner(ZADMAdNetworkAdapter&,
                                              const std::shared_ptr<UIView>&) {}
    virtual void adapterDidFailInterstitial(ZADMAdNetworkAdapter&,
                                            const std::shared_ptr<NSError>&) {}
    // A native ad the adapter's network delivered (an object of one of the mediated native
    // ad interfaces); only a native connector takes it.
    virtual void adapterDidReceiveMediatedNativeAd(ZADMAdNetworkAdapter&,
                                                   const std::shared_ptr<NSObject>&) {}

    // The impression ping of the last delivered view, then the monitor is let go.
    void impressionMonitorDidMonitorImpression(ZADImpressionMonitor& monitor) override;
    const std::shared_ptr<ZADImpressionMonitor>& impressionMonitor() const {
        return impressionMonitor_;
    }

protected:
    ZADMAdNetworkConnector() = default;
    bool matches(const ZADMAdNetworkAdapter& adapter) const { return &adapter == adapter_.get(); }
    // Fails this attempt with code 11 and the message, as the adapter would.
    void failRequestWithMessage(const std::string& message);
    // The manager hears of a failed attempt.
    void reportFailureToManager(const std::shared_ptr<NSError>& error);
    // A new ad arrived: its click is still to be sent.
    void rearmClick() { clicked_ = false; }
    void setDidNetworkRefresh(bool refreshed) { didNetworkRefresh_ = refreshed; }
    // The manager takes the view as this network's ad (a new one, or the network's own
    // refresh); a new impression monitor watches it with the configuration's rule.
    void deliverAdViewToManager(const std::shared_ptr<UIView>& view);
    std::shared_ptr<ZADRequest> loadingRequest() const;
    std::shared_ptr<ZADRequest> factsRequest() const override { return loadingRequest(); }
    std::optional<std::string> networkExtrasClassName() const override;
    // The network's full-screen screen came up (counted once however often it says so)
    // or went; one still up when the connector goes ends with it.
    void fullScreenWillPresent();
    void fullScreenDidDismiss() { fullScreen_.end(); }

private:
    std::shared_ptr<ZADMAdNetworkAdapter> adapter_;
    std::weak_ptr<ZADMAdManager> adManager_;
    bool didNetworkRefresh_ = false;
    bool clicked_ = false;
    std::shared_ptr<ZADImpressionMonitor> impressionMonitor_;
    ZADFullScreenPresentations::Presentation fullScreen_;

    void stopImpressionMonitor();
};
