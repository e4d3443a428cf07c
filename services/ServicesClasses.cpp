/*
 * Registers the services layer's classes so they can be found by name: the platform kits first,
 * then the ad engine's setup, then each service class paired with its superclass in the shared
 * ClassRegistry.
 */
#include "services/ServicesClasses.h"

#include "ads/engine/public/ZADEngine.h"
#include "platform/base/ClassRegistry.h"
#include "platform/corelocation/CoreLocationClasses.h"
#include "platform/storekit/StoreKitClasses.h"
#include "platform/uikit/UIKitClasses.h"
#include "services/advertise/AdServerHost.h"
#include "services/advertise/CVAdvertiseController.h"
#include "services/advertise/CVZAAdvertiseController.h"
#include "services/housebanner/CVProVersionBanner.h"
#include "services/moreapps/MAAppObject.h"
#include "services/moreapps/MAAppViewCell.h"
#include "services/moreapps/MAAppsViewController.h"
#include "services/rateprompt/RatePrompt.h"
#include "services/rateprompt/RatePromptStoreLookup.h"

void registerServicesClasses() {
    // The platform kits come before the service classes, whose registered superclasses include
    // UIKit's UITableViewCell and UITableViewController.
    registerUIKitClasses();
    registerStoreKitClasses();
    registerCoreLocationClasses();
    // The ad engine below the services finds its stored requests' classes by name, and
    // its core the rendering layer's implementations.
    ZADEngine::setUp();
    ClassRegistry& registry = ClassRegistry::shared();
    registry.add<AdServerHost, NSObject>();
    registry.add<CVAdvertiseController, NSObject>();
    // CVZAAdvertiseController registers under CVAdvertiseController rather than NSObject, matching
    // its place below the base placement controller.
    registry.add<CVZAAdvertiseController, CVAdvertiseController>();
    registry.add<CVProVersionBanner, NSObject>();
    registry.add<MAAppObject, NSObject>();
    registry.add<MAAppViewCell, UITableViewCell>();
    registry.add<MAAppsViewController, UITableViewController>();
    registry.add<RatePrompt, NSObject>();
    registry.add<RatePromptStoreLookup, NSObject>();
}
