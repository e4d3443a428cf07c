#include "platform/safariservices/SafariServicesClasses.h"

#include "platform/base/ClassRegistry.h"
#include "platform/safariservices/SFSafariViewController.h"
#include "platform/uikit/UIViewController.h"

void registerSafariServicesClasses() {
    // Found by name to tell whether the browser is there; made only with its URL, never by
    // name.
    ClassRegistry::shared().registerClass(Class{SFSafariViewController::staticClassName(),
                                                UIViewController::staticClassName(),
                                                nullptr,
                                                {},
                                                nullptr});
}
