#include "ads/render/ZADRenderClasses.h"

#include "ads/core/ZADSDKCorePage.h"
#include "ads/render/ZADSDKCoreWebView.h"

void registerAdsRenderClasses() {
    ZADSDKCorePage::setFactory(
        []() -> std::shared_ptr<ZADSDKCorePage> { return ZADSDKCoreWebView::init(); });
}
