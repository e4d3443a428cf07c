// The web view on the real engine, side by side with WebKitGTK called directly (the
// anchor) in one loop: a page load from the request to its end, and synchronous script
// round trips. The engines' processes start before the timing: only the work of each load
// or script counts. Wall-clock times, since the page works in a process of its own;
// "vsWebKit" is what our layer costs.
#include "PageLoadEnd.h"
#include "PlainWebKitView.h"
#include "SideBySide.h"
#include "platform/base/NSRunLoop.h"
#include "platform/foundation/NSURL.h"
#include "platform/webkit/UIWebView.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* kPage =
    "<title>bench</title><body style='margin:0'><h1>Page</h1><p>Some text.</p>"
    "<div style='width:100px;height:100px;background:#f00'></div></body>";
constexpr const char* kBase = "http://127.0.0.1:1/bench/";

// A web view with one page loaded, so that the engine's process runs.
struct LoadedWebView {
    LoadedWebView() {
        NSRunLoop::mainRunLoop();
        view->setDelegate(delegate);
        load();
    }
    void load() {
        delegate->finished = false;
        view->loadHTMLStringBaseURL(kPage, NSURL::URLWithString(kBase));
        PlainWebKitView::turnMainContextUntil(delegate->finished);
    }
    std::shared_ptr<UIWebView> view = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<PageLoadEnd> delegate = std::make_shared<PageLoadEnd>();
};

// WebKit's own view with the page loaded; false, with the benchmark skipped, when there
// is no display to make it on.
bool loadPlain(PlainWebKitView& plain, benchmark::State& state) {
    if (!plain.view()) {
        state.SkipWithError("no display for WebKit");
        return false;
    }
    plain.loadHTML(kPage, kBase);
    return true;
}

void BM_UIWebViewPageLoad(benchmark::State& state) {
    LoadedWebView loaded;
    PlainWebKitView plain;
    if (!loadPlain(plain, state)) {
        return;
    }
    state.counters["vsWebKit"] = timeSideBySide(
        state, [&] { loaded.load(); }, [&] { plain.loadHTML(kPage, kBase); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UIWebViewPageLoad)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_UIWebViewScriptRoundTrip(benchmark::State& state) {
    LoadedWebView loaded;
    PlainWebKitView plain;
    if (!loadPlain(plain, state)) {
        return;
    }
    state.counters["vsWebKit"] = timeSideBySide(
        state,
        [&] {
            benchmark::DoNotOptimize(loaded.view->stringByEvaluatingJavaScriptFromString("1 + 1"));
        },
        [&] { benchmark::DoNotOptimize(plain.evaluate("1 + 1")); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UIWebViewScriptRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(2)->UseRealTime();

} // namespace
