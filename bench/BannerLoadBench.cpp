// A banner's load to its first pixels on screen, on the real engine against our ad server
// in-process on loopback, the engine already started (its core page loaded by a first
// load): from the banner view's loadRequest through the core page's answer, the ad fetch
// and the ad page's load in the banner's web view, to the page's first picture drawn in a
// render of the window the banner sits in. Side by side with the anchor, what an app would
// do without the engine: fetch the same unit's creative with a plain GET and load it
// straight into a web view of the platform in the same window, rendered the same way.
// Wall-clock times, since the engine works in processes of its own; "vsWebView" is our
// time over the anchor's.
#include "AdBenchWindow.h"
#include "AdEngineOnServer.h"
#include "PlainCurlGet.h"
#include "SideBySide.h"
#include "ads/core/ZADAdSize.h"
#include "ads/core/ZADRequest.h"
#include "ads/formats/ZADBannerView.h"
#include "ads/formats/ZADBannerViewDelegate.h"
#include "ads/render/ZADAdView.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"

#include <benchmark/benchmark.h>

namespace {

class ArrivalCounter : public ZADBannerViewDelegate, public UIWebViewDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { arrived = received = true; }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>&) override {
        arrived = true;
    }
    void webViewDidFinishLoad(UIWebView&) override { arrived = received = true; }
    void webViewDidFailLoadWithError(UIWebView&, const std::shared_ptr<NSError>&) override {
        arrived = true;
    }
    bool arrived = false;
    bool received = false;
};

// Waits for a picture of the web view's page other than `before`, then renders the
// window; whether the render holds the page's pixels (the page's colour at `probe`).
bool renderWhenPainted(UIWindow& window, UIWebView& webView, const std::shared_ptr<UIImage>& before,
                       CGPoint probe) {
    AdBenchWindow::turnMainContextUntil(
        [&] { return webView.pageSnapshot() != nullptr && webView.pageSnapshot() != before; });
    const double scale = UIScreen::mainScreen()->scale();
    auto shot = ViewRenderer::snapshotWindow(window, scale);
    // The creative's icon tile: a light colour no other view of the window has.
    return shot && shot->cgImage()->pixelAt(static_cast<size_t>(probe.x * scale),
                                            static_cast<size_t>(probe.y * scale)) == 0xfffbfbf5u;
}

// The engine on our server, a window with one banner, and beside it the anchor's web
// view, for the process.
struct BannerRig {
    AdEngineOnServer engine;
    AdBenchWindow app;
    std::shared_ptr<ArrivalCounter> counter = std::make_shared<ArrivalCounter>();
    std::shared_ptr<ZADBannerView> banner;
    std::shared_ptr<UIWebView> plain;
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
        plain = UIWebView::initWithFrame(CGRectMake(0, 100, 320, 50));
        plain->setDelegate(std::static_pointer_cast<UIWebViewDelegate>(counter));
        app.window()->addSubview(plain);
        creativeURL = engine.server().baseURL() + "/ads?slotname=default&sz=320x50";
        // The first load starts the engine: the core page and its constants.
        if (!loadBanner() || !loadPlain()) {
            failure = "the first banner load or the creative's own load showed nothing";
        }
    }

    bool loadBanner() {
        auto webView = banner->adView()->webView();
        const auto before = webView ? webView->pageSnapshot() : nullptr;
        counter->arrived = counter->received = false;
        banner->loadRequest(ZADRequest::request());
        AdBenchWindow::turnMainContextUntil([&] { return counter->arrived; });
        webView = banner->adView()->webView();
        return counter->received && webView &&
               renderWhenPainted(*app.window(), *webView, before, CGPointMake(12, 25));
    }

    bool loadPlain() {
        const auto before = plain->pageSnapshot();
        counter->arrived = counter->received = false;
        const std::string creative = plainCurlGet(creativeURL);
        if (creative.empty()) {
            return false;
        }
        plain->loadHTMLStringBaseURL(creative, NSURL::URLWithString(creativeURL));
        AdBenchWindow::turnMainContextUntil([&] { return counter->arrived; });
        return counter->received &&
               renderWhenPainted(*app.window(), *plain, before, CGPointMake(12, 125));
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

} // namespace
