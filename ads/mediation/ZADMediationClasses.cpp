#include "ads/mediation/ZADMediationClasses.h"

#include "ads/core/ZADMSlotDelegate.h"
#include "ads/mediation/ZADMAdManager.h"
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
    registry.add<ZADMRewardBasedVideoAdNetworkConnector, NSObject>();
    registry.add<ZADMAdNetworkConnectorNativeAd, ZADMAdNetworkConnector>();
    ZADMSlotDelegate::setFactory(
        [](const std::shared_ptr<ZADSlot>& slot) { return ZADMAdManager::initWithSlot(slot); });
    ZADApplication::setAvailableAdapterNamesFilter(&ZADMAdNetworkAdapter::availableAdapterNamesAmong);
}
