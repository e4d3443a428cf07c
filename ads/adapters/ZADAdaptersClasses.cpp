#include "ads/adapters/ZADAdaptersClasses.h"

#include "ads/adapters/ZADMAdapterCustomEvents.h"
#include "platform/base/ClassRegistry.h"

void registerAdsAdaptersClasses() {
    [[maybe_unused]] ClassRegistry& registry = ClassRegistry::shared();
    registry.add<ZADMAdapterCustomEvents, NSObject>(
        {}, std::make_shared<const ZADMAdapterCustomEvents::ClassMethods>());
}
