// The one route by which a rich-media (MRAID) creative hears of its own life: readiness,
// its place and visibility on screen, the interface orientation and the errors of what it
// asked for. The slot showing the creative answers it. Main thread.
#pragma once

#include <string>

class UIView;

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
};
