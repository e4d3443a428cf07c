#include "ads/render/ZADOpener.h"

#include "ads/core/ZADSlot.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"

#include <map>

void ZADOpener::openApp(const std::shared_ptr<NSURL>& URL) {
    if (!URL) {
        return;
    }
    if (confirmationMessageForURL(*URL)) {
        NSLog("ZADOpener: %@ needs the user's confirmation, which is not available yet; "
              "nothing opens",
              URL->absoluteString());
        return;
    }
    didOpenExternalApp();
    if (auto slot = slot_.lock()) {
        slot->adWillLeaveApplication();
        slot->willLeaveAppDueToClick();
    }
    // After the click's own work has finished, as a tap's effects come before the switch.
    dispatch_async(dispatch_get_main_queue(), [URL] {
        UIApplication::sharedApplication()->openURL(URL->absoluteString());
    });
}

std::optional<std::string> ZADOpener::confirmationMessageForURL(const NSURL& URL) {
    const PlistValue setting =
        NSUserDefaults::standardUserDefaults()->objectForKey(kClickthroughConfirmSchemesKey);
    if (setting.isNull()) {
        static const std::map<std::string, std::string> builtIn = {{"tel", "Call"},
                                                                   {"facetime", "FaceTime"}};
        auto found = builtIn.find(URL.scheme());
        return found == builtIn.end() ? std::nullopt : std::optional(found->second);
    }
    const auto* schemes = setting.dictionary();
    if (!schemes) {
        return std::nullopt;
    }
    auto found = schemes->find(URL.scheme());
    if (found == schemes->end() || !found->second.string()) {
        return std::nullopt;
    }
    return *found->second.string();
}

void ZADOpener::didOpenExternalApp() {
    if (auto slot = slot_.lock()) {
        slot->adWasClicked();
        slot->pingClickURLs();
    }
}

void ZADOpener::openBrowserToURLSupportedOrientations(const std::shared_ptr<NSURL>& URL, unsigned) {
    logUnavailable("openBrowserToURL", URL);
}

void ZADOpener::openEmailComposer(const std::shared_ptr<NSURL>& URL) {
    logUnavailable("openEmailComposer", URL);
}

void ZADOpener::openSmsComposer(const std::shared_ptr<NSURL>& URL) {
    logUnavailable("openSmsComposer", URL);
}

void ZADOpener::logUnavailable(const char* action, const std::shared_ptr<NSURL>& URL) const {
    NSLog("ZADOpener: %@ %@ is not available yet; nothing opens", action,
          URL ? URL->absoluteString() : std::string("(null)"));
}
