/*
 * Registers the core's request types and the extras type in the shared class registry, each under
 * its parent class. The three request kinds sit under ZADRequest, which itself sits under
 * NSObject.
 */
#include "ads/core/ZADCoreClasses.h"

#include "ads/core/public/ZADDynamicHeightSearchRequest.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADSearchRequest.h"
#include "ads/core/public/ZEZRequest.h"
#include "platform/base/ClassRegistry.h"

void registerAdsCoreClasses() {
    ClassRegistry& registry = ClassRegistry::shared();
    registry.add<ZADRequest, NSObject>();
    registry.add<ZEZRequest, ZADRequest>();
    registry.add<ZADSearchRequest, ZADRequest>();
    registry.add<ZADDynamicHeightSearchRequest, ZADRequest>();
    registry.add<ZADExtras, NSObject>();
}
