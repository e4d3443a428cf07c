#include "ads/adapters/ZADAdaptersClasses.h"

#include "ads/adapters/ZADMAdapterZividoVaZerAds.h"
#include "platform/base/ClassRegistry.h"

void registerAdsAdaptersClasses() {
    [[maybe_unused]] ClassRegistry& registry = ClassRegistry::shared();
    ZADMAdapterZividoVaZerAds::registerClass();
}
