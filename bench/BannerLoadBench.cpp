// A banner's load to its first pixels on screen, on the real engine against our ad server
// in-process on loopback, the engine already started (its core page loaded by a first
// load): from the banner view's loadRequest through the core page's answer, the ad fetch
// and the ad page's load in the banner's web view, to the page's first picture drawn in a
// render of the window the banner sits in. Side by side with the anchor, what an app would
// do without the engine or our web view: a bare WebKitGTK view of the banner's pixels, in
// the same process and loop, fetching and loading the same unit's creative by its URL and,
// once the load has finished, painting one picture of it. Wall-clock times, since the
// engine works in processes of its own; "vsWebView" is our time over the anchor's.
//
// Beside it, a native express view's load to its first pixels against a banner's of the
// same size in the same loop: what the shell and the server's native express page cost
// over an ordinary banner ("vsBanner").
#include "AdBenchWindow.h"
#include "AdEngineOnServer.h"
#include "PlainWebKitView.h"
#include "SideBySide.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADNativeExpressAdView.h"
#include "ads/formats/public/ZADNativeExpressAdViewDelegate.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

namespace {

class ArrivalCounter : public ZADBannerViewDelegate, public ZADNativeExpressAdViewDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { arrived = received = true; }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>&) override {
        arrived = true;
    }
    void nativeExpressAdViewDidReceiveAd(ZADNativeExpressAdView&) override {
        arrived = received = true;
    }
    void nativeExpressAdViewDidFailToReceiveAdWithError(ZADNativeExpressAdView&,
                                                        const std::shared_ptr<NSError>&) override {
        arrived = true;
    }
    bool arrived = false;
    bool received = false;
};

// The banner creative's icon tile: a light colour no other view of the window has.
constexpr uint32_t kBannerIconColour = 0xfffbfbf5u;
// The native express page's "Ad" badge.
constexpr uint32_t kNativeExpressBadgeColour = 0xfff2c14eu;

// Waits for a picture of the web view's page other than `before`, then renders the
// window; whether the render holds the page's pixels (`colour` at `probe`).
bool renderWhenPainted(UIWindow& window, UIWebView& webView, const std::shared_ptr<UIImage>& before,
                       CGPoint probe, uint32_t colour = kBannerIconColour) {
    AdBenchWindow::turnMainContextUntil(
        [&] { return webView.pageSnapshot() != nullptr && webView.pageSnapshot() != before; });
    const double scale = UIScreen::mainScreen()->scale();
    auto shot = ViewRenderer::snapshotWindow(window, scale);
    return shot && shot->cgImage()->pixelAt(static_cast<size_t>(probe.x * scale),
                                            static_cast<size_t>(probe.y * scale)) == colour;
}

// One load through `banner` (started by `load`) to its arrival and its page's first
// pixels in the window.
bool loadToPixels(UIWindow& window, ArrivalCounter& counter, const ZADBannerView& banner,
                  const std::function<void()>& load, CGPoint probe,
                  uint32_t colour = kBannerIconColour) {
    auto webView = banner.adView()->webView();
    const auto before = webView ? webView->pageSnapshot() : nullptr;
    counter.arrived = counter.received = false;
    load();
    AdBenchWindow::turnMainContextUntil([&] { return counter.arrived; });
    webView = banner.adView()->webView();
    return counter.received && webView &&
           renderWhenPainted(window, *webView, before, probe, colour);
}

// The engine on our server, a window with one banner, and beside it the anchor's bare
// view, for the process.
struct BannerRig {
    AdEngineOnServer engine;
    AdBenchWindow app;
    std::shared_ptr<ArrivalCounter> counter = std::make_shared<ArrivalCounter>();
    std::shared_ptr<ZADBannerView> banner;
    PlainWebKitView plain;
    // The address of the unit's creative on the server.
    std::string creativeURL;
    std::string failure;

