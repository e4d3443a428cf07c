// The engine's orientation rules and the transparent presenter's centring, as tables.
#include "ads/base/ZADOrientationCodeFromMask.h"
#include "ads/base/ZADOrientationMaskFromString.h"
#include "ads/render/ZADOrientationFunctions.h"
#include "ads/render/overlays/ZADTransparentOverlayPresenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

namespace {

// Orientations 1 to 4 map to the bit 1 << orientation (1→2, 4→16); 1 and 2 code "p", 3 and 4 code
// "l". Orientations 0, 5, negative or large give mask 0 and no code. Mask 30 = 2|4|8|16 holds
// every valid orientation.
TEST(OrientationFunctionsTest, MasksOfOrientationsAndTexts) {
    struct Case {
        long orientation;
        unsigned long mask;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {0, 0, std::nullopt},  {1, 2, "p"},
        {2, 4, "p"},           {3, 8, "l"},
        {4, 16, "l"},          {5, 0, std::nullopt},
        {-1, 0, std::nullopt}, {1000, 0, std::nullopt}, // never a shift by an arbitrary number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(ZADOrientationMaskFromInterfaceOrientation(c.orientation), c.mask);
        EXPECT_EQ(ZADOrientationCodeFromInterfaceOrientation(c.orientation), c.code);
        EXPECT_EQ(ZADOrientationMaskContainsOrientation(30, c.orientation), c.mask != 0);
        EXPECT_FALSE(ZADOrientationMaskContainsOrientation(0, c.orientation));
    }
    // Mask 6 is 2|4, the portrait bits, so orientation 3 (bit 8) is outside it; 24 = 8|16 contains
    // orientation 4.
    EXPECT_FALSE(ZADOrientationMaskContainsOrientation(6, 3));
    EXPECT_TRUE(ZADOrientationMaskContainsOrientation(24, 4));

    // Text masks are case-sensitive.
    EXPECT_EQ(ZADOrientationMaskFromString("any"), 30u);
    // Each text mask is the union of its bits: portrait 6 = 2|4, landscape 24 = 8|16, any 30.
    EXPECT_EQ(ZADOrientationMaskFromString("portrait"), 6u);
    EXPECT_EQ(ZADOrientationMaskFromString("landscape"), 24u);
    EXPECT_EQ(ZADOrientationMaskFromString("Portrait"), 0u);
    EXPECT_EQ(ZADOrientationMaskFromString(""), 0u);
}

// A mask has both families when it holds a portrait bit (2 or 4) and a landscape bit (8 or 16),
// e.g. 10 = 2|8; such masks code "any". Masks 2 and 6 code "p" and 8 and 24 code "l", yet 4 alone
// has no code.
TEST(OrientationFunctionsTest, BothFamiliesAndTheCodesOfMasks) {
    struct Case {
        unsigned long mask;
        bool both;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {0, false, std::nullopt}, {2, false, "p"},   {4, false, std::nullopt},
        {6, false, "p"},          {8, false, "l"},   {24, false, "l"},
        {10, true, "any"},        {20, true, "any"}, {30, true, "any"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(ZADOrientationMaskHasPortraitAndLandscape(c.mask), c.both);
        EXPECT_EQ(ZADOrientationCodeFromMask(c.mask), c.code);
    }
}

// With TestHome's defaults the switch starts false; setting this key in the standard user defaults
// turns it on.
TEST(OrientationFunctionsTest, TheApplicationOrientationSwitchIsAUserDefault) {
    TaskEnvironment environment;
    TestHome home;
    EXPECT_FALSE(ZADViewControllerOnlySupportsApplicationOrientation());
    NSUserDefaults::standardUserDefaults()->setBoolForKey(
        true, "/zivido/ads/view_controller_only_supports_application_orientation");
    EXPECT_TRUE(ZADViewControllerOnlySupportsApplicationOrientation());
}

// Each axis takes frame origin + (frame size − size) / 2. In the third case x = 0 + (375 − 667) /
// 2 = −146 and y = 20 + (647 − 667) / 2 = 10, so the larger size overhangs both sides equally.
TEST(OrientationFunctionsTest, ASizeCentredInAFrameOverhangsItEvenly) {
    struct Case {
        CGSize size;
        CGRect frame;
        CGRect centred;
    };
    const Case cases[] = {
        {{100, 50}, {{0, 0}, {200, 100}}, {{50, 25}, {100, 50}}},
        {{200, 100}, {{10, 20}, {200, 100}}, {{10, 20}, {200, 100}}},
        {{667, 667}, {{0, 20}, {375, 647}}, {{-146, 10}, {667, 667}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZADTransparentOverlayPresenter::frameWithSizeCenteredInFrame(c.size, c.frame),
                  c.centred);
    }
}

} // namespace
