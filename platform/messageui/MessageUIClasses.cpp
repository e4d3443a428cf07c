/*
 * Registers the message UI view controllers with the shared class registry. UIKit's classes go in
 * first, then the compose sheet, then the two composers that derive from it.
 */
#include "platform/messageui/MessageUIClasses.h"

#include "platform/base/ClassRegistry.h"
#include "platform/messageui/ComposeSheetViewController.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/messageui/MFMessageComposeViewController.h"
#include "platform/uikit/UIKitClasses.h"

void registerMessageUIClasses() {
    registerUIKitClasses();
    ClassRegistry& registry = ClassRegistry::shared();
    // The class each composer derives from is passed second, so ComposeSheetViewController is
    // added before the two composers that name it.
    registry.add<ComposeSheetViewController, UIViewController>();
    registry.add<MFMailComposeViewController, ComposeSheetViewController>();
    registry.add<MFMessageComposeViewController, ComposeSheetViewController>();
}
