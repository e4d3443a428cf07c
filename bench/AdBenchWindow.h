// The application's side of an ad benchmark: the ad formats' classes known, a phone-sized
// main screen and a key window on it with a root screen to place ads in or present from.
#pragma once

#include <functional>
#include <memory>

class UIViewController;
class UIWindow;

class AdBenchWindow {
public:
    AdBenchWindow();

    const std::shared_ptr<UIWindow>& window() const { return window_; }
    const std::shared_ptr<UIViewController>& root() const { return root_; }

    // Turns the main loop until `done`, blocking while nothing is due.
    static void turnMainContextUntil(const std::function<bool()>& done);

private:
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIViewController> root_;
};
