// What the tests of the engine's users (the services) may know of the engine's insides:
// the core page it loads and starts, how long a slot waits for its ad to render, whose
// screen an interstitial's is, and how an ad's screen left up is taken down. Those tests
// name only the engine's public headers; this, kept with the engine's own test set-up, is
// their one window inside.
#pragma once

#include <memory>
#include <string>

class NSObject;
class UIViewController;

class AdEngineProbe {
public:
    // Starts the hidden core page (a web view of the current web-view engine), as the first
    // ad's load would.
    static void startCorePage();
    // The path and the whole URL the core page loads from the ad server.
    static std::string corePagePath();
    static std::string corePageURL();
    // Seconds an ad may take to render before its load fails as timed out.
    static double renderDeadline();
    // The ad object an interstitial's screen shows, or null when `screen` is none.
    static std::shared_ptr<NSObject>
    interstitialShownBy(const std::shared_ptr<UIViewController>& screen);
    // Takes down the ad's full-screen screen at the top of what `root` presents, as the
    // application would, when one is up and holds itself; whether one was.
    static bool takeDownAdScreenOver(const std::shared_ptr<UIViewController>& root);
};
