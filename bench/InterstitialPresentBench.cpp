// A ready interstitial's presentation to its first pixels on screen, on the real engine
// against our ad server in-process on loopback: from presentFromRootViewController through
// the ad screen going up and the ad page, loaded while off screen, painted into the window,
// to a render of the window that shows the page. Each run loads a fresh interstitial (one
// presents only once) and closes it afterwards, both untimed. Side by side with the anchor:
// a bare WebKitGTK view of the screen's pixels, in the same process and loop, that already
// holds the same creative page (loaded untimed), painting one picture of it. Wall-clock
// times, since the engine works in processes of its own; "vsWebView" is our time over the
// anchor's.
//
// Then the interstitial pool's worth, as the application meets it: from asking for an
// interstitial to the creative's pixels on screen, the interstitial taken ready from the
// pool (the server's switch on), beside the same with the switch off, where the
// interstitial loads fresh before it shows. Before each run the pool is back to its two
// loaded ads (untimed), so neither side shares the machine with a pool's load. "vsFresh"
// is the pooled time over the fresh one's.
#include "AdBenchWindow.h"
#include "AdEngineOnServer.h"
#include "PlainCurlGet.h"
#include "PlainWebKitView.h"
#include "SideBySide.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/interstitial/ZADInterstitialViewController.h"
#include "ads/formats/pool/ZADInterstitialCache.h"
#include "ads/formats/pool/ZADInterstitialCacheEntry.h"
#include "ads/formats/pool/ZADInterstitialCacheRequestKey.h"
#include "ads/formats/pool/ZADInterstitialPool.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

class ScreenWatcher : public ZADInterstitialDelegate {
public:
    void interstitialDidReceiveAd(ZADInterstitial&) override { arrived = received = true; }
    void interstitialDidFailToReceiveAdWithError(ZADInterstitial&,
                                                 const std::shared_ptr<NSError>&) override {
        arrived = true;
    }
    void interstitialDidFailToPresentScreen(ZADInterstitial&) override { gone = true; }
    void interstitialDidDismissScreen(ZADInterstitial&) override { gone = true; }
    bool arrived = false;
    bool received = false;
    bool gone = false;
};

// The card's cream on the page, below its picture; a colour no other view of the window
// has.
constexpr CGPoint kProbe = {190, 303};
constexpr uint32_t kProbeColour = 0xfffffaf0u;

bool windowShowsCreative(UIWindow& window) {
    const double scale = UIScreen::mainScreen()->scale();
    auto shot = ViewRenderer::snapshotWindow(window, scale);
    return shot && shot->cgImage()->pixelAt(static_cast<size_t>(kProbe.x * scale),
                                            static_cast<size_t>(kProbe.y * scale)) == kProbeColour;
}

// Renders the window until the render shows the creative, waiting for each new picture of
// the page between renders: a page loaded off screen may have its picture ready, or be
// painted only once it joins the window. A page laid out at another size than the screen's
// may first paint an empty frame; a few paints bound the wait.
bool renderWhenPainted(UIWindow& window, UIWebView& webView) {
    constexpr int kMostPaints = 10;
    for (int paint = 0; paint < kMostPaints; ++paint) {
        const auto before = webView.pageSnapshot();
        if (windowShowsCreative(window)) {
            return true;
        }
        AdBenchWindow::turnMainContextUntil(
            [&] { return webView.pageSnapshot() != nullptr && webView.pageSnapshot() != before; });
    }
    return windowShowsCreative(window);
}

// The engine on our server, a window with a root screen to present from, the creative's
// page for the anchor, and the screen each side has up, for the process.
struct InterstitialRig {
    AdEngineOnServer engine;
    AdBenchWindow app;
    std::shared_ptr<ScreenWatcher> watcher = std::make_shared<ScreenWatcher>();
    std::shared_ptr<ZADInterstitial> interstitial;
    std::shared_ptr<ZADInterstitialViewController> interstitialScreen;
    PlainWebKitView plain;
    std::string creative;
    std::string failure;

    explicit InterstitialRig(benchmark::State& state) : engine(state), failure(engine.failure()) {
        if (!failure.empty()) {
            return;
        }
        if (!plain.view()) {
            failure = "no display for the bare web view";
            return;
        }
        // The screen's size in pixels.
        const double scale = UIScreen::mainScreen()->scale();
        const CGSize screen = app.window()->bounds().size;
        plain.resize(static_cast<int>(screen.width * scale),
                     static_cast<int>(screen.height * scale), scale);
        creative = plainCurlGet(engine.server().baseURL() +
                                "/ads?slotname=default&format=interstitial_mb");
        // The first round starts the engine: the core page and its constants.
        if (creative.empty() || !loadInterstitial() || !presentInterstitial()) {
            failure = "the first interstitial showed nothing";
            return;
        }
        loadPlain();
        if (!presentPlain()) {
            failure = "the first interstitial or the creative's own page showed nothing";
        }
    }

