// MRAID on the real engine against our ad server in-process on loopback.
//
// BM_MRAIDScriptThroughInterceptor: an ad page whose "mraid.js" the interceptor answers
// (through the web process's routing, the UI process's URL protocol and its read of the
// script from the server), from the load's start to its end; side by side with the anchor,
// the same page in the same web view loading the same script from the server plainly
// by its own URL. Each run asks for a URL of its own, so neither side is served from a cache.
// "vsPlainScript" is our time over the anchor's (goal: under 1.5).
//
// BM_MRAIDTapToExpandedPixels: a tap on our expandable MRAID banner, from the creative's
// click through its "expand" message, the opener and the full-screen screen going up, to a
// render of the window that shows the expanded creative; closed again untimed. The anchor:
// the same creative in a plain full-screen web view that expands itself in the page (what an
// app without MRAID would do), from the same click to the same pixels. Wall-clock times.
#include "AdBenchWindow.h"
#include "AdEngineOnServer.h"
#include "PageLoadEnd.h"
#include "PlainCurlGet.h"
#include "SideBySide.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADAdURLStash.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// An ad page in a web view of ours, stashed as an ad's page, with an ad load under way.
struct ScriptRig {
    AdEngineOnServer engine;
    std::shared_ptr<UIWebView> view;
    std::shared_ptr<PageLoadEnd> finish = std::make_shared<PageLoadEnd>();
    std::string base;
    std::string script;
    std::shared_ptr<NSURL> pageURL;
    long run = 0;

    explicit ScriptRig(benchmark::State& state) : engine(state) {
        if (!engine.failure().empty()) {
            return;
        }
        ZADMRAIDInterceptor::initialize();
        ZADMRAIDInterceptor::resetToDefaultPaths();
        ZADMRAIDInterceptor::allow();
        ZADMRAIDInterceptor::enableCanInitWithRequest();
        base = engine.server().baseURL();
        script = *ZADMRAIDInterceptor::expandedBannerImplementationPath();
        view = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 50));
        view->setDelegate(finish);
        pageURL = NSURL::URLWithString(base + "/bench/mraid-page");
        ZADAdURLStash::addForView(pageURL, view);
    }

    // Loads the page with that script and answers whether it got an MRAID.
    bool load(const std::string& src) {
        finish->finished = false;
        view->loadHTMLStringBaseURL("<script src=\"" + src + "?run=" + std::to_string(++run) +
                                        "\"></script><p>ad</p>",
                                    pageURL);
        AdBenchWindow::turnMainContextUntil([&] { return finish->finished; });
        return true;
    }
    bool hasMRAID() {
        return view->stringByEvaluatingJavaScriptFromString("typeof mraid") == "object";
    }
};

