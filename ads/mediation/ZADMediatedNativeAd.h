// A native ad a network's adapter delivered, as the engine keeps it behind the public
// native ad that shows it. It holds the adapter's ad object and passes the user's actions
// on to it, each gated by what the adapter says its network records itself: the engine's
// impression and click reach the network and run the pings only when the network leaves
// them to the engine; the network's own (its notifications) run the pings only when it
// records them itself, so no click or impression is counted twice or lost. It also tracks
// the view the ad is rendered in: the network hears of each new view once, and of the old
// view's end before the new one. Main thread.
#pragma once

#include "ads/mediation/ZADMediatedAd.h"

#include <memory>
#include <string>

class UIView;
class UIViewController;
class ZADMediatedNativeAdProtocol;

class ZADMediatedNativeAd : public ZADMediatedAd {
    NS_OBJECT(ZADMediatedNativeAd)
public:
    // `ad` is the adapter's object: an NSObject adopting ZADMediatedNativeAdProtocol, or
    // the engine's own public native ad (the own network's adapter).
    static std::shared_ptr<ZADMediatedNativeAd> initWithAd(std::shared_ptr<NSObject> ad);

    const std::shared_ptr<NSObject>& ad() const { return ad_; }
    void setAd(std::shared_ptr<NSObject> ad) { ad_ = std::move(ad); }
    // The ad object as the mediated native ad interface; null when it does not adopt it.
    std::shared_ptr<ZADMediatedNativeAdProtocol> mediatedNativeAd() const;
    bool adapterHandlesUserClicks() const { return adapterHandlesUserClicks_; }
    void setAdapterHandlesUserClicks(bool handles) { adapterHandlesUserClicks_ = handles; }
    bool adapterHandlesUserImpressions() const { return adapterHandlesUserImpressions_; }
    void setAdapterHandlesUserImpressions(bool handles) {
        adapterHandlesUserImpressions_ = handles;
    }
    std::shared_ptr<UIView> renderedView() const { return renderedView_.lock(); }

    // The engine saw the impression: only when the network leaves impressions to it, the
    // handlers run and the network is told.
    void reportImpression() override;
    // The user tapped an asset: only when the network leaves clicks to the engine, the
    // handlers run and the network is told.
    void reportClickOnAssetWithWithNameViewViewController(
        const std::string& assetName, const std::shared_ptr<UIView>& view,
        const std::shared_ptr<UIViewController>& viewController);
    // The network saw a click or an impression: the handlers run only when it records them
    // itself.
    void reportAdNetworkClick();
    void reportAdNetworkImpression();
    // The ad is shown in `view`: a new view untracks the previous one first, then the
    // network is told; the same view again changes nothing.
    void reportMediatedAdRenderedInViewViewController(
        const std::shared_ptr<UIView>& view,
        const std::shared_ptr<UIViewController>& viewController);
    // The ad left `view`: the network is told only when it is the tracked view.
    void reportMediatedAdShouldUntrackView(const std::shared_ptr<UIView>& view);

private:
    explicit ZADMediatedNativeAd(std::shared_ptr<NSObject> ad) : ad_(std::move(ad)) {}

    std::shared_ptr<NSObject> ad_;
    bool adapterHandlesUserClicks_ = false;
    bool adapterHandlesUserImpressions_ = false;
    std::weak_ptr<UIView> renderedView_;
};
