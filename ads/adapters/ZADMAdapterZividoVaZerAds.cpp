/*
 * Lets the engine's own ad network act as one mediated network. A registered class-methods object
 * builds the adapter from either a plain or a reward connector. Each get or request call locks the
 * weakly held connector, rebuilds an engine request through ZADMNestingLimit, and loads a fresh
 * public ad object with the entry's publisher id as its ad unit. The adapter is that object's
 * delegate, and each delegate callback goes through tellConnector or tellRewardConnector, which
 * drop the callback when the connector is gone. Each factory sets only one of the two connectors,
 * so calls meant for the other kind do nothing.
 */
#include "ads/adapters/ZADMAdapterZividoVaZerAds.h"

#include "ads/adapters/ZADMNestingLimit.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/native/ZADMAdNetworkConnectorNativeExpressAd.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADRewardBasedVideoAd.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkConnector.h"
#include "ads/mediation/ZADMediationAdRequest.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIViewController.h"

#include <utility>

namespace {
// The server's publisher id becomes the own object's ad unit, which the ad lines name: on
// one line, and no longer than an ad unit ever is.
constexpr size_t kMaximumAdUnitLength = 128;
// An absent publisher id is passed on as an empty string, so no failure is raised here.
std::string adUnitOf(const ZADMediationAdRequest& facts) {
    return NSLogOneLine(facts.publisherId().value_or(""), kMaximumAdUnitLength);
}

// An adapter of both kinds: banners, interstitials and native ads, and reward-based videos.
class OwnNetworkAdapterClassMethods : public ZADMAdNetworkAdapter::ClassMethods,
                                      public ZADMRewardBasedVideoAdNetworkAdapter::ClassMethods {
public:
    // The rewarded side's overload, which makes a rewarded adapter from a plain connector,
    // stays callable beside this one.
    using ZADMRewardBasedVideoAdNetworkAdapter::ClassMethods::initWithZADMAdNetworkConnector;
    // The Class argument is ignored: both factories go straight to the adapter's static inits, so
    // every adapter this registration builds is this one type.
    std::shared_ptr<ZADMAdNetworkAdapter> initWithZADMAdNetworkConnector(
        const Class&, const std::shared_ptr<ZADMAdNetworkConnector>& connector) const override {
        return ZADMAdapterZividoVaZerAds::initWithZADMAdNetworkConnector(connector);
    }
    std::shared_ptr<ZADMRewardBasedVideoAdNetworkAdapter>
    initWithRewardBasedVideoAdNetworkConnector(
        const Class&,
        const std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>& connector) const override {
        return ZADMAdapterZividoVaZerAds::initWithRewardBasedVideoAdNetworkConnector(connector);
    }
    // The adapter reports the engine's SDK version as its own, so the two always read the same.
    std::optional<std::string> adapterVersion() const override { return ZADRequest::sdkVersion(); }
    std::optional<std::string> networkExtrasClass() const override { return "ZADExtras"; }
    // The base answer is widened by the native ad selector, which getNativeAdWithAdTypesOptions
    // implements here; without it, a caller asking by selector would not see native support.
    bool instancesRespondToSelector(std::string_view selector) const override {
        return ZADMAdNetworkAdapter::ClassMethods::instancesRespondToSelector(selector) ||
               selector == "getNativeAdWithAdTypes:options:";
    }
};
} // namespace

void ZADMAdapterZividoVaZerAds::registerClass() {
    // The registry keeps this class-methods object under the class name, and it is what builds
    // adapters of this class.
    ClassRegistry::shared().registerClass(Class{"ZADMAdapterZividoVaZerAds",
                                                "NSObject",
                                                nullptr,
                                                {},
                                                std::make_shared<OwnNetworkAdapterClassMethods>()});
}

// Only connector_ is set and rewardBasedVideoAdNetworkConnector_ stays empty, so setUp and the
// reward callbacks find no connector and do nothing on such an adapter.
std::shared_ptr<ZADMAdapterZividoVaZerAds>
ZADMAdapterZividoVaZerAds::initWithZADMAdNetworkConnector(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector) {
    auto adapter = make<ZADMAdapterZividoVaZerAds>();
    adapter->connector_ = connector;
    return adapter;
}

