/*
 * Picks the controller to present from. It returns the given one when its view is loaded, in a
 * window and presenting nothing. Otherwise it takes the top-most controller presented by the key
 * window's root, falling back to the given one when there is none.
 */
#include "ads/render/screens/UIViewController+ZADPresentation.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace ZADPresentation {

std::shared_ptr<UIViewController>
zad_viewControllerToPresentFrom(const std::shared_ptr<UIViewController>& controller) {
    if (!controller) {
        return nullptr;
    }
    if (controller->isViewLoaded() && controller->view()->window() &&
        !controller->presentedViewController()) {
        return controller;
    }
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto top =
        UIViewController::topMostPresentedBy(window ? window->rootViewController() : nullptr);
    return top ? top : controller;
}

} // namespace ZADPresentation
