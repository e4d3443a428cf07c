// Counts the core page web view's finished loads, for tests that wait for one.
#pragma once

#include "ads/core/ZADSDKCoreWebViewNotification.h"

class SDKCoreLoadCounter : public ZADSDKCoreWebViewNotification {
public:
    void didFinishLoadingSDKCoreInSDKCoreWebView(const std::shared_ptr<ZADSDKCorePage>&) override {
        ++told;
    }
    int told = 0;
};
