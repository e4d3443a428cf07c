/*
 * Registers the store product sheet with the class registry as a kind of UIViewController.
 */
#include "platform/storekit/StoreKitClasses.h"

#include "platform/base/ClassRegistry.h"
#include "platform/storekit/SKStoreProductViewController.h"

void registerStoreKitClasses() {
    ClassRegistry::shared().add<SKStoreProductViewController, UIViewController>();
}
