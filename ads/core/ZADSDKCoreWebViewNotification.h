// A one-time observer of the core page's load: told once, on the main thread, when a
// load of the page has ended (loaded or failed; the page's state says which).
#pragma once

#include <memory>

class ZADSDKCorePage;

class ZADSDKCoreWebViewNotification {
public:
    virtual ~ZADSDKCoreWebViewNotification() = default;
    virtual void
    didFinishLoadingSDKCoreInSDKCoreWebView(const std::shared_ptr<ZADSDKCorePage>& webView) = 0;
};
