// Between the reward ad's waterfall and one reward-based video adapter: it makes the
// adapter once (only a registered class that conforms) and keeps it across loads, gives it
// the request's facts on demand (read from the load's own request, not a slot's), turns the
// adapter's callbacks into the reward ad's connector events, and sends the network's click,
// impression, video-start, reward and fill pings. Main thread: adapters call it there.
//
// Entries with the same adapter class share one connector; each request is handed the
// entry of its own attempt (setAdNetworkConfig), so each network is asked with its own
// credentials.
#pragma once

#include "ads/mediation/ZADMAdNetworkRequest.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>

class NSError;
class UIViewController;
class ZADAd;
class ZADAdReward;
class ZADMRewardBasedVideoAdConnectorDelegate;
class ZADMRewardBasedVideoAdNetworkAdapter;
class ZADRequest;

class ZADMRewardBasedVideoAdNetworkConnector : public ZADMAdNetworkRequest {
    NS_OBJECT(ZADMRewardBasedVideoAdNetworkConnector)
public:
    static std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector> alloc();

    // The entry it serves. An entry of another adapter class than the one it has is
    // ignored; otherwise it is kept with its credentials without "gwhirl_share_location"
    // (whose "1" lets the adapter see the user's location).
    const std::shared_ptr<ZADMAdNetworkConfig>& adNetworkConfig() const { return networkConfig(); }
    void setAdNetworkConfig(std::shared_ptr<ZADMAdNetworkConfig> entry);
    using ZADMAdNetworkRequest::setMediationConfig;
    const std::shared_ptr<ZADRequest>& request() const { return request_; }
    void setRequest(std::shared_ptr<ZADRequest> request) { request_ = std::move(request); }
    const std::shared_ptr<ZADAd>& ad() const { return ad_; }
    void setAd(std::shared_ptr<ZADAd> ad) { ad_ = std::move(ad); }
    std::shared_ptr<ZADMRewardBasedVideoAdConnectorDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZADMRewardBasedVideoAdConnectorDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<ZADMRewardBasedVideoAdNetworkAdapter>& adapter() const {
        return adapter_;
    }
    // The entry's credentials without the location switch.
    const std::optional<PlistValue::Dictionary>& networkData() const { return credentials(); }

    // Makes the adapter (once) and sets it up; a missing entry (code 7), a missing adapter
    // class or one that is no reward-based video adapter (code 8) fails the set-up.
    void setUpAdapter();
    void requestRewardBasedVideoAd();
    // The impression ping, then the adapter presents.
    void
    presentRewardBasedVideoAdFromRootViewController(const std::shared_ptr<UIViewController>& root);
    void askAdapterToStopBeingDelegate();

    // Pings, with the entry's network and allocation identifiers and the response's qdata
    // and ad unit (never a refresh, durations, exit codes or fill status).
    void pingURLsDefaultTemplate(const std::optional<PlistValue::Array>& templates,
                                 const std::optional<std::string>& defaultTemplate);
    void pingClickURLs();
    void pingImpressionURLs();
    void pingVideoStartPlayingURLs();
    void pingRewardedUserURLs();
    void pingFillURLs();

    // The request's facts are read from the load's request when asked; the inline ad is
    // the entry's "ad" with the fetched ad's auto-click protection only.
    std::optional<PlistValue::Dictionary> inlineAd() const override;

    // What adapters call; a callback of an adapter that is not this connector's is ignored.
    void adapterDidSetUpRewardBasedVideoAd(ZADMRewardBasedVideoAdNetworkAdapter& adapter);
    void
    adapterDidFailToSetUpRewardBasedVideoAdWithError(ZADMRewardBasedVideoAdNetworkAdapter& adapter,
                                                     const std::shared_ptr<NSError>& error);
    // Pings on every click.
    void adapterDidGetAdClick(ZADMRewardBasedVideoAdNetworkAdapter& adapter);
    void adapterDidReceiveRewardBasedVideoAd(ZADMRewardBasedVideoAdNetworkAdapter& adapter);
    void adapterDidOpenRewardBasedVideoAd(ZADMRewardBasedVideoAdNetworkAdapter& adapter);
    void adapterDidStartPlayingRewardBasedVideoAd(ZADMRewardBasedVideoAdNetworkAdapter& adapter);
    void adapterDidCloseRewardBasedVideoAd(ZADMRewardBasedVideoAdNetworkAdapter& adapter);
    // `reward` may be null (the network names none).
    void adapterDidRewardUserWithReward(ZADMRewardBasedVideoAdNetworkAdapter& adapter,
                                        const std::shared_ptr<ZADAdReward>& reward);
    void adapterWillLeaveApplication(ZADMRewardBasedVideoAdNetworkAdapter& adapter);
    void
    adapterDidFailToLoadRewardBasedVideoAdwithError(ZADMRewardBasedVideoAdNetworkAdapter& adapter,
                                                    const std::shared_ptr<NSError>& error);

protected:
    std::shared_ptr<ZADRequest> factsRequest() const override { return request_; }
    std::optional<std::string> networkExtrasClassName() const override;

private:
    ZADMRewardBasedVideoAdNetworkConnector() = default;
    bool matches(const ZADMRewardBasedVideoAdNetworkAdapter& adapter) const {
        return &adapter == adapter_.get();
    }
    void failSetUpWithMessage(long code, const std::string& message);

    std::shared_ptr<ZADRequest> request_;
    std::shared_ptr<ZADAd> ad_;
    std::weak_ptr<ZADMRewardBasedVideoAdConnectorDelegate> delegate_;
    std::shared_ptr<ZADMRewardBasedVideoAdNetworkAdapter> adapter_;
};
