// A dynamic-height search banner's load to its final height, on the real engine against our
// ad server in-process on loopback: from the banner's loadRequest through the search-ads
// page's load, its ads script and its layout, to the height the page reports and the
// banner's ad. Side by side with the anchor, what an app would do without the banner or our
// web view: load the same page URL into a bare WebKitGTK view, in the same process and
// loop, and wait for the load to end. Between runs each view goes back to a blank page
// (untimed), so that every run loads the page afresh rather than moving to a fragment of
// the page already there. Wall-clock times, since the engine works in processes of its
// own; "vsWebView" is our time over the anchor's.
#include "AdBenchWindow.h"
#include "AdEngineOnServer.h"
#include "PageLoadEnd.h"
#include "PlainWebKitView.h"
#include "SideBySide.h"
#include "ads/core/public/ZADDynamicHeightSearchRequest.h"
#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADDynamicHeightSearchBannerView.h"
#include "ads/formats/public/ZADSearchBannerView.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* kUnit = "search-demo";

class SearchArrival : public ZADBannerViewDelegate, public ZADAdSizeDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { arrived = received = true; }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>&) override {
        arrived = true;
    }
    void adViewWillChangeAdSizeTo(ZADBannerView&, ZADAdSize size) override {
        height = size.size.height;
    }
    bool arrived = false;
    bool received = false;
    double height = 0;
};

struct SearchRig {
    AdEngineOnServer engine;
    AdBenchWindow app;
    std::shared_ptr<SearchArrival> arrival = std::make_shared<SearchArrival>();
    std::shared_ptr<ZADSearchBannerView> banner;
    std::shared_ptr<ZADDynamicHeightSearchRequest> request;
    PlainWebKitView plain;
    std::string pageURL;
    std::string failure;

    explicit SearchRig(benchmark::State& state) : engine(state), failure(engine.failure()) {
        if (!failure.empty()) {
            return;
        }
        banner = ZADSearchBannerView::initWithAdSize(kZADAdSizeFluid);
        banner->setFrame(CGRectMake(0, 0, 320, 1));
        banner->setAdUnitID(kUnit);
        banner->setDelegate(arrival);
        banner->setAdSizeDelegate(arrival);
        app.window()->addSubview(banner);
        request = ZADDynamicHeightSearchRequest::request();
        request->setQuery("photo frames");
        const auto url = request->ZSADynamicHeightSearchRequestURLWithAdUnitID(kUnit);
        if (!url || !plain.view()) {
            failure = "no search page URL, or no display for the bare web view";
            return;
        }
        pageURL = url->absoluteString();
        // A page of 320 x 200 points at the screen's scale.
        const double scale = UIScreen::mainScreen()->scale();
        plain.resize(static_cast<int>(320 * scale), static_cast<int>(200 * scale), scale);
        // The first loads start each view's web process.
        if (!loadBanner()) {
            failure = "the search banner got no ads";
            return;
        }
        plain.loadURI(pageURL);
    }

    bool loadBanner() {
        arrival->arrived = arrival->received = false;
        banner->loadRequest(request);
        AdBenchWindow::turnMainContextUntil([&] { return arrival->arrived; });
        return arrival->received && arrival->height > 0;
    }
    static void blank(UIWebView& webView, PageLoadEnd& end) {
        end.finished = false;
        webView.loadHTMLStringBaseURL("", nullptr);
        AdBenchWindow::turnMainContextUntil([&] { return end.finished; });
    }
};

void BM_SearchBannerLoadToFinalHeight(benchmark::State& state) {
    // Never destroyed: the engine's web views must not end after the main loop has.
    static auto* rig = new SearchRig(state);
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    // The banner's own web view, blanked through a delegate of the bench's while it waits.
    const auto& bannerWebView = rig->banner->dynamicHeightAdView()->adWebView();
    const auto bannerBlank = std::make_shared<PageLoadEnd>();
    bool allGrown = true;
    state.counters["vsWebView"] = timeSideBySide(
        state, [&] { allGrown = rig->loadBanner() && allGrown; },
        [&] { rig->plain.loadURI(rig->pageURL); },
        [&] {
            const auto delegate = bannerWebView->delegate();
            bannerWebView->setDelegate(bannerBlank);
            SearchRig::blank(*bannerWebView, *bannerBlank);
            bannerWebView->setDelegate(delegate);
        },
        [&] { rig->plain.loadHTML("", nullptr); });
    if (!allGrown) {
        state.SkipWithError("a search banner load ended without its ads");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchBannerLoadToFinalHeight)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();

} // namespace
