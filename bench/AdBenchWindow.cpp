/*
 * Registers the ad formats' classes, sets up a 375 x 667 main screen at scale 2, and makes a key
 * window of that size with a root controller. turnMainContextUntil checks done before each
 * blocking iteration, so a condition that already holds returns at once.
 */
#include "AdBenchWindow.h"

#include "ads/formats/ZADFormatsClasses.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <glib.h>

AdBenchWindow::AdBenchWindow() {
    registerAdsFormatsClasses();
    UIScreen::configureMainScreen(CGSizeMake(375, 667), 2);
    window_ = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    root_ = UIViewController::init();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
}

void AdBenchWindow::turnMainContextUntil(const std::function<bool()>& done) {
    while (!done()) {
        g_main_context_iteration(g_main_context_default(), TRUE);
    }
}