// The mirror case: only the reward connector is set, so banner, interstitial and native requests
// return at their first lock without telling anyone.
std::shared_ptr<ZADMAdapterZividoVaZerAds>
ZADMAdapterZividoVaZerAds::initWithRewardBasedVideoAdNetworkConnector(
    const std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>& connector) {
    auto adapter = make<ZADMAdapterZividoVaZerAds>();
    adapter->rewardBasedVideoAdNetworkConnector_ = connector;
    return adapter;
}

// Clearing the banner's and the interstitial's delegate here keeps either one, if it is still held
// elsewhere, from calling into this adapter once it is gone.
ZADMAdapterZividoVaZerAds::~ZADMAdapterZividoVaZerAds() {
    stopBeingDelegate();
}

// The failure goes through `fail` before null is returned, so callers only need to return on null.
// For example, a rebuilt request at mediationDepth 4 is over the limit of 3: `fail` gets
// tooDeepError, and no ad object is made or replaced.
std::shared_ptr<ZADRequest> ZADMAdapterZividoVaZerAds::request(
    const ZADMediationAdRequest& facts,
    const std::function<void(const std::shared_ptr<NSError>&)>& fail) {
    auto adRequest = ZADMNestingLimit::requestWithin(facts);
    if (!adRequest) {
        fail(ZADMNestingLimit::tooDeepError());
    }
    return adRequest;
}

// A plain or banner connector matches neither cast type, so it answers false; either native kind
// answers true.
bool ZADMAdapterZividoVaZerAds::asksForNativeAds(const ZADMAdNetworkConnector& connector) {
    return dynamic_cast<const ZADMAdNetworkConnectorNativeAd*>(&connector) ||
           dynamic_cast<const ZADMAdNetworkConnectorNativeExpressAd*>(&connector);
}

// The connector is passed as the facts it carries. A refusal is told through the connector's
// general adapterDidFailAd, which the reward path replaces with its own failure call.
std::shared_ptr<ZADRequest> ZADMAdapterZividoVaZerAds::request(ZADMAdNetworkConnector& connector) {
    return request(connector, [this, &connector](const std::shared_ptr<NSError>& error) {
        connector.adapterDidFailAd(*this, error);
    });
}

// Locking holds the connector for the length of `call`; if it was already freed, the callback is
// dropped without a trace.
void ZADMAdapterZividoVaZerAds::tellConnector(
    const std::function<void(ZADMAdNetworkConnector&)>& call) {
    if (auto connector = connector_.lock()) {
        call(*connector);
    }
}

void ZADMAdapterZividoVaZerAds::tellRewardConnector(
    const std::function<void(ZADMRewardBasedVideoAdNetworkConnector&)>& call) {
    if (auto connector = rewardBasedVideoAdNetworkConnector_.lock()) {
        call(*connector);
    }
}

void ZADMAdapterZividoVaZerAds::getBannerWithSize(ZADAdSize adSize) {
    // With the connector gone there is nobody to tell, so the request ends silently.
    const auto connector = connector_.lock();
    if (!connector) {
        return;
    }
    const auto adRequest = request(*connector);
    if (!adRequest) {
        return;
    }
    // The old banner may still be loading; its delegate is cleared so that a late answer from it
    // is not taken as this request's.
    if (bannerView_) {
        bannerView_->setDelegate({});
    }
    bannerView_ = ZADBannerView::initWithAdSize(adSize);
    // The delegate is set before loadRequest so that no callback of this load is missed.
    bannerView_->setDelegate(
        std::static_pointer_cast<ZADBannerViewDelegate>(self<ZADMAdapterZividoVaZerAds>()));
    // The waterfall decides when a mediated banner gets a new ad, never the banner's timer.
    if (bannerView_->slot()) {
        bannerView_->slot()->setReloadable(false);
    }
    bannerView_->setAdUnitID(adUnitOf(*connector));
    // The connector's view controller is the one the banner presents its full-screen screens from.
    bannerView_->setRootViewController(connector->viewControllerForPresentingModalView());
    bannerView_->loadRequest(adRequest);
}