void BM_MRAIDScriptThroughInterceptor(benchmark::State& state) {
    static auto* rig = new ScriptRig(state);
    if (!rig->engine.failure().empty()) {
        state.SkipWithError(rig->engine.failure().c_str());
        return;
    }
    if (!rig->load("mraid.js") || !rig->hasMRAID() || !rig->load(rig->script) || !rig->hasMRAID()) {
        state.SkipWithError("a page got no MRAID script");
        return;
    }
    state.counters["vsPlainScript"] = timeSideBySide(
        state, [&] { rig->load("mraid.js"); }, [&] { rig->load(rig->script); });
    if (!rig->hasMRAID()) {
        state.SkipWithError("the intercepted page got no MRAID script");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MRAIDScriptThroughInterceptor)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();

// The expanded creative's page card, cream on its blue panel, where the banner's place and
// the app's root screen show nothing alike.
constexpr CGPoint kProbe = {187, 300};
constexpr uint32_t kCardColour = 0xfffbfbf5u;

bool windowShows(UIWindow& window, bool expanded) {
    const double scale = UIScreen::mainScreen()->scale();
    auto shot = ViewRenderer::snapshotWindow(window, scale);
    const bool card =
        shot && shot->cgImage()->pixelAt(static_cast<size_t>(kProbe.x * scale),
                                         static_cast<size_t>(kProbe.y * scale)) == kCardColour;
    return card == expanded;
}

// Stands in for MRAID in the anchor's page: the creative expands itself in place.
constexpr const char* kInPageMRAID =
    "<script>window.mraid = { listeners: [], getState: function () { return 'default'; },"
    " addEventListener: function (e, f) { if (e === 'stateChange') this.listeners.push(f); },"
    " expand: function () { this.listeners.forEach(function (f) { f('expanded'); }); },"
    " close: function () { this.listeners.forEach(function (f) { f('default'); }); } };</script>";

struct ExpandRig {
    AdEngineOnServer engine;
    AdBenchWindow app;
    std::shared_ptr<ZADSlotControl> slot;
    std::shared_ptr<ZADAdView> adView;
    std::shared_ptr<UIWebView> plain;
    std::shared_ptr<PageLoadEnd> plainFinish = std::make_shared<PageLoadEnd>();
    std::string failure;

    explicit ExpandRig(benchmark::State& state) : engine(state), failure(engine.failure()) {
        if (!failure.empty()) {
            return;
        }
        ZADMRAIDInterceptor::initialize();
        ZADMRAIDInterceptor::resetToDefaultPaths();
        const std::string adPath = "/ads?slotname=mraid-expandable&format=320x50_mb";
        const std::string creative = plainCurlGet(engine.server().baseURL() + adPath);
        adView = ZADAdView::initWithFrame(CGRectZero);
        slot = ZADFormatSlot::initWithAdView(adView);
        slot->setAdTypeAndReloadRequest(ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner), false);
        adView->setFrame(CGRectMake(0, 100, 320, 50));
        adView->setViewController(app.root());
        app.root()->view()->addSubview(adView);
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(PlistValue::Dictionary{
            {"_ad", PlistValue(PlistValue::Dictionary{
                        {"ad_html", PlistValue(creative)},
                        {"ad_base_url", PlistValue(engine.server().baseURL() + adPath)}})}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        slot->loadRequest(request);
        AdBenchWindow::turnMainContextUntil([&] {
            return slot->state() == ZADSlotControl::ValidAd ||
                   slot->state() == ZADSlotControl::Failed;
        });
        // The page's "mraidLoaded" tells the slot, which makes the creative ready.
        AdBenchWindow::turnMainContextUntil([&] {
            return slot->state() != ZADSlotControl::ValidAd ||
                   adView->stringByEvaluatingJavaScriptFromString("mraid.getState()") == "default";
        });

        plain = UIWebView::initWithFrame(app.root()->view()->bounds());
        plain->setDelegate(plainFinish);
        plain->setHidden(true);
        app.root()->view()->addSubview(plain);
        std::string anchorPage = creative;
        anchorPage.replace(anchorPage.find("<script src=\"mraid.js\"></script>"),
                           std::string("<script src=\"mraid.js\"></script>").size(), kInPageMRAID);
        plain->loadHTMLStringBaseURL(anchorPage, NSURL::URLWithString(engine.server().baseURL()));
        AdBenchWindow::turnMainContextUntil([&] { return plainFinish->finished; });
        if (slot->state() != ZADSlotControl::ValidAd || !expand() || !collapse() ||
            !expandPlain() || !collapsePlain()) {
            failure = "the MRAID banner or the plain page did not expand and close";
        }
    }

    bool untilWindowShows(bool expanded) {
        AdBenchWindow::turnMainContextUntil([&] { return windowShows(*app.window(), expanded); });
        return true;
    }
    bool expand() {
        adView->stringByEvaluatingJavaScriptFromString("document.getElementById('banner').click()");
        return untilWindowShows(true);
    }
    bool collapse() {
        adView->stringByEvaluatingJavaScriptFromString("document.getElementById('done').click()");
        AdBenchWindow::turnMainContextUntil(
            [&] { return app.root()->presentedViewController() == nullptr; });
        return untilWindowShows(false);
    }
    bool expandPlain() {
        plain->setHidden(false);
        plain->stringByEvaluatingJavaScriptFromString("document.getElementById('banner').click()");
        return untilWindowShows(true);
    }
    bool collapsePlain() {
        plain->stringByEvaluatingJavaScriptFromString("document.getElementById('done').click()");
        plain->setHidden(true);
        return untilWindowShows(false);
    }
};

void BM_MRAIDTapToExpandedPixels(benchmark::State& state) {
    static auto* rig = new ExpandRig(state);
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    state.counters["vsInPageExpand"] = timeSideBySide(
        state, [&] { rig->expand(); }, [&] { rig->expandPlain(); }, [&] { rig->collapsePlain(); },
        [&] { rig->collapse(); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MRAIDTapToExpandedPixels)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

} // namespace
