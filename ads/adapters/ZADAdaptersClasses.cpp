#include "ads/adapters/ZADAdaptersClasses.h"

#include "ads/adapters/ZADMAdapterHTML.h"
#include "platform/base/ClassRegistry.h"

void registerAdsAdaptersClasses() {
    [[maybe_unused]] ClassRegistry& registry = ClassRegistry::shared();
    ZADMAdapterHTML::registerClass();
}