void ZADMAdapterZividoVaZerAds::getInterstitial() {
    const auto connector = connector_.lock();
    if (!connector) {
        return;
    }
    const auto adRequest = request(*connector);
    if (!adRequest) {
        return;
    }
    // As with the banner, the previous interstitial is cut off before it is replaced, so its late
    // callbacks are not forwarded.
    if (interstitial_) {
        interstitial_->setDelegate({});
    }
    interstitial_ = ZADInterstitial::initWithAdUnitID(adUnitOf(*connector));
    interstitial_->setDelegate(
        std::static_pointer_cast<ZADInterstitialDelegate>(self<ZADMAdapterZividoVaZerAds>()));
    // A slot of its own now, so the load does not take a pooled one made for the
    // application's own interstitials.
    interstitial_->createSlot();
    interstitial_->loadRequest(adRequest);
}

void ZADMAdapterZividoVaZerAds::getNativeAdWithAdTypesOptions(
    const std::vector<std::string>& adTypes,
    const std::vector<std::shared_ptr<NSObject>>& options) {
    const auto connector = connector_.lock();
    if (!connector) {
        return;
    }
    // The kind is checked before the request is built, so a wrong connector fails with
    // InternalError and its class name even when nesting would also refuse.
    if (!asksForNativeAds(*connector)) {
        connector->adapterDidFailAd(*this,
                                    ZADRequestError::errorWithCodeCustomMessage(
                                        ZADRequestError::InternalError,
                                        "Connector used " + connector->className() +
                                            " isn't a valid connector for requesting native ad"));
        return;
    }
    const auto adRequest = request(*connector);
    if (!adRequest) {
        return;
    }
    // The loader gets the requested ad types and options unchanged; which kind of ad arrives
    // decides which receive callback runs.
    adLoader_ = ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions(
        adUnitOf(*connector), connector->viewControllerForPresentingModalView(), adTypes, options);
    // The adapter has several delegate bases; the cast picks the app-install loader delegate base
    // for the loader's delegate.
    adLoader_->setDelegate(std::static_pointer_cast<ZADNativeAppInstallAdLoaderDelegate>(
        self<ZADMAdapterZividoVaZerAds>()));
    adLoader_->loadRequest(adRequest);
}

void ZADMAdapterZividoVaZerAds::stopBeingDelegate() {
    if (bannerView_) {
        bannerView_->setDelegate({});
    }
    if (interstitial_) {
        interstitial_->setDelegate({});
    }
}

// Without an earlier getInterstitial there is nothing to show, and the call does nothing.
void ZADMAdapterZividoVaZerAds::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    if (interstitial_) {
        interstitial_->presentFromRootViewController(root);
    }
}

std::optional<bool> ZADMAdapterZividoVaZerAds::changeAdSizeTo(ZADAdSize adSize) {
    if (bannerView_) {
        bannerView_->setAdSize(adSize);
    }
    return true;
}

// The banner view itself is handed on as the mediated view, so the connector shows the engine's
// own banner.
void ZADMAdapterZividoVaZerAds::adViewDidReceiveAd(ZADBannerView& bannerView) {
    const auto view = bannerView.self<UIView>();
    tellConnector(
        [&](ZADMAdNetworkConnector& connector) { connector.adapterDidReceiveAdView(*this, view); });
}

void ZADMAdapterZividoVaZerAds::adViewDidFailToReceiveAdWithError(
    ZADBannerView&, const std::shared_ptr<NSError>& error) {
    tellConnector(
        [&](ZADMAdNetworkConnector& connector) { connector.adapterDidFailAd(*this, error); });
}

void ZADMAdapterZividoVaZerAds::adViewWillPresentScreen(ZADBannerView&) {
    tellConnector([&](ZADMAdNetworkConnector& connector) {
        connector.adapterDidGetAdClick(*this);
        connector.adapterWillPresentFullScreenModal(*this);
    });
}

void ZADMAdapterZividoVaZerAds::adViewWillDismissScreen(ZADBannerView&) {
    tellConnector([&](ZADMAdNetworkConnector& connector) {
        connector.adapterWillDismissFullScreenModal(*this);
    });
}

void ZADMAdapterZividoVaZerAds::adViewDidDismissScreen(ZADBannerView&) {
    tellConnector([&](ZADMAdNetworkConnector& connector) {
        connector.adapterDidDismissFullScreenModal(*this);
    });
}

