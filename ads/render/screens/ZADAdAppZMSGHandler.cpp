/*
 * Applies two page messages to a full-screen ad app screen's settings through a static table of
 * named actions. Each action finds the screen by casting the ad view's view controller, and does
 * nothing if it is another kind of screen. Messages for an ad view that has no view controller yet
 * are buffered, so they take effect once the screen holds it.
 */
#include "ads/render/screens/ZADAdAppZMSGHandler.h"

#include "ads/render/adview/ZADAdView.h"
#include "ads/render/overlays/ZADTransparentOverlayPresenter.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "platform/foundation/NSLog.h"

namespace {

// Null without an ad view or when its view controller is no ZADAdAppViewController; subclasses
// such as the expanded screen count.
std::shared_ptr<ZADAdAppViewController>
adAppViewControllerOf(const std::shared_ptr<ZADAdView>& adView) {
    return adView ? std::dynamic_pointer_cast<ZADAdAppViewController>(adView->viewController())
                  : nullptr;
}

} // namespace

const ZADZMSGHandler::ActionTable& ZADAdAppZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table = {
        {"customClose", action(&ZADAdAppZMSGHandler::adViewDidReceiveCustomCloseNotification)},
        {"setInterstitialProperties",
         action(&ZADAdAppZMSGHandler::adViewDidReceiveSetInterstitialPropertiesNotification)},
    };
    return table;
}

bool ZADAdAppZMSGHandler::shouldBufferNotificationAdView(const ZADNotification&,
                                                         const std::shared_ptr<ZADAdView>& adView) {
    // Only an existing ad view without a screen is buffered; a null ad view is passed straight to
    // the action, which then returns early.
    return adView && !adView->viewController();
}

void ZADAdAppZMSGHandler::adViewDidReceiveCustomCloseNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    auto controller = adAppViewControllerOf(adView);
    if (!controller) {
        return;
    }
    const std::string* customClose = valueForKey(parameters, "custom_close");
    // A missing key or any value but "1", such as "true", turns the custom close off.
    controller->setUseCustomClose(customClose && *customClose == "1");
}

void ZADAdAppZMSGHandler::adViewDidReceiveSetInterstitialPropertiesNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    auto controller = adAppViewControllerOf(adView);
    const std::string* transparentBackground = valueForKey(parameters, "transparentBackground");
    if (!controller || !transparentBackground) {
        return;
    }
    // The presenter is chosen before the screen goes up; a page cannot swap it under a
    // shown screen.
    if (controller->isViewLoaded() && controller->view()->superview()) {
        // The message is logged only when the limiter admits it.
        if (logLimiter().admit()) {
            NSLog("ZADAdAppZMSGHandler: setInterstitialProperties ignored: the ad is already "
                  "shown");
        }
        return;
    }
    // Any other value sets no presenter: one chosen by someone else stays.
    if (*transparentBackground == "1") {
        controller->setPresenter(ZADTransparentOverlayPresenter::init());
    }
}
