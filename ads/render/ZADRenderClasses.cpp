#include "ads/render/ZADRenderClasses.h"

#include "ads/core/ZADSDKCorePage.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotSwipeToViewController.h"
#include "ads/core/ZADSlotWebViewDelegate.h"
#include "ads/render/ZADSDKCoreWebView.h"
#include "ads/render/ZADSlotRendering.h"
#include "platform/eventkit/EventKitClasses.h"
#include "ads/render/ZADSwipeToViewControllerPresenter.h"

void registerAdsRenderClasses() {
    registerEventKitClasses();
    ZADSDKCorePage::setFactory(
        []() -> std::shared_ptr<ZADSDKCorePage> { return ZADSDKCoreWebView::init(); });
    ZADSlotAdView::setFactory(&ZADSlotRendering::makeForSlot);
    ZADSlotWebViewDelegate::setAdNetworkJavaScriptFactory(
        &ZADSlotRendering::makeAdNetworkJavaScriptDelegate);
    ZADSlotSwipeToViewController::setFactory(
        [](const std::shared_ptr<ZADSlot>& slot) -> std::shared_ptr<ZADSlotSwipeToViewController> {
            return ZADSwipeToViewControllerPresenter::initWithSlot(slot);
        });
}
