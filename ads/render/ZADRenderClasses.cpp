#include "ads/render/ZADRenderClasses.h"

#include "ads/core/ZADSDKCorePage.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/render/ZADSDKCoreWebView.h"
#include "ads/render/ZADSlotRendering.h"
#include "platform/eventkit/EventKitClasses.h"

void registerAdsRenderClasses() {
    registerEventKitClasses();
    ZADSDKCorePage::setFactory(
        []() -> std::shared_ptr<ZADSDKCorePage> { return ZADSDKCoreWebView::init(); });
    ZADSlotAdView::setFactory(&ZADSlotRendering::makeForSlot);
}
