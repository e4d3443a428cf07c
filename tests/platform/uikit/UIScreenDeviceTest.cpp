/*
 * Checks that the main screen and the current device are single shared objects with fixed
 * defaults, and that their test hooks change what later calls return. Each test puts the changed
 * values back at its end, since the objects are shared by every test in the process.
 */
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(UIScreen, DefaultsAndReconfiguration) {
    const auto screen = UIScreen::mainScreen();
    EXPECT_EQ(screen, UIScreen::mainScreen());
    EXPECT_EQ(screen->bounds(), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(screen->scale(), 2.0);

    UIScreen::configureMainScreen({768, 1024}, 1.0);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 768, 1024));
    EXPECT_EQ(UIScreen::mainScreen()->scale(), 1.0);
    // Restores the defaults that other tests rely on.
    UIScreen::configureMainScreen({375, 667}, 2.0);
}

TEST(UIScreen, TheApplicationFrameLiesUnderTheStatusBar) {
    UIScreen::configureMainScreen(CGSizeMake(320, 480), 2);
    EXPECT_EQ(UIScreen::mainScreen()->applicationFrame(), CGRectMake(0, 20, 320, 460));
    UIScreen::resetForTesting();
}

TEST(UIDevice, DefaultsAndTestOverrides) {
    const auto device = UIDevice::currentDevice();
    EXPECT_EQ(device, UIDevice::currentDevice());
    EXPECT_EQ(device->systemVersion(), "10.3.3");
    EXPECT_EQ(device->model(), "iPhone");
    EXPECT_EQ(UI_USER_INTERFACE_IDIOM(), UIUserInterfaceIdiom::Phone);

    device->setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);
    device->setSystemVersion("9.0");
    EXPECT_EQ(UI_USER_INTERFACE_IDIOM(), UIUserInterfaceIdiom::Pad);
    EXPECT_EQ(UIDevice::currentDevice()->systemVersion(), "9.0");
    device->setUserInterfaceIdiom(UIUserInterfaceIdiom::Phone);
    device->setSystemVersion("10.3.3");
}

} // namespace
