// The engine's small orientation rules, shared by its full-screen presenters, the slot and
// the interstitial. Interface orientations are the platform's (1 portrait, 2 upside down,
// 3 and 4 the landscapes); a mask holds the bit 1 << orientation of each it allows (6 both
// portraits, 24 both landscapes, 30 all). The mask of a text is ZADOrientationMaskFromString
// and the request code of a mask ZADOrientationCodeFromMask, beside the request facts.
#pragma once

#include <optional>
#include <string>

// The orientation's bit; 0 for a value outside the platform's orientations (1 to 4).
unsigned long ZADOrientationMaskFromInterfaceOrientation(long orientation);
// Whether the mask allows a landscape (8 or 16) and a portrait (2 or 4) orientation.
bool ZADOrientationMaskHasPortraitAndLandscape(unsigned long mask);
bool ZADOrientationMaskContainsOrientation(unsigned long mask, long orientation);
// Whether the application shares the screen with another ("split screen").
bool ZADIsSplitScreenEnabled();
// The setting "/zivido/ads/view_controller_only_supports_application_orientation": the
// engine's screens keep to the orientations the application allows (NO when missing).
bool ZADViewControllerOnlySupportsApplicationOrientation();
// "p" for 1 and 2, "l" for 3 and 4, nothing for any other value.
std::optional<std::string> ZADOrientationCodeFromInterfaceOrientation(long orientation);
