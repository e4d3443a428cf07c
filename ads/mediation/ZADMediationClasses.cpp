/*
 * Registers the four connector classes with the shared class registry, each paired with its
 * parent: the banner, interstitial and native ad connectors under the base connector, the base
 * connector and the reward-based video connector under NSObject. It then gives the application the
 * adapter's name filter.
 */
#include "ads/mediation/ZADMediationClasses.h"

#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMAdNetworkConnectorBanner.h"
#include "ads/mediation/ZADMAdNetworkConnectorInterstitial.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkConnector.h"
#include "ads/signals/ZADApplication.h"
#include "platform/base/ClassRegistry.h"

void registerAdsMediationClasses() {
    ClassRegistry& registry = ClassRegistry::shared();
    registry.add<ZADMAdNetworkConnector, NSObject>();
    registry.add<ZADMAdNetworkConnectorBanner, ZADMAdNetworkConnector>();
    registry.add<ZADMAdNetworkConnectorInterstitial, ZADMAdNetworkConnector>();
    registry.add<ZADMAdNetworkConnectorNativeAd, ZADMAdNetworkConnector>();
    registry.add<ZADMRewardBasedVideoAdNetworkConnector, NSObject>();
    ZADApplication::setAvailableAdapterNamesFilter(
        &ZADMAdNetworkAdapter::availableAdapterNamesAmong);
}
