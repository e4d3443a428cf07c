// The one route by which a rich-media (MRAID) creative hears of its own life: readiness (of
// its banner's page, or of a second page on a screen of its own), its place and visibility
// on screen, the interface orientation and the errors of what it asked for. The slot
// showing the creative answers it. Main thread.
#pragma once

#include <string>

class UIView;
class ZADSlotAdView;

class ZADMRAIDEventHandling {
public:
    virtual ~ZADMRAIDEventHandling() = default;
    // The creative's script is ready.
    virtual void MRAIDAdDidLoad() = 0;
    // The creative goes away.
    virtual void MRAIDAdDidUnload() = 0;
    virtual void updateVisibility(bool visible) = 0;
    // The creative is now shown in `view`.
    virtual void updatePositionFromView(UIView& view) = 0;
    virtual void notifyOrientationToMRAIDCreative() = 0;
    // What the creative asked for (`action`) failed, and why.
    virtual void handleErrorAction(const std::string& message, const std::string& action) = 0;
    // The creative's own page on a full-screen screen of its own (the second page of a
    // two-part expand) is told, before it hears it is ready, what an expanded creative knows:
    // its screen, the device's features, the "expanded" state, its size and place and its
    // banner's place.
    virtual void readyExpandedPage(ZADSlotAdView& page) = 0;
};
