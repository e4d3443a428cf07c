/*
 * Keeps a single main screen whose size and scale are set by configuration rather than read from a
 * device, and works out the application frame from the status bar's height.
 */
#include "platform/uikit/UIScreen.h"

#include "platform/base/ProcessResets.h"
#include "platform/uikit/UIApplication.h"

#include <algorithm>

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    static const auto screen = make<UIScreen>();
    return screen;
}

void UIScreen::resetForTesting() {
    // A default-constructed screen supplies the defaults, so they are written only in the member
    // initialisers.
    const UIScreen defaults;
    configureMainScreen(defaults.bounds_.size, defaults.scale_);
}

namespace {
const ProcessResets::Registration kUIScreenReset(ProcessResets::Stage::UIKit,
                                                 &UIScreen::resetForTesting);
} // namespace

void UIScreen::configureMainScreen(CGSize size, double scale) {
    const auto screen = mainScreen();
    screen->bounds_ = CGRectMake(0, 0, size.width, size.height);
    screen->scale_ = scale;
}

CGRect UIScreen::applicationFrame() const {
    // Example: 375 × 667 bounds with a 20-point bar give {0, 20, 375, 647}; the height never goes
    // below zero.
    const double bar = UIApplication::sharedApplication()->statusBarFrame().size.height;
    return CGRectMake(bounds_.origin.x, bounds_.origin.y + bar, bounds_.size.width,
                      std::max(0.0, bounds_.size.height - bar));
}
