#include "platform/corelocation/CoreLocationClasses.h"

#include "platform/base/ClassRegistry.h"
#include "platform/corelocation/CLLocationManager.h"

void registerCoreLocationClasses() {
    ClassRegistry::shared().add<CLLocationManager, NSObject>();
}
