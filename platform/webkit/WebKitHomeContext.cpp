#include "platform/webkit/WebKitHomeContext.h"

#include "platform/foundation/NSPathUtilities.h"
#include "platform/webkit/WebKitSubresourceRouter.h"

#include <webkit2/webkit2.h>

namespace {
std::string homeFolder(NSSearchPathDirectory directory) {
    return stringByAppendingPathComponent(
        NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, true).front(),
        WebKitHomeContext::kFolderName);
}
} // namespace

WebKitWebContext* WebKitHomeContext::current() {
    // A process lives in one home, but tests move from home to home: the context of a home
    // left behind stays with the views made in it (each holds a reference) and goes with
    // the last of them.
    static std::string home;
    static WebKitWebContext* context = nullptr;
    if (context && home == NSHomeDirectory()) {
        return context;
    }
    if (context) {
        g_object_unref(context);
    }
    home = NSHomeDirectory();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", homeFolder(NSLibraryDirectory).c_str(), "base-cache-directory",
        homeFolder(NSCachesDirectory).c_str(), nullptr);
    context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    WebKitSubresourceRouter::installOn(context);
    return context;
}
