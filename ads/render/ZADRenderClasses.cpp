#include "ads/render/ZADRenderClasses.h"

#include "ads/core/ZADSDKCorePage.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "platform/eventkit/EventKitClasses.h"

void registerAdsRenderClasses() {
    registerEventKitClasses();
    ZADSDKCorePage::setFactory(
        []() -> std::shared_ptr<ZADSDKCorePage> { return ZADSDKCoreWebView::init(); });
}
