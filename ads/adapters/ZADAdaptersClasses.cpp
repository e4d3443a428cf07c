#include "ads/adapters/ZADAdaptersClasses.h"

#include "ads/adapters/ZADMAdURLAdapter.h"
#include "platform/base/ClassRegistry.h"

void registerAdsAdaptersClasses() {
    [[maybe_unused]] ClassRegistry& registry = ClassRegistry::shared();
    ZADMAdURLAdapter::registerClass();
}