void ZADMAdapterZividoVaZerAds::adViewWillLeaveApplication(ZADBannerView&) {
    tellConnector([&](ZADMAdNetworkConnector& connector) {
        connector.adapterDidGetAdClick(*this);
        connector.adapterWillLeaveApplication(*this);
    });
}

void ZADMAdapterZividoVaZerAds::interstitialDidReceiveAd(ZADInterstitial&) {
    tellConnector(
        [&](ZADMAdNetworkConnector& connector) { connector.adapterDidReceiveInterstitial(*this); });
}

void ZADMAdapterZividoVaZerAds::interstitialDidFailToReceiveAdWithError(
    ZADInterstitial&, const std::shared_ptr<NSError>& error) {
    tellConnector(
        [&](ZADMAdNetworkConnector& connector) { connector.adapterDidFailAd(*this, error); });
}

void ZADMAdapterZividoVaZerAds::interstitialWillPresentScreen(ZADInterstitial&) {
    tellConnector([&](ZADMAdNetworkConnector& connector) {
        connector.adapterWillPresentInterstitial(*this);
    });
}

void ZADMAdapterZividoVaZerAds::interstitialWillDismissScreen(ZADInterstitial&) {
    tellConnector([&](ZADMAdNetworkConnector& connector) {
        connector.adapterWillDismissInterstitial(*this);
    });
}

void ZADMAdapterZividoVaZerAds::interstitialDidDismissScreen(ZADInterstitial&) {
    tellConnector(
        [&](ZADMAdNetworkConnector& connector) { connector.adapterDidDismissInterstitial(*this); });
}

void ZADMAdapterZividoVaZerAds::interstitialWillLeaveApplication(ZADInterstitial&) {
    tellConnector(
        [&](ZADMAdNetworkConnector& connector) { connector.adapterWillLeaveApplication(*this); });
}

void ZADMAdapterZividoVaZerAds::interstitialDidReceiveAdClick(ZADInterstitial&) {
    tellConnector(
        [&](ZADMAdNetworkConnector& connector) { connector.adapterDidGetAdClick(*this); });
}

void ZADMAdapterZividoVaZerAds::adLoaderDidReceiveNativeAppInstallAd(
    ZADAdLoader& adLoader, const std::shared_ptr<ZADNativeAppInstallAd>& nativeAppInstallAd) {
    receiveNativeAd(adLoader, nativeAppInstallAd);
}

void ZADMAdapterZividoVaZerAds::adLoaderDidReceiveNativeContentAd(
    ZADAdLoader& adLoader, const std::shared_ptr<ZADNativeContentAd>& nativeContentAd) {
    receiveNativeAd(adLoader, nativeContentAd);
}

// Both native kinds end here and reach the connector as the same kind of mediated native ad
// object.
void ZADMAdapterZividoVaZerAds::receiveNativeAd(ZADAdLoader& adLoader,
                                                const std::shared_ptr<NSObject>& nativeAd) {
    const auto connector = connector_.lock();
    if (!connector) {
        return;
    }
    // The kind is checked again on arrival. A mismatch is reported through the loader's failure
    // path, so it reaches adapterDidFailAd like a load error.
    if (!asksForNativeAds(*connector)) {
        adLoaderDidFailToReceiveAdWithError(
            adLoader, ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::InternalError,
                                                                  kInvalidNativeConnectorMessage));
        return;
    }
    connector->adapterDidReceiveMediatedNativeAd(*this, nativeAd);
}

void ZADMAdapterZividoVaZerAds::adLoaderDidFailToReceiveAdWithError(
    ZADAdLoader&, const std::shared_ptr<NSError>& error) {
    tellConnector(
        [&](ZADMAdNetworkConnector& connector) { connector.adapterDidFailAd(*this, error); });
}

void ZADMAdapterZividoVaZerAds::setUp() {
    tellRewardConnector([&](ZADMRewardBasedVideoAdNetworkConnector& connector) {
        connector.adapterDidSetUpRewardBasedVideoAd(*this);
    });
}

