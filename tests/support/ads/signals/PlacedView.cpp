/*
 * Launches an application with an empty delegate and builds the fixed window, container and view.
 * Rebuilding replaces all three and makes the application active again.
 */
#include "tests/support/ads/signals/PlacedView.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace {
class PlacedViewApplication : public UIApplicationDelegate {};
} // namespace

void PlacedView::setUp() {
    UIApplication::sharedApplication()->launch(std::make_shared<PlacedViewApplication>());
    placeAnew();
}

void PlacedView::placeAnew() {
    // Assigning new objects leaves any views a test still holds detached from this window; the
    // small view ends up at (15, 105) in window coordinates.
    window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    container = UIView::initWithFrame(CGRectMake(10, 100, 300, 200));
    view = UIView::initWithFrame(CGRectMake(5, 5, 20, 10));
    window->addSubview(container);
    container->addSubview(view);
    // Foreground comes before active.
    UIApplication::sharedApplication()->enterForeground();
    UIApplication::sharedApplication()->becomeActive();
}
