#include "harness/ads/ScenarioPaintedBanner.h"

#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADNativeAppInstallAdView.h"
#include "ads/formats/public/ZADNativeContentAdView.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"

#include <cmath>

namespace {

bool isBanner(const UIView& view) {
    return dynamic_cast<const ZADBannerView*>(&view);
}

bool isNativeAdView(const UIView& view) {
    return dynamic_cast<const ZADNativeAppInstallAdView*>(&view) ||
           dynamic_cast<const ZADNativeContentAdView*>(&view);
}

bool hasPicture(const UIWebView& page) {
    return page.pageSnapshot() != nullptr;
}

// A page over a native ad is painted once its picture, at the page's size, shows anything:
// its web view's first picture may be of the blank page it starts with (clear all over) or
// taken before the view had its size (a pixel across).
bool showsSomething(const UIWebView& page) {
    const auto snapshot = page.pageSnapshot();
    const auto image = snapshot ? snapshot->cgImage() : nullptr;
    const CGSize size = page.bounds().size;
    if (!image || size.width < 1 || size.height < 1 ||
        std::abs(snapshot->size().width - size.width) >= 1 ||
        std::abs(snapshot->size().height - size.height) >= 1) {
        return false;
    }
    for (size_t y = 0; y < image->height(); ++y) {
        for (size_t x = 0; x < image->width(); ++x) {
            if (image->pixelAt(x, y) >> 24) {
                return true;
            }
        }
    }
    return false;
}

bool keyWindowHolds(bool (*holds)(const UIView&)) {
    const auto window = UIApplication::sharedApplication()->keyWindow();
    return window && holds(*window);
}

} // namespace

bool ScenarioPaintedBanner::isOnScreen() {
    return keyWindowHolds([](const UIView& window) { return holdsPaintedBanner(window, false); });
}

bool ScenarioPaintedBanner::isOnScreenOrAbsent() {
    return isOnScreen() || !keyWindowHolds([](const UIView& window) {
               return holdsPaintedPage(window, false, isBanner,
                                       [](const UIWebView&) { return true; });
           });
}

bool ScenarioPaintedBanner::isNativePageOnScreen() {
    // An overlay takes its size from its ad view's layout, which the screen does before
    // each frame it shows: done here too, so that the page is painted at that size.
    if (const auto window = UIApplication::sharedApplication()->keyWindow()) {
        window->layoutIfNeeded();
    }
    return keyWindowHolds([](const UIView& window) {
        return holdsPaintedPage(window, false, isNativeAdView, showsSomething);
    });
}

std::shared_ptr<UIView> ScenarioPaintedBanner::topScreenView() {
    const auto window = UIApplication::sharedApplication()->keyWindow();
    const auto top =
        UIViewController::topMostPresentedBy(window ? window->rootViewController() : nullptr);
    if (!top || !top->isViewLoaded()) {
        return nullptr;
    }
    window->layoutIfNeeded();
    return top->view();
}

bool ScenarioPaintedBanner::isPageOnTopScreen() {
    const auto screen = topScreenView();
    const auto window = screen ? screen->window() : nullptr;
    if (!window) {
        return false;
    }
    return holdsPaintedPage(
        *window, false, [&screen](const UIView& view) { return &view == screen.get(); },
        showsSomething);
}

bool ScenarioPaintedBanner::holdsPaintedBanner(const UIView& view, bool inBanner) {
    return holdsPaintedPage(view, inBanner, isBanner, hasPicture);
}

bool ScenarioPaintedBanner::holdsPaintedPage(
    const UIView& view, bool inHolder, const std::function<bool(const UIView&)>& isHolder,
    const std::function<bool(const UIWebView&)>& isPainted) {
    if (view.isHidden() || !(view.alpha() > 0)) {
        return false;
    }
    if (isHolder(view)) {
        // A holder kept off the screen (a scenario's own banner loads) is none on it.
        const auto window = view.window();
        if (!window || !CGRectIntersectsRect(view.convertRectToView(view.bounds(), nullptr),
                                             window->bounds())) {
            return false;
        }
        inHolder = true;
    }
    if (inHolder) {
        if (const auto* page = dynamic_cast<const UIWebView*>(&view); page && isPainted(*page)) {
            return true;
        }
    }
    for (const auto& subview : view.subviews()) {
        if (holdsPaintedPage(*subview, inHolder, isHolder, isPainted)) {
            return true;
        }
    }
    return false;
}
