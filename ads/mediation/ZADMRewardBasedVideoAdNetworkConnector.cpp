/*
 * Drives one reward-based video adapter for the reward ad's waterfall. setAdNetworkConfig picks
 * the entry, setUpAdapter makes the adapter through its class's registered reward ClassMethods and
 * calls setUp, and requestRewardBasedVideoAd and presentRewardBasedVideoAdFromRootViewController
 * pass straight through to it. Adapter callbacks come back through tellDelegateOf, which drops any
 * that come from an adapter other than adapter_ and hands the rest to the weakly held delegate.
 * Click, video-start and reward callbacks send their pings before the delegate hears of them, and
 * every ping needs both the mediation config and the entry.
 */
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkConnector.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/mediation/ZADMRewardBasedVideoAdConnectorDelegate.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkAdapter.h"
#include "ads/mediation/ZADMUtilities.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIViewController.h"

namespace {
// Used only in the set-up failure message.
constexpr const char* kRewardAdapterProtocol = "ZADMRewardBasedVideoAdNetworkAdapter";

// Null for a null class; otherwise whatever the registry finds as the class's reward ClassMethods,
// which both setUpAdapter and networkExtrasClassName rely on.
const ZADMRewardBasedVideoAdNetworkAdapter::ClassMethods* rewardClassMethods(const Class* cls) {
    return cls ? ClassRegistry::shared()
                     .classConformingTo<ZADMRewardBasedVideoAdNetworkAdapter::ClassMethods>(*cls)
               : nullptr;
}
} // namespace

std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>
ZADMRewardBasedVideoAdNetworkConnector::alloc() {
    return make<ZADMRewardBasedVideoAdNetworkConnector>();
}

void ZADMRewardBasedVideoAdNetworkConnector::setAdNetworkConfig(
    std::shared_ptr<ZADMAdNetworkConfig> entry) {
    // Only a change of adapter class is refused. With no current entry, or a null new entry, the
    // entry is passed on to takeNetworkConfig. For example, another entry of the same class
    // carrying other credentials replaces the current one.
    if (networkConfig() && entry && networkConfig()->adapterClass() != entry->adapterClass()) {
        return; // this connector drives another network's adapter
    }
    takeNetworkConfig(std::move(entry));
}

void ZADMRewardBasedVideoAdNetworkConnector::setUpAdapter() {
    // Each failure here is reported to the delegate as a set-up failure and leaves any kept
    // adapter as it is.
    if (!networkConfig()) {
        failSetUpWithMessage(ZADRequestError::MediationDataError,
                             "No network config to initialize adapter.");
        return;
    }
    const Class* cls = networkConfig()->adapterClass();
    if (!cls) {
        failSetUpWithMessage(ZADRequestError::MediationAdapterError, "Adapter class is empty.");
        return;
    }
    const auto* classMethods = rewardClassMethods(cls);
    // The adapter is made only while none is kept. A later set-up reuses it and only calls setUp
    // again, even when the class's reward ClassMethods are no longer found.
    if (classMethods && !adapter_) {
        adapter_ = classMethods->initWithRewardBasedVideoAdNetworkConnector(
            *cls, self<ZADMRewardBasedVideoAdNetworkConnector>());
    }
    // Reached both when the class has no reward ClassMethods and when its makers return null, as
    // the default initWithZADMAdNetworkConnector does.
    if (!adapter_) {
        failSetUpWithMessage(ZADRequestError::MediationAdapterError,
                             std::string("Adapter class doesn't conform to protocol ") +
                                 kRewardAdapterProtocol + ".");
        return;
    }
    // The adapter answers through adapterDidSetUpRewardBasedVideoAd or its failure callback. The
    // default setUp forwards to setUpWithUserID with no user.
    adapter_->setUp();
}

