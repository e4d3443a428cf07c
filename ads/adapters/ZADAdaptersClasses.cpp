/*
 * Registers the built-in ad adapter classes and the Safari services classes with the shared class
 * registry. The custom-events adapter is added directly with its class methods and NSObject as its
 * superclass; each other adapter registers itself.
 */
#include "ads/adapters/ZADAdaptersClasses.h"

#include "ads/adapters/ZADMAdURLAdapter.h"
#include "ads/adapters/ZADMAdapterCustomEvents.h"
#include "ads/adapters/ZADMAdapterHTML.h"
#include "ads/adapters/ZADMAdapterSafariViewControllerInterstitial.h"
#include "ads/adapters/ZADMAdapterZividoVaZerAds.h"
#include "platform/base/ClassRegistry.h"
#include "platform/safariservices/SafariServicesClasses.h"

void registerAdsAdaptersClasses() {
    [[maybe_unused]] ClassRegistry& registry = ClassRegistry::shared();
    ZADMAdapterHTML::registerClass();
    registry.add<ZADMAdapterCustomEvents, NSObject>(
        {}, std::make_shared<const ZADMAdapterCustomEvents::ClassMethods>());
    ZADMAdapterZividoVaZerAds::registerClass();
    ZADMAdURLAdapter::registerClass();
    registerSafariServicesClasses();
    ZADMAdapterSafariViewControllerInterstitial::registerClass();
}
