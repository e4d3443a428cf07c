#include "ads/adapters/ZADAdaptersClasses.h"

#include "ads/adapters/ZADMAdURLAdapter.h"
#include "ads/adapters/ZADMAdapterSafariViewControllerInterstitial.h"
#include "platform/base/ClassRegistry.h"
#include "platform/safariservices/SafariServicesClasses.h"

void registerAdsAdaptersClasses() {
    [[maybe_unused]] ClassRegistry& registry = ClassRegistry::shared();
    ZADMAdURLAdapter::registerClass();
    registerSafariServicesClasses();
    ZADMAdapterSafariViewControllerInterstitial::registerClass();
}
