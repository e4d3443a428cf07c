#include "harness/ads/ScenarioPaintedBanner.h"

#include "ads/formats/public/ZADBannerView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"

bool ScenarioPaintedBanner::isOnScreen() {
    const auto window = UIApplication::sharedApplication()->keyWindow();
    return window && holdsPaintedBanner(*window, false);
}

bool ScenarioPaintedBanner::holdsPaintedBanner(const UIView& view, bool inBanner) {
    if (view.isHidden() || !(view.alpha() > 0)) {
        return false;
    }
    if (dynamic_cast<const ZADBannerView*>(&view)) {
        // A banner kept off the screen (a scenario's own loads) is no banner on it.
        const auto window = view.window();
        if (!window || !CGRectIntersectsRect(view.convertRectToView(view.bounds(), nullptr),
                                             window->bounds())) {
            return false;
        }
        inBanner = true;
    }
    if (inBanner) {
        if (const auto* page = dynamic_cast<const UIWebView*>(&view);
            page && page->pageSnapshot()) {
            return true;
        }
    }
    for (const auto& subview : view.subviews()) {
        if (holdsPaintedBanner(*subview, inBanner)) {
            return true;
        }
    }
    return false;
}
