// Screen rectangles turned into the interface's coordinates: by hand on systems before 8.0,
// whose screen kept its portrait coordinates, unchanged from 8.0 on.
#include "ads/signals/ZADRectForStatusBarOrientation.h"

#include "ads/signals/ZADDevice.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

class ZADRectForStatusBarOrientationTest : public ::testing::Test {
public:
    // The device reads the system's version as this text.
    static void runOn(const char* version) {
        UIDevice::currentDevice()->setSystemVersion(version);
        ZADDevice::resetForTesting();
    }

    TaskEnvironment environment;
};

TEST_F(ZADRectForStatusBarOrientationTest, OlderSystemsTurnTheRectangleByTheOrientation) {
    // A 100x20 rectangle 10 across and 30 down a 320x480 portrait screen.
    const CGRect rect = CGRectMake(10, 30, 100, 20);
    const CGRect screen = CGRectMake(0, 0, 320, 480);
    struct Case {
        const char* name;
        long orientation;
        CGRect turned;
    };
    const Case cases[] = {
        {"unknown", 0, rect},
        {"portrait", 1, rect},
        {"upside down: mirrored both ways", 2, CGRectMake(210, 430, 100, 20)},
        {"landscape 3: the top edge becomes the left", 3, CGRectMake(30, 210, 20, 100)},
        {"landscape 4: the bottom edge becomes the left", 4, CGRectMake(430, 10, 20, 100)},
        {"not an orientation", 7, rect},
    };
    for (const char* version : {"7.1", "8.0", "10.3.3"}) {
        runOn(version);
        const bool older = std::string(version) == "7.1";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(version) + ", " + c.name);
            EXPECT_EQ(ZADRectForInterfaceOrientation(c.orientation, rect, screen),
                      older ? c.turned : rect);
        }
    }
}

TEST_F(ZADRectForStatusBarOrientationTest, TheStatusBarsOrientationAndTheMainScreenDecide) {
    runOn("7.1");
    const CGRect rect = CGRectMake(10, 30, 100, 20);
    EXPECT_EQ(ZADRectForStatusBarOrientation(rect), rect) << "upright";
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::PortraitUpsideDown);
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    EXPECT_EQ(ZADRectForStatusBarOrientation(rect),
              CGRectMake(screen.width - 110, screen.height - 50, 100, 20));
}

} // namespace