// Reward failures use the reward connector's own load-failure call rather than adapterDidFailAd.
// The lambda holds the local connector only by reference; request runs it, if at all, before it
// returns, while that local is still in scope.
void ZADMAdapterZividoVaZerAds::requestRewardBasedVideoAd() {
    const auto connector = rewardBasedVideoAdNetworkConnector_.lock();
    if (!connector) {
        return;
    }
    const auto adRequest =
        request(*connector, [this, &connector](const std::shared_ptr<NSError>& error) {
            connector->adapterDidFailToLoadRewardBasedVideoAdwithError(*this, error);
        });
    if (!adRequest) {
        return;
    }
    // The earlier ad may still be loading or showing: it must not answer for this request.
    if (rewardBasedVideoAd_) {
        rewardBasedVideoAd_->setDelegate({});
    }
    rewardBasedVideoAd_ = ZADRewardBasedVideoAd::init();
    rewardBasedVideoAd_->setDelegate(
        std::static_pointer_cast<ZADRewardBasedVideoAdDelegate>(self<ZADMAdapterZividoVaZerAds>()));
    // Unlike the interstitial, the reward ad gets its ad unit with the load, not at construction.
    rewardBasedVideoAd_->loadRequestWithAdUnitID(adRequest, adUnitOf(*connector));
}

// Does nothing until a reward ad has been requested.
void ZADMAdapterZividoVaZerAds::presentRewardBasedVideoAdWithRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    if (rewardBasedVideoAd_) {
        rewardBasedVideoAd_->presentFromRootViewController(root);
    }
}

void ZADMAdapterZividoVaZerAds::rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd&) {
    tellRewardConnector([&](ZADMRewardBasedVideoAdNetworkConnector& connector) {
        connector.adapterDidReceiveRewardBasedVideoAd(*this);
    });
}

void ZADMAdapterZividoVaZerAds::rewardBasedVideoAdDidFailToLoadWithError(
    ZADRewardBasedVideoAd&, const std::shared_ptr<NSError>& error) {
    tellRewardConnector([&](ZADMRewardBasedVideoAdNetworkConnector& connector) {
        connector.adapterDidFailToLoadRewardBasedVideoAdwithError(*this, error);
    });
}

void ZADMAdapterZividoVaZerAds::rewardBasedVideoAdDidOpen(ZADRewardBasedVideoAd&) {
    tellRewardConnector([&](ZADMRewardBasedVideoAdNetworkConnector& connector) {
        connector.adapterDidOpenRewardBasedVideoAd(*this);
    });
}

void ZADMAdapterZividoVaZerAds::rewardBasedVideoAdDidStartPlaying(ZADRewardBasedVideoAd&) {
    tellRewardConnector([&](ZADMRewardBasedVideoAdNetworkConnector& connector) {
        connector.adapterDidStartPlayingRewardBasedVideoAd(*this);
    });
}

void ZADMAdapterZividoVaZerAds::rewardBasedVideoAdDidClose(ZADRewardBasedVideoAd&) {
    tellRewardConnector([&](ZADMRewardBasedVideoAdNetworkConnector& connector) {
        connector.adapterDidCloseRewardBasedVideoAd(*this);
    });
}

void ZADMAdapterZividoVaZerAds::rewardBasedVideoAdWillLeaveApplication(ZADRewardBasedVideoAd&) {
    tellRewardConnector([&](ZADMRewardBasedVideoAdNetworkConnector& connector) {
        connector.adapterWillLeaveApplication(*this);
    });
}

// The reward object is handed to the connector exactly as the reward ad gave it.
void ZADMAdapterZividoVaZerAds::rewardBasedVideoAdDidRewardUserWithReward(
    ZADRewardBasedVideoAd&, const std::shared_ptr<ZADAdReward>& reward) {
    tellRewardConnector([&](ZADMRewardBasedVideoAdNetworkConnector& connector) {
        connector.adapterDidRewardUserWithReward(*this, reward);
    });
}

void ZADMAdapterZividoVaZerAds::rewardBasedVideoAdDidReceiveAdClick(ZADRewardBasedVideoAd&) {
    tellRewardConnector([&](ZADMRewardBasedVideoAdNetworkConnector& connector) {
        connector.adapterDidGetAdClick(*this);
    });
}
