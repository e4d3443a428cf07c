#include "ads/render/ZADOpener.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"

void ZADOpener::openApp(const std::shared_ptr<NSURL>& URL) {
    logUnavailable("openApp", URL);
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