    explicit BannerRig(benchmark::State& state) : engine(state), failure(engine.failure()) {
        if (!failure.empty()) {
            return;
        }
        banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
        banner->setAdUnitID("default");
        banner->setRootViewController(app.root());
        banner->setDelegate(counter);
        banner->setFrame(CGRectMake(0, 0, 320, 50));
        app.window()->addSubview(banner);
        if (!plain.view()) {
            failure = "no display for the bare web view";
            return;
        }
        // The banner's size in pixels on the bench's screen.
        const double scale = UIScreen::mainScreen()->scale();
        plain.resize(static_cast<int>(320 * scale), static_cast<int>(50 * scale), scale);
        creativeURL = engine.server().baseURL() + "/ads?slotname=default&sz=320x50";
        // The first load starts the engine: the core page and its constants.
        if (!loadBanner() || !loadPlain()) {
            failure = "the first banner load or the creative's own load showed nothing";
        }
    }

    bool loadBanner() {
        return loadToPixels(
            *app.window(), *counter, *banner, [&] { banner->loadRequest(ZADRequest::request()); },
            CGPointMake(12, 25));
    }

    // The creative's icon tile in the bare view's picture, as the banner's probe finds it.
    bool loadPlain() {
        plain.loadURI(creativeURL);
        const double scale = UIScreen::mainScreen()->scale();
        return plain.snapshotPixel(static_cast<int>(12 * scale), static_cast<int>(25 * scale)) ==
               kBannerIconColour;
    }
};

void BM_BannerLoadToPixels(benchmark::State& state) {
    // Never destroyed: the engine's web views must not end after the main loop has.
    static auto* rig = new BannerRig(state);
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    bool allShown = true;
    state.counters["vsWebView"] = timeSideBySide(
        state, [&] { allShown = rig->loadBanner() && allShown; },
        [&] { allShown = rig->loadPlain() && allShown; });
    if (!allShown) {
        state.SkipWithError("a load ended without the creative's pixels on screen");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BannerLoadToPixels)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// A native express view and a banner of the settings row's size (320 x 80), one above the
// other in one window, on the same engine and server.
struct NativeExpressRig {
    AdEngineOnServer engine;
    AdBenchWindow app;
    std::shared_ptr<ArrivalCounter> counter = std::make_shared<ArrivalCounter>();
    std::shared_ptr<ZADNativeExpressAdView> nativeExpress;
    std::shared_ptr<ZADBannerView> banner;
    std::string failure;

    explicit NativeExpressRig(benchmark::State& state) : engine(state), failure(engine.failure()) {
        if (!failure.empty()) {
            return;
        }
        const ZADAdSize size = ZADAdSizeMakeFromSize(CGSizeMake(320, 80));
        nativeExpress = ZADNativeExpressAdView::initWithAdSize(size);
        nativeExpress->setAdUnitID("default");
        nativeExpress->setRootViewController(app.root());
        nativeExpress->setDelegate(
            std::static_pointer_cast<ZADNativeExpressAdViewDelegate>(counter));
        app.window()->addSubview(nativeExpress);
        banner = ZADBannerView::initWithAdSizeOrigin(size, CGPointMake(0, 100));
        banner->setAdUnitID("default");
        banner->setRootViewController(app.root());
        banner->setDelegate(counter);
        app.window()->addSubview(banner);
        // The first load starts the engine: the core page and its constants.
        if (!loadNativeExpress() || !loadBanner()) {
            failure = "the first native express or banner load showed nothing";
        }
    }

    bool loadNativeExpress() {
        return loadToPixels(
            *app.window(), *counter, *nativeExpress->bannerView(),
            [&] { nativeExpress->loadRequest(ZADRequest::request()); }, CGPointMake(2, 7),
            kNativeExpressBadgeColour);
    }

    bool loadBanner() {
        return loadToPixels(
            *app.window(), *counter, *banner, [&] { banner->loadRequest(ZADRequest::request()); },
            CGPointMake(12, 125));
    }
};

void BM_NativeExpressLoadToPixels(benchmark::State& state) {
    // Never destroyed: the engine's web views must not end after the main loop has.
    static auto* rig = new NativeExpressRig(state);
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    bool allShown = true;
    state.counters["vsBanner"] = timeSideBySide(
        state, [&] { allShown = rig->loadNativeExpress() && allShown; },
        [&] { allShown = rig->loadBanner() && allShown; });
    if (!allShown) {
        state.SkipWithError("a load ended without the creative's pixels on screen");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeExpressLoadToPixels)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
