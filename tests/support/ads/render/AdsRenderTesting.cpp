/*
 * Sets up the web view and the loading core, registers the render classes, then installs
 * ZADSDKCoreWebView::init as the core controller's page maker.
 */
#include "tests/support/ads/render/AdsRenderTesting.h"

#include "ads/core/ZADSDKCoreController.h"
#include "ads/render/ZADRenderClasses.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "tests/support/ads/core/AdsCoreTesting.h"
#include "tests/support/webkit/WebKitTesting.h"

void setUpAdsRenderTesting() {
    setUpWebKitTesting();
    setUpAdsCoreTesting();
    registerAdsRenderClasses();
    ZADSDKCoreController::installCorePageMaker(&ZADSDKCoreWebView::init);
}
