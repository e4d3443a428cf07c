// One active-view sample of a screen holding 1, 10 and 100 ad views, on the main thread:
// each ad's monitor measures what of its view is seen and its owner builds the state and
// the page call from it, as a slot does after every sample. Beside it, the same work as a
// user would write it: where each ad is seen (its bounds in the window, cut by every
// clipping or hidden ancestor's and by the window's) and that state written as the page's
// call by a common JSON library (counter "vsPlainSample": our time over its time).
#include "AdBenchWindow.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/signals/ZADActiveViewMonitor.h"
#include "ads/signals/ZADActiveViewMonitorDelegate.h"
#include "bench/SideBySide.h"
#include "platform/base/NSRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

class ActiveApplication : public UIApplicationDelegate {};

// What a slot does with each sample: the state, written as the page's call.
class StateWriter : public ZADActiveViewMonitorDelegate {
public:
    void activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) override {
        benchmark::DoNotOptimize(ZADSlotActiveView::activeViewJSCommandWithParams(
            monitor.activeViewStateWithUnloadedFlag(false)));
    }
    std::optional<uint64_t> identifierForActiveViewMonitor(ZADActiveViewMonitor&) override {
        return 7;
    }
};

// A feed in a scroll view: each ad a banner in a cell of its own among the content, the
// first few on screen and the rest below it.
std::vector<std::shared_ptr<UIView>> placeAds(UIView& screen, int count) {
    auto feed = UIScrollView::initWithFrame(screen.bounds());
    screen.addSubview(feed);
    std::vector<std::shared_ptr<UIView>> ads;
    for (int i = 0; i < count; ++i) {
        auto cell = UIView::initWithFrame(CGRectMake(0, 10 + i * 130.0, 375, 120));
        cell->setClipsToBounds(true);
        auto banner = UIView::initWithFrame(CGRectMake(27, 35, 320, 50));
        cell->addSubview(banner);
        feed->addSubview(cell);
        ads.push_back(banner);
    }
    feed->setContentSize(CGSizeMake(375, 10 + count * 130.0));
    return ads;
}

nlohmann::json box(const CGRect& rect) {
    return {{"top", CGRectGetMinY(rect)},
            {"bottom", CGRectGetMaxY(rect)},
            {"left", CGRectGetMinX(rect)},
            {"right", CGRectGetMaxX(rect)}};
}

// One ad's sample the plain way: the visible part of its bounds and the page's call.
std::string plainSample(const UIView& ad, const UIWindow& window) {
    const CGRect adBox = ad.convertRectToView(ad.bounds(), nullptr);
    CGRect visible = ad.isHidden() || ad.alpha() <= 0 ? CGRectZero : adBox;
    for (auto ancestor = ad.superview(); ancestor && !CGRectIsEmpty(visible);
         ancestor = ancestor->superview()) {
        if (ancestor->isHidden() || ancestor->alpha() <= 0) {
            visible = CGRectZero;
        } else if (ancestor->clipsToBounds()) {
            visible = CGRectIntersection(visible,
                                         ancestor->convertRectToView(ancestor->bounds(), nullptr));
        }
    }
    visible = CGRectIntersection(visible, window.bounds());
    const nlohmann::json unit = {
        {"adBox", box(adBox)},
        {"globalVisibleBox", box(visible)},
        {"viewBox", box(window.bounds())},
        {"isVisible", CGRectIsEmpty(visible) ? "0" : "1"},
        {"adFormat", "banner_mb"},
        {"hashCode", 7},
        {"timestamp", std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count()}};
    return "updateActiveView(" + nlohmann::json{{"units", {unit}}}.dump() + ")";
}

void BM_ActiveViewSample(benchmark::State& state) {
    static AdBenchWindow bench;
    static const bool launched = [] {
        UIApplication::sharedApplication()->launch(std::make_shared<ActiveApplication>());
        return true;
    }();
    benchmark::DoNotOptimize(launched);
    auto screen = UIViewController::init();
    bench.window()->setRootViewController(screen);
    const auto ads = placeAds(*screen->view(), static_cast<int>(state.range(0)));
    auto writer = std::make_shared<StateWriter>();
    std::vector<std::shared_ptr<ZADActiveViewMonitor>> monitors;
    for (const auto& ad : ads) {
        monitors.push_back(ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
            ad, "banner_mb", {}, [] { return 0.4; }));
        monitors.back()->setDelegate(writer);
    }
    const UIWindow& window = *bench.window();
    state.counters["vsPlainSample"] = timeSideBySide(
        state,
        [&] {
            for (const auto& monitor : monitors) {
                monitor->updateViewBounds();
            }
        },
        [&] {
            for (const auto& ad : ads) {
                benchmark::DoNotOptimize(plainSample(*ad, window));
            }
        });
    monitors.clear();
    NSRunLoop::mainRunLoop().runUntilIdle();
    bench.window()->setRootViewController(bench.root());
}
BENCHMARK(BM_ActiveViewSample)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
