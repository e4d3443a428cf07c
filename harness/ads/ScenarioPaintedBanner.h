// What "wait-for-painted-banner" waits for: a banner view on the key window, visible and
// within it, whose ad page has been painted at least once. The engine counts a banner's
// impression once its ad is in place, which may come before the web view's first picture
// of the page arrives: a shot taken then shows the foot of the screen without the banner.
// Main thread.
#pragma once

class UIView;

class ScenarioPaintedBanner {
public:
    static constexpr const char* kUsage = "wait-for-painted-banner [SECONDS]";
    static constexpr const char* kAwaited = "a banner whose page has been painted";

    // Whether the key window shows such a banner.
    static bool isOnScreen();
    // Whether `view` is shown and holds a web view that has painted its page within a
    // banner view on the screen (`inBanner`: `view` lies in one already).
    static bool holdsPaintedBanner(const UIView& view, bool inBanner);
};
