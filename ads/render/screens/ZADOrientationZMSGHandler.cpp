/*
 * Handles a page's forceOrientation message: the "orientation" text becomes a mask, and the ad app
 * screen holding the ad view gets that mask, the override flag and an animation duration. The
 * screen's setAdOrientations decides what is applied.
 */
#include "ads/render/screens/ZADOrientationZMSGHandler.h"

#include "ads/base/ZADOrientationMaskFromString.h"
#include "ads/render/ZADOrientationFunctions.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/screens/ZADAdAppViewController.h"

#include <cmath>
#include <cstdlib>

const ZADZMSGHandler::ActionTable& ZADOrientationZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table{
        {"forceOrientation",
         action(&ZADOrientationZMSGHandler::adViewDidReceiveForcedOrientationAction)}};
    return table;
}

void ZADOrientationZMSGHandler::adViewDidReceiveForcedOrientationAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    // A missing key reads as an empty string, so a missing "override" counts as false.
    const auto text = [&parameters](const char* key) {
        auto found = parameters.find(key);
        return found == parameters.end() ? std::string() : found->second;
    };
    const auto mask = static_cast<unsigned>(ZADOrientationMaskFromString(text("orientation")));
    if (mask == 0 || !adView) {
        return;
    }
    auto screen = std::dynamic_pointer_cast<ZADAdAppViewController>(adView->viewController());
    if (!screen) {
        return;
    }
    const bool override = text("override") == "1";
    // Without override, a screen whose earlier wish is not both portrait and landscape keeps it; a
    // screen with no wish yet (0) takes any.
    if (!override && screen->adOrientations() != 0 &&
        !ZADOrientationMaskHasPortraitAndLandscape(screen->adOrientations())) {
        return;
    }
    // A duration the page cannot mean (not a number, negative, endless) is no animation.
    const double duration = std::strtof(text("animationDuration").c_str(), nullptr);
    screen->setAdOrientationsOverridesLockedOrientation(override);
    screen->setOrientationUpdateAnimationDuration(std::isfinite(duration) && duration > 0 ? duration
                                                                                          : 0);
    screen->setAdOrientations(mask);
}
