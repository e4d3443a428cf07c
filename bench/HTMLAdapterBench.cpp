// Network HTML to a delivered ad through the HTML adapter, on the real engine: from the
// adapter's banner request (the mediation entry's credentials holding the HTML) to the
// adapter's delivery of its web view, which waits for the page's pixels to show the ad (its
// checks run as the page finishes loading and as each new picture of it arrives, and every
// 0.2 s). Side by side with the anchor, a plain banner load of the same
// HTML (a ready ad in the request, no server round trip) to its page's first picture in the
// same window. Wall-clock times, since the engine works in processes of its own;
// "vsBanner" is the adapter's time over the banner's.
#include "AdBenchWindow.h"
#include "AdEngineOnServer.h"
#include "BannerArrival.h"
#include "SideBySide.h"
#include "ads/adapters/ZADMAdapterHTML.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* kCreative =
    R"(<!DOCTYPE html><html><body style="margin:0"><div style="height:50px;)"
    R"(background:#1d6fa5;color:#fff;font:bold 17px sans-serif;line-height:50px;)"
    R"(text-align:center">Lumen Frames</div></body></html>)";

// The mediation entry as the adapter reads it, and its delivery.
class BenchConnector : public ZADMAdNetworkConnector {
public:
    const std::optional<PlistValue::Dictionary>& credentials() const override {
        return credentials_;
    }
    void adapterDidFailAd(ZADMAdNetworkAdapter&, const std::shared_ptr<NSError>&) override {
        arrived = true;
    }
    void adapterDidReceiveAdView(ZADMAdNetworkAdapter&, const std::shared_ptr<UIView>&) override {
        arrived = delivered = true;
    }
    std::optional<PlistValue::Dictionary> credentials_ =
        PlistValue::Dictionary{{"adxtym_html", PlistValue(kCreative)}};
    bool arrived = false;
    bool delivered = false;
};

struct HTMLAdapterRig {
    AdEngineOnServer engine;
    AdBenchWindow app;
    std::shared_ptr<BenchConnector> connector = std::shared_ptr<BenchConnector>(new BenchConnector);
    std::shared_ptr<ZADMAdapterHTML> adapter;
    std::shared_ptr<BannerArrival> arrival = std::make_shared<BannerArrival>();
    std::shared_ptr<ZADBannerView> banner;
    std::string failure;

    explicit HTMLAdapterRig(benchmark::State& state) : engine(state), failure(engine.failure()) {
        if (!failure.empty()) {
            return;
        }
        adapter = ZADMAdapterHTML::initWithZADMAdNetworkConnector(connector);
        banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
        banner->setRootViewController(app.root());
        banner->setDelegate(arrival);
        banner->setFrame(CGRectMake(0, 0, 320, 50));
        app.window()->addSubview(banner);
        if (!deliverThroughAdapter() || !loadBanner()) {
            failure = "the first adapter delivery or banner load showed nothing";
        }
    }

    bool deliverThroughAdapter() {
        connector->arrived = connector->delivered = false;
        adapter->getBannerWithSize(kZADAdSizeBanner);
        AdBenchWindow::turnMainContextUntil([&] { return connector->arrived; });
        return connector->delivered;
    }

    bool loadBanner() {
        auto webView = banner->adView()->webView();
        const auto before = webView ? webView->pageSnapshot() : nullptr;
        arrival->arrived = arrival->received = false;
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(PlistValue::Dictionary{
            {"_ad", PlistValue(PlistValue::Dictionary{
                        {"ad_html", PlistValue(kCreative)},
                        {"ad_base_url", PlistValue("https://adx.zivido.com/")}})}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        banner->loadRequest(request);
        AdBenchWindow::turnMainContextUntil([&] { return arrival->arrived; });
        webView = banner->adView()->webView();
        if (!arrival->received || !webView) {
            return false;
        }
        // To the page's first picture, as the adapter's delivery waits for it.
        AdBenchWindow::turnMainContextUntil(
            [&] { return webView->pageSnapshot() && webView->pageSnapshot() != before; });
        return webView->pageSnapshot() != before;
    }
};

void BM_HTMLAdapterToDeliveredAd(benchmark::State& state) {
    // Never destroyed: the engine's web views must not end after the main loop has.
    static auto* rig = new HTMLAdapterRig(state);
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    bool allShown = true;
    state.counters["vsBanner"] = timeSideBySide(
        state, [&] { allShown = rig->deliverThroughAdapter() && allShown; },
        [&] { allShown = rig->loadBanner() && allShown; });
    if (!allShown) {
        state.SkipWithError("a load ended without its ad");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HTMLAdapterToDeliveredAd)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
