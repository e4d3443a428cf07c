// A dynamic-height search banner's load to its final height, on the real engine against our
// ad server in-process on loopback: from the banner's loadRequest through the search-ads
// page's load, its ads script and its layout, to the height the page reports and the
// banner's ad. Side by side with the anchor, what an app would do without the banner: load
// the same page URL into a web view of the platform and wait for the load to end. Between
// runs each view goes back to a blank page (untimed), so that every run loads the page
// afresh rather than moving to a fragment of the page already there. Wall-clock times,
// since the engine works in processes of its own; "vsWebView" is our time over the
// anchor's.
#include "AdBenchWindow.h"
#include "AdEngineOnServer.h"
#include "PageLoadEnd.h"
#include "SideBySide.h"
#include "ads/core/public/ZADDynamicHeightSearchRequest.h"
#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADDynamicHeightSearchBannerView.h"
#include "ads/formats/public/ZADSearchBannerView.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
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
    std::shared_ptr<UIWebView> plain;
    std::shared_ptr<PageLoadEnd> plainEnd = std::make_shared<PageLoadEnd>();
    std::shared_ptr<NSURL> pageURL;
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
        pageURL = request->ZSADynamicHeightSearchRequestURLWithAdUnitID(kUnit);
        plain = UIWebView::initWithFrame(CGRectMake(0, 300, 320, 200));
        plain->setDelegate(plainEnd);
        app.window()->addSubview(plain);
        // The first loads start each view's web process.
        if (!loadBanner() || !loadPlain()) {
            failure = "the search banner got no ads, or the page did not load";
        }
    }

    bool loadBanner() {
        arrival->arrived = arrival->received = false;
        banner->loadRequest(request);
        AdBenchWindow::turnMainContextUntil([&] { return arrival->arrived; });
        return arrival->received && arrival->height > 0;
    }
    bool loadPlain() {
        plainEnd->finished = false;
        plain->loadRequest(NSURLRequest::requestWithURL(pageURL));
        AdBenchWindow::turnMainContextUntil([&] { return plainEnd->finished; });
        return true;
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
        state, [&] { allGrown = rig->loadBanner() && allGrown; }, [&] { rig->loadPlain(); },
        [&] {
            const auto delegate = bannerWebView->delegate();
            bannerWebView->setDelegate(bannerBlank);
            SearchRig::blank(*bannerWebView, *bannerBlank);
            bannerWebView->setDelegate(delegate);
        },
        [&] { SearchRig::blank(*rig->plain, *rig->plainEnd); });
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
