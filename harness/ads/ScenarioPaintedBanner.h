// What "wait-for-painted-banner" and "wait-for-painted-native-page" wait for: a banner view
// on the key window, visible and within it, whose ad page has been painted at least once;
// or a native ad view on it that shows a web page painted with something (the overlay its
// ad's page filled). The engine counts a banner's impression once its ad is in place, which may
// come before the web view's first picture of the page arrives: a shot taken then shows the foot of
// the screen without the banner; a native ad's overlay is shown when its page asks, before its
// first picture too. Main thread.
#pragma once

#include <functional>
#include <memory>

class UIView;
class UIWebView;

class ScenarioPaintedBanner {
public:
    static constexpr const char* kUsage = "wait-for-painted-banner [SECONDS]";
    static constexpr const char* kAwaited = "a banner whose page has been painted";
    static constexpr const char* kIfShownUsage = "wait-for-painted-banner-if-shown [SECONDS]";
    static constexpr const char* kIfShownAwaited =
        "a banner whose page has been painted, or none on the screen";
    static constexpr const char* kNativePageUsage = "wait-for-painted-native-page [SECONDS]";
    static constexpr const char* kNativePageAwaited = "a native ad view showing a painted web page";
    static constexpr const char* kPageUsage = "wait-for-painted-page [SECONDS]";
    static constexpr const char* kPageAwaited = "the screen on top showing a painted web page";

    // Whether the key window shows such a banner.
    static bool isOnScreen();
    // The same, or that the key window shows no banner holding a page at all (its load
    // failed): a shot of a screen whose banner may not come waits for one that has.
    static bool isOnScreenOrAbsent();
    // Whether the key window shows a native ad view with a painted web page in it.
    static bool isNativePageOnScreen();
    // Whether the screen on top (what the root presents last) shows a web page painted at
    // its size with something on it: an expanded ad, a landing page in the app's browser.
    static bool isPageOnTopScreen();
    // The view of the screen on top (what the root of the key window presents last), the
    // window laid out; null while there is none or its view is not loaded.
    static std::shared_ptr<UIView> topScreenView();
    // Whether `view` is shown and holds a web view that has painted its page within a
    // banner view on the screen (`inBanner`: `view` lies in one already).
    static bool holdsPaintedBanner(const UIView& view, bool inBanner);

private:
    // The same for the holders `isHolder` names and the pages `isPainted` takes as painted.
    static bool holdsPaintedPage(const UIView& view, bool inHolder,
                                 const std::function<bool(const UIView&)>& isHolder,
                                 const std::function<bool(const UIWebView&)>& isPainted);
};
