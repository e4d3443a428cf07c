/*
 * Requests native ads and wraps the ones that come back. Before asking the adapter,
 * getAdFromAdapterWithType checks through nativeRequestRefusal that the adapter's registered class
 * methods say instances answer kGetNativeAdSelector. It then passes the loader configuration's ad
 * types and options. adapterDidReceiveMediatedNativeAd wraps the network's object in a
 * ZADMediatedNativeAd, copies the adapter's click and impression flags onto it, and hands it to
 * the manager.
 */
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"

#include "ads/core/ZADMediationAdLoaderConfiguration.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMediatedNativeAd.h"
#include "platform/base/ClassRegistry.h"

std::shared_ptr<ZADMAdNetworkConnectorNativeAd> ZADMAdNetworkConnectorNativeAd::alloc() {
    return make<ZADMAdNetworkConnectorNativeAd>();
}

std::optional<std::string> ZADMAdNetworkConnectorNativeAd::nativeRequestRefusal() const {
    // A break anywhere in the chain from config to adapter class to class methods gives the
    // refusal. With no class, currentAdapterName is empty, so the message starts with " adapter".
    const Class* cls = networkConfig() ? networkConfig()->adapterClass() : nullptr;
    const auto* classMethods = cls ? ZADMAdNetworkAdapter::adapterClassMethods(*cls) : nullptr;
    if (classMethods && classMethods->instancesRespondToSelector(kGetNativeAdSelector)) {
        return std::nullopt;
    }
    return currentAdapterName() + " adapter doesn't implement protocol for fetching native ad.";
}

void ZADMAdNetworkConnectorNativeAd::getAdFromAdapterWithType(
    const std::shared_ptr<ZADAdType>& adType) {
    if (!adapter()) {
        // With no adapter, the base connector handles the request and the refusal check is
        // skipped.
        ZADMAdNetworkConnector::getAdFromAdapterWithType(adType);
        return;
    }
    if (auto refusal = nativeRequestRefusal()) {
        failRequestWithMessage(*refusal);
        return;
    }
    // With no loader configuration, the adapter is still asked, with empty ad type and option
    // lists.
    adapter()->getNativeAdWithAdTypesOptions(
        adLoaderConfiguration_ ? adLoaderConfiguration_->adTypes() : std::vector<std::string>{},
        adLoaderConfiguration_ ? adLoaderConfiguration_->options()
                               : std::vector<std::shared_ptr<NSObject>>{});
}

void ZADMAdNetworkConnectorNativeAd::adapterDidReceiveMediatedNativeAd(
    ZADMAdNetworkAdapter& adapter, const std::shared_ptr<NSObject>& ad) {
    auto mediatedAd = ZADMediatedNativeAd::initWithAd(ad);
    // The registered name when it is this connector's adapter (one C++ class may stand
    // for several registered adapters); else the adapter object's own class.
    const auto* object = dynamic_cast<const NSObject*>(&adapter);
    // For example, a non-matching adapter that is not an NSObject gets an empty network class
    // name.
    mediatedAd->setAdNetworkClassName(matches(adapter) ? currentAdapterName()
                                      : object         ? object->className()
                                                       : std::string());
    // Both flags are read from the adapter at the moment of delivery, not when the request was
    // made.
    mediatedAd->setAdapterHandlesUserClicks(adapter.handlesUserClicks());
    mediatedAd->setAdapterHandlesUserImpressions(adapter.handlesUserImpressions());
    if (auto manager = adManager()) {
        manager->adRequestReturnsFromConnectorWithMediatedAd(self<ZADMAdNetworkConnectorNativeAd>(),
                                                             mediatedAd);
    }
}
