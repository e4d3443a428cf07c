// Where the engine presents its screens over the application from: the ad's controller
// while it is on screen (and presents nothing), otherwise the top-most screen of the key
// window, since an ad's controller may be one that is never shown. Main thread.
#pragma once

#include <memory>

class UIViewController;

namespace ZADPresentation {

// Null for a null controller; the controller itself when the key window has no screen.
std::shared_ptr<UIViewController>
zad_viewControllerToPresentFrom(const std::shared_ptr<UIViewController>& controller);

} // namespace ZADPresentation
