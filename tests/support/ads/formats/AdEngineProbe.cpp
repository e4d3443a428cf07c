/*
 * Forwards each probe to engine classes that the services' tests cannot name. Two of the probes
 * read constants of the core page and the render deadline. The others cast a screen to the
 * engine's view-controller types before asking it anything.
 */
#include "tests/support/ads/formats/AdEngineProbe.h"

#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/slot/ZADSlotRenderDeadline.h"
#include "ads/formats/interstitial/ZADInterstitialViewController.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/render/screens/ZADViewController.h"
#include "platform/uikit/UIViewController.h"

void AdEngineProbe::startCorePage() {
    // Only the side effect of getting the shared controller matters here; the returned instance is
    // dropped.
    ZADSDKCoreController::sharedInstance();
}

std::string AdEngineProbe::corePagePath() {
    return ZADSDKCoreWebView::kSDKCorePagePath;
}

std::string AdEngineProbe::corePageURL() {
    return ZADSDKCoreWebView::SDKCoreURLString();
}

double AdEngineProbe::renderDeadline() {
    return ZADSlotRenderDeadline::kInterval;
}

std::shared_ptr<NSObject>
AdEngineProbe::interstitialShownBy(const std::shared_ptr<UIViewController>& screen) {
    // A null screen, or one that is not an interstitial's, casts to null and yields null.
    auto interstitialScreen = std::dynamic_pointer_cast<ZADInterstitialViewController>(screen);
    return interstitialScreen ? interstitialScreen->placement() : nullptr;
}

bool AdEngineProbe::takeDownAdScreenOver(const std::shared_ptr<UIViewController>& root) {
    auto screen =
        std::dynamic_pointer_cast<ZADViewController>(UIViewController::topMostPresentedBy(root));
    // A top screen that is not the engine's, or that does not own itself, is left up and reported
    // as false.
    if (!screen || !screen->ownsItself()) {
        return false;
    }
    screen->relinquishScreenWithCompletion(nullptr);
    return true;
}
