#include "ads/mediation/ZADMRewardBasedVideoAdNetworkConnector.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADRequestError.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/mediation/ZADMRewardBasedVideoAdConnectorDelegate.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkAdapter.h"
#include "ads/mediation/ZADMUtilities.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIViewController.h"

namespace {
constexpr const char* kRewardAdapterProtocol = "ZADMRewardBasedVideoAdNetworkAdapter";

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
    if (networkConfig() && entry && networkConfig()->adapterClass() != entry->adapterClass()) {
        return; // this connector drives another network's adapter
    }
    takeNetworkConfig(std::move(entry));
}

void ZADMRewardBasedVideoAdNetworkConnector::setUpAdapter() {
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
    if (classMethods && !adapter_) {
        adapter_ = classMethods->initWithRewardBasedVideoAdNetworkConnector(
            *cls, self<ZADMRewardBasedVideoAdNetworkConnector>());
    }
    if (!adapter_) {
        failSetUpWithMessage(ZADRequestError::MediationAdapterError,
                             std::string("Adapter class doesn't conform to protocol ") +
                                 kRewardAdapterProtocol + ".");
        return;
    }
    adapter_->setUp();
}

void ZADMRewardBasedVideoAdNetworkConnector::failSetUpWithMessage(long code,
                                                                  const std::string& message) {
    auto keep = self<ZADMRewardBasedVideoAdNetworkConnector>();
    if (auto listener = delegate()) {
        listener->connectorDidFailToSetUpRewardBasedVideoAdWithError(
            *this, ZADRequestError::errorWithCodeCustomMessage(code, message));
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::requestRewardBasedVideoAd() {
    if (adapter_) {
        adapter_->requestRewardBasedVideoAd();
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::presentRewardBasedVideoAdFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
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
    const auto* classMethods =
        rewardClassMethods(networkConfig() ? networkConfig()->adapterClass() : nullptr);
    return classMethods ? classMethods->networkExtrasClass() : std::nullopt;
}

std::optional<PlistValue::Dictionary> ZADMRewardBasedVideoAdNetworkConnector::inlineAd() const {
    if (!networkConfig() || !networkConfig()->ad()) {
        return std::nullopt;
    }
    PlistValue::Dictionary ad = *networkConfig()->ad();
    ad["_native_sdk_auto_protection"] =
        PlistValue(ad_ && ad_->autoClickProtection() && ad_->autoClickProtection()->enabled());
    return ad;
}

// Pings.

void ZADMRewardBasedVideoAdNetworkConnector::pingURLsDefaultTemplate(
    const std::optional<PlistValue::Array>& templates,
    const std::optional<std::string>& defaultTemplate) {
    if (mediationConfig() && networkConfig()) {
        pingTemplates(templates, defaultTemplate, false, std::nullopt, std::nullopt, std::nullopt);
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::pingClickURLs() {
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

// What adapters call. Each tells the delegate with this connector kept alive: the delegate
// may drop it (a stale set-up) while it is told.

namespace {
template <class Call>
void tellConnectorDelegate(ZADMRewardBasedVideoAdNetworkConnector& connector, Call call) {
    auto keep = connector.self<ZADMRewardBasedVideoAdNetworkConnector>();
    if (auto listener = connector.delegate()) {
        call(*listener);
    }
}
} // namespace

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidSetUpRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    if (matches(adapter)) {
        tellConnectorDelegate(
            *this, [this](auto& listener) { listener.connectorDidSetUpRewardBasedVideoAd(*this); });
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidFailToSetUpRewardBasedVideoAdWithError(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter, const std::shared_ptr<NSError>& error) {
    if (matches(adapter)) {
        tellConnectorDelegate(*this, [this, &error](auto& listener) {
            listener.connectorDidFailToSetUpRewardBasedVideoAdWithError(*this, error);
        });
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidGetAdClick(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    if (!matches(adapter)) {
        return;
    }
    pingClickURLs();
    tellConnectorDelegate(*this,
                          [this](auto& listener) { listener.connectorDidReceiveClick(*this); });
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidReceiveRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    if (matches(adapter)) {
        tellConnectorDelegate(*this, [this](auto& listener) {
            listener.connectorDidReceiveRewardBasedVideoAd(*this);
        });
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidOpenRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    if (matches(adapter)) {
        tellConnectorDelegate(
            *this, [this](auto& listener) { listener.connectorDidOpenRewardBasedVideoAd(*this); });
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidStartPlayingRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    if (!matches(adapter)) {
        return;
    }
    pingVideoStartPlayingURLs();
    tellConnectorDelegate(*this, [this](auto& listener) {
        listener.connectorDidStartPlayingRewardBasedVideoAd(*this);
    });
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidCloseRewardBasedVideoAd(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    if (matches(adapter)) {
        tellConnectorDelegate(
            *this, [this](auto& listener) { listener.connectorDidCloseRewardBasedVideoAd(*this); });
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidRewardUserWithReward(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter, const std::shared_ptr<ZADAdReward>& reward) {
    if (!matches(adapter)) {
        return;
    }
    pingRewardedUserURLs();
    tellConnectorDelegate(*this, [this, &reward](auto& listener) {
        listener.connectorDidRewardUserWithReward(*this, reward);
    });
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterWillLeaveApplication(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter) {
    if (matches(adapter)) {
        tellConnectorDelegate(
            *this, [this](auto& listener) { listener.connectorWillLeaveApplication(*this); });
    }
}

void ZADMRewardBasedVideoAdNetworkConnector::adapterDidFailToLoadRewardBasedVideoAdwithError(
    ZADMRewardBasedVideoAdNetworkAdapter& adapter, const std::shared_ptr<NSError>& error) {
    if (matches(adapter)) {
        tellConnectorDelegate(*this, [this, &error](auto& listener) {
            listener.connectorDidFailToReceiveRewardBasedVideoAdWithError(*this, error);
        });
    }
}
