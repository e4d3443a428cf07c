/*
 * Registers the calendar's three classes with the shared class registry, each under its parent
 * class.
 */
#include "platform/eventkit/EventKitClasses.h"

#include "platform/base/ClassRegistry.h"
#include "platform/eventkit/EKEvent.h"
#include "platform/eventkit/EKEventEditViewController.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/uikit/UIKitClasses.h"

void registerEventKitClasses() {
    // UIKit's classes go in first, among them UIViewController, the edit controller's parent.
    registerUIKitClasses();
    ClassRegistry& registry = ClassRegistry::shared();
    registry.add<EKEvent, NSObject>();
    registry.add<EKEventStore, NSObject>();
    registry.add<EKEventEditViewController, UIViewController>();
}
