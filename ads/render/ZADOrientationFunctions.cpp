/*
 * Implements the orientation rules the header declares. It turns a platform interface orientation
 * into its mask bit or its request code, tests masks for one bit or for both a portrait and a
 * landscape bit, and reads the split-screen state and the application-orientation setting. The bit
 * and the code pass through the same range check, so any value outside 1 to 4 gives an empty mask
 * or no code.
 */
#include "ads/render/ZADOrientationFunctions.h"

#include "ads/signals/ZADApplication.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIInterfaceOrientation.h"

namespace {
constexpr unsigned long kPortraitBits =
    UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown;
constexpr unsigned long kLandscapeBits =
    UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight;
constexpr const char* kOnlyApplicationOrientationKey =
    "/zivido/ads/view_controller_only_supports_application_orientation";

// True only for 1 through 4 (Portrait through LandscapeLeft as the header numbers them), both ends
// included.
bool isInterfaceOrientation(long orientation) {
    return orientation >= static_cast<long>(UIInterfaceOrientation::Portrait) &&
           orientation <= static_cast<long>(UIInterfaceOrientation::LandscapeLeft);
}
} // namespace

unsigned long ZADOrientationMaskFromInterfaceOrientation(long orientation) {
    // A shift by a page's or a caller's arbitrary number is never made.
    return isInterfaceOrientation(orientation) ? 1ul << orientation : 0;
}

bool ZADOrientationMaskHasPortraitAndLandscape(unsigned long mask) {
    // Example: 6 has both portrait bits but no landscape bit, so false; 10 (2 | 8) gives true.
    return (mask & kPortraitBits) != 0 && (mask & kLandscapeBits) != 0;
}

bool ZADOrientationMaskContainsOrientation(unsigned long mask, long orientation) {
    // An orientation outside 1 to 4 yields a 0 bit, so the test is false for any mask, even 30.
    return (mask & ZADOrientationMaskFromInterfaceOrientation(orientation)) != 0;
}

bool ZADIsSplitScreenEnabled() {
    return ZADApplication::sharedInstance()->isSplitScreenEnabled();
}

bool ZADViewControllerOnlySupportsApplicationOrientation() {
    return NSUserDefaults::standardUserDefaults()->boolForKey(kOnlyApplicationOrientationKey);
}

std::optional<std::string> ZADOrientationCodeFromInterfaceOrientation(long orientation) {
    if (!isInterfaceOrientation(orientation)) {
        return std::nullopt;
    }
    // 1 and 2 lie at or below PortraitUpsideDown and give "p"; 3 and 4 give "l".
    return orientation <= static_cast<long>(UIInterfaceOrientation::PortraitUpsideDown) ? "p" : "l";
}