    // Loads a fresh interstitial.
    bool loadInterstitial() {
        interstitial = ZADInterstitial::initWithAdUnitID("default");
        interstitial->setDelegate(watcher);
        watcher->arrived = watcher->received = false;
        interstitial->loadRequest(ZADRequest::request());
        AdBenchWindow::turnMainContextUntil([&] { return watcher->arrived; });
        return watcher->received && interstitial->isReady();
    }

    bool presentInterstitial() {
        if (!interstitial->isReady()) {
            return false;
        }
        // The interstitial lets go of its screen once it has asked it up.
        interstitialScreen = interstitial->viewController();
        auto adView = ZADSlotRendering::adView(*interstitial->slot()->adViewEvents());
        auto webView = adView ? adView->webView() : nullptr;
        watcher->gone = false;
        interstitial->presentFromRootViewController(app.root());
        return webView && !watcher->gone && renderWhenPainted(*app.window(), *webView);
    }

    // Closes the interstitial as its close button does.
    void takeDownInterstitial() {
        if (interstitialScreen && !watcher->gone) {
            interstitialScreen->closeButtonPressed();
            AdBenchWindow::turnMainContextUntil([&] { return watcher->gone; });
        }
        interstitialScreen.reset();
    }

    // Closes the interstitial and loads the anchor's page afresh.
    void loadPlain() {
        takeDownInterstitial();
        plain.loadHTML(creative.c_str(), (engine.server().baseURL() + "/ads").c_str());
    }

    // The creative's card in the bare view's picture, as the interstitial's probe finds it.
    bool presentPlain() {
        const double scale = UIScreen::mainScreen()->scale();
        return plain.snapshotPixel(static_cast<int>(kProbe.x * scale),
                                   static_cast<int>(kProbe.y * scale)) == kProbeColour;
    }

    // The server's pool switch, as its constants set it.
    static void usePool(bool on) {
        NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue(on ? "1" : "0"),
                                                                ZADInterstitialCache::kEnabledKey);
    }

    // Waits until the pool of the rig's request holds its two ads, loaded (the first call
    // makes the pool); whether they loaded.
    static bool fillPool() {
        auto cache = ZADInterstitialCache::sharedInstance();
        const auto key = ZADInterstitialCacheRequestKey(ZADRequest::request(), "default");
        if (!key) {
            return false;
        }
        if (!cache->poolForKey(*key)) {
            cache->cacheEntryForRequestAdUnitID(ZADRequest::request(), "default");
        }
        const auto pool = cache->poolForKey(*key);
        std::vector<std::shared_ptr<ZADInterstitialCacheEntry>> entries;
        AdBenchWindow::turnMainContextUntil([&] {
            entries = pool->entries();
            return entries.size() == 2 &&
                   std::all_of(entries.begin(), entries.end(),
                               [](const auto& entry) { return entry->loaded() || entry->error(); });
        });
        return std::all_of(entries.begin(), entries.end(),
                           [](const auto& entry) { return entry->loaded(); });
    }
};

// Never destroyed: the engine's web views must not end after the main loop has.
InterstitialRig* sharedRig(benchmark::State& state) {
    static auto* rig = new InterstitialRig(state);
    return rig;
}

void BM_InterstitialPresentToPixels(benchmark::State& state) {
    auto* rig = sharedRig(state);
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    bool allShown = true;
    state.counters["vsWebView"] = timeSideBySide(
        state, [&] { allShown = rig->presentInterstitial() && allShown; },
        [&] { allShown = rig->presentPlain() && allShown; },
        [&] { allShown = rig->loadInterstitial() && allShown; }, [&] { rig->loadPlain(); });
    if (!allShown) {
        state.SkipWithError("a presentation ended without the creative's pixels on screen");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InterstitialPresentToPixels)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

void BM_InterstitialFromPoolToPixels(benchmark::State& state) {
    auto* rig = sharedRig(state);
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    bool allShown = true;
    const auto showOne = [&] {
        allShown = rig->loadInterstitial() && rig->presentInterstitial() && allShown;
    };
    const auto prepare = [&](bool pooled) {
        rig->takeDownInterstitial();
        InterstitialRig::usePool(pooled);
        allShown = InterstitialRig::fillPool() && allShown;
    };
    state.counters["vsFresh"] = timeSideBySide(
        state, showOne, showOne, [&] { prepare(true); }, [&] { prepare(false); });
    rig->takeDownInterstitial();
    InterstitialRig::usePool(false);
    if (!allShown) {
        state.SkipWithError("an interstitial ended without the creative's pixels on screen");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InterstitialFromPoolToPixels)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->UseRealTime();

} // namespace