void ZADMRewardBasedVideoAdNetworkConnector::failSetUpWithMessage(long code,
                                                                  const std::string& message) {
    // The strong reference lasts through the delegate call, so the delegate may drop its own
    // reference to this connector while it is told.
    auto keep = self<ZADMRewardBasedVideoAdNetworkConnector>();
    if (auto listener = delegate()) {
        listener->connectorDidFailToSetUpRewardBasedVideoAdWithError(
            *this, ZADRequestError::errorWithCodeCustomMessage(code, message));
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::requestRewardBasedVideoAd() {
    // Without an adapter the request is dropped, and no delegate event follows.
    if (adapter_) {
        adapter_->requestRewardBasedVideoAd();
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::presentRewardBasedVideoAdFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    // Sent only when both the mediation config and the entry are set; pingImpressionURLs checks
    // this itself.
    pingImpressionURLs();
    if (adapter_) {
        adapter_->presentRewardBasedVideoAdWithRootViewController(root);
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::askAdapterToStopBeingDelegate() {
    if (adapter_) {
        adapter_->stopBeingDelegate();
    }
}

std::optional<std::string> ZADMRewardBasedVideoAdNetworkConnector::networkExtrasClassName() const {
    // Nothing when there is no entry, no adapter class, or no reward ClassMethods for that class.
    const auto* classMethods =
        rewardClassMethods(networkConfig() ? networkConfig()->adapterClass() : nullptr);
    return classMethods ? classMethods->networkExtrasClass() : std::nullopt;
}

std::optional<PlistValue::Dictionary> ZADMRewardBasedVideoAdNetworkConnector::inlineAd() const {
    // Nothing without an entry, or when the entry has no "ad" dictionary.
    if (!networkConfig() || !networkConfig()->ad()) {
        return std::nullopt;
    }
    PlistValue::Dictionary ad = *networkConfig()->ad();
    // True only when a fetched ad exists, has auto-click protection, and that protection is
    // enabled; false otherwise. The value replaces any key of that name in the entry's ad.
    ad["_native_sdk_auto_protection"] =
        PlistValue(ad_ && ad_->autoClickProtection() && ad_->autoClickProtection()->enabled());
    return ad;
}

// Pings.

void ZADMRewardBasedVideoAdNetworkConnector::pingURLsDefaultTemplate(
    const std::optional<PlistValue::Array>& templates,
    const std::optional<std::string>& defaultTemplate) {
    // Both configs are required here, so the video-start, reward and fill pings also need the
    // mediation config, even though their callers check only the entry.
    if (mediationConfig() && networkConfig()) {
        pingTemplates(templates, defaultTemplate, false, std::nullopt, std::nullopt, std::nullopt);
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::pingClickURLs() {
    // The mediation config's click URLs are joined with the entry's, and the built-in click
    // template is passed as the default.
    if (mediationConfig() && networkConfig()) {
        pingURLsDefaultTemplate(
            joinedTemplates(mediationConfig()->clickURLs(), networkConfig()->clickURLs()),
            ZADMUtilities::clickTemplate());
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::pingImpressionURLs() {
    if (mediationConfig() && networkConfig()) {
        pingURLsDefaultTemplate(
            joinedTemplates(mediationConfig()->impressionURLs(), networkConfig()->impressionURLs()),
            ZADMUtilities::impressionTemplate());
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::pingVideoStartPlayingURLs() {
    // Passes no default template, so only the entry's own video-start URLs are pinged.
    if (networkConfig()) {
        pingURLsDefaultTemplate(networkConfig()->videoStartURLs(), std::nullopt);
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::pingRewardedUserURLs() {
    if (networkConfig()) {
        pingURLsDefaultTemplate(networkConfig()->rewardedUserURLs(), std::nullopt);
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::pingFillURLs() {
    if (networkConfig()) {
        pingURLsDefaultTemplate(networkConfig()->fillURLs(), std::nullopt);
    }
}

// What adapters call. The delegate is told with this connector kept alive: it may let go
// of it (a stale set-up) while it is told.

template <class... Parameters, class... Arguments>
void ZADMRewardBasedVideoAdNetworkConnector::tellDelegateOf(
    const ZADMRewardBasedVideoAdNetworkAdapter& adapter,
    void (ZADMRewardBasedVideoAdConnectorDelegate::*event)(Connector&, Parameters...),
    const Arguments&... arguments) {
    // A callback from any adapter object other than adapter_ stops here, before the delegate call.
    if (!matches(adapter)) {
        return;
    }
    auto keep = self<ZADMRewardBasedVideoAdNetworkConnector>();
    // The delegate is held weakly; once it is gone, the event is dropped.
    if (auto listener = delegate()) {
        ((*listener).*event)(*this, arguments...);
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidSetUpRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    tellDelegateOf(adapter, &Delegate::connectorDidSetUpRewardBasedVideoAd);
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidFailToSetUpRewardBasedVideoAdWithError(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter, const std::shared_ptr<NSError>& error) {
    tellDelegateOf(adapter, &Delegate::connectorDidFailToSetUpRewardBasedVideoAdWithError, error);
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidGetAdClick(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    // The ping is checked against the same adapter, so a foreign adapter's click sends nothing.
    // The ping is sent before the delegate hears of the click.
    if (matches(adapter)) {
        pingClickURLs();
    }
    tellDelegateOf(adapter, &Delegate::connectorDidReceiveClick);
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidReceiveRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    tellDelegateOf(adapter, &Delegate::connectorDidReceiveRewardBasedVideoAd);
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidOpenRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    tellDelegateOf(adapter, &Delegate::connectorDidOpenRewardBasedVideoAd);
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidStartPlayingRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    // Same order as for clicks: the ping is sent first, and only for this connector's adapter.
    if (matches(adapter)) {
        pingVideoStartPlayingURLs();
    }
    tellDelegateOf(adapter, &Delegate::connectorDidStartPlayingRewardBasedVideoAd);
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidCloseRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    tellDelegateOf(adapter, &Delegate::connectorDidCloseRewardBasedVideoAd);
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidRewardUserWithReward(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter, const std::shared_ptr<ZADAdReward>& reward) {
    // The reward ping is sent whether or not `reward` is null.
    if (matches(adapter)) {
        pingRewardedUserURLs();
    }
    tellDelegateOf(adapter, &Delegate::connectorDidRewardUserWithReward, reward);
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterWillLeaveApplication(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    tellDelegateOf(adapter, &Delegate::connectorWillLeaveApplication);
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidFailToLoadRewardBasedVideoAdwithError(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter, const std::shared_ptr<NSError>& error) {
    // A load failure reaches the delegate as a failure to receive the ad.
    tellDelegateOf(adapter, &Delegate::connectorDidFailToReceiveRewardBasedVideoAdWithError, error);
}
