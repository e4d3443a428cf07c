// A native app-install ad's load to all its assets, on the real engine against our ad
// server in-process on loopback, the engine already started: from the ad loader's
// loadRequest through the core page's answer, the native answer's fetch, the native ads
// page's load and preprocessing, to the icon, both images and the badge's icon downloaded
// and decoded and the ad in the delegate's hands. Side by side with the anchor, the same
// work as an app would do it without the engine: the native answer fetched by a plain GET,
// the same native ads page loaded in a bare WebKitGTK view to the end of its load, and the
// same pictures fetched by plain GETs, one after another. Wall-clock times, since the
// engine works in processes of its own; "vsPlainLoad" is our time over the anchor's.
#include "AdBenchWindow.h"
#include "AdEngineOnServer.h"
#include "PlainCurlGet.h"
#include "PlainWebKitView.h"
#include "SideBySide.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/native/ZADNativeAdAttribution.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADNativeAd.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeAppInstallAdLoaderDelegate.h"
#include "platform/foundation/NSURL.h"

#include <benchmark/benchmark.h>

namespace {

class NativeArrival : public ZADNativeAppInstallAdLoaderDelegate {
public:
    void adLoaderDidFailToReceiveAdWithError(ZADAdLoader&,
                                             const std::shared_ptr<NSError>&) override {
        arrived = true;
    }
    void adLoaderDidReceiveNativeAppInstallAd(
        ZADAdLoader&, const std::shared_ptr<ZADNativeAppInstallAd>& nativeAd) override {
        arrived = true;
        ad = nativeAd;
    }
    bool arrived = false;
    std::shared_ptr<ZADNativeAppInstallAd> ad;
};

// The engine on our server and one loader of the "native" unit's app-install ad, asking
// for every image, for the process.
struct NativeRig {
    AdEngineOnServer engine;
    AdBenchWindow app;
    std::shared_ptr<NativeArrival> arrival = std::make_shared<NativeArrival>();
    std::shared_ptr<ZADAdLoader> loader;
    PlainWebKitView plain;
    std::string answerURL;
    std::string pageURL;
    std::vector<std::string> pictureURLs;
    std::string failure;

    explicit NativeRig(benchmark::State& state) : engine(state), failure(engine.failure()) {
        if (!failure.empty()) {
            return;
        }
        auto options = ZADNativeAdImageAdLoaderOptions::init();
        options->setShouldRequestMultipleImages(true);
        loader = ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions("native", app.root(),
                                                                               {"2"}, {options});
        loader->setDelegate(arrival);
        // The first load starts the engine: the core page and its constants.
        if (!loadNative()) {
            failure = "the first native load brought no ad with all its pictures";
            return;
        }
        const auto& ad = *arrival->ad;
        pictureURLs.push_back(ad.icon()->imageURL()->absoluteString());
        for (const auto& image : ad.images()) {
            pictureURLs.push_back(image->imageURL()->absoluteString());
        }
        for (const auto& icon : ad.attribution()->icons()) {
            pictureURLs.push_back(icon->imageURL()->absoluteString());
        }
        if (!plain.view()) {
            failure = "no display for the bare web view";
            return;
        }
        answerURL = engine.server().baseURL() + "/ads?slotname=native";
        pageURL = engine.server().baseURL() + ZADNativeAd::kSupportPagePath;
        if (!loadPlain()) {
            failure = "the plain load found no native answer or lost a picture";
        }
    }

    bool loadNative() {
        arrival->arrived = false;
        arrival->ad.reset();
        loader->loadRequest(ZADRequest::request());
        AdBenchWindow::turnMainContextUntil([&] { return arrival->arrived; });
        const auto& ad = arrival->ad;
        return ad && ad->icon()->image() && ad->images().size() == 2 &&
               ad->attribution()->icons().size() == 1;
    }

    bool loadPlain() {
        bool all = plainCurlGet(answerURL).find("\"ads\"") != std::string::npos;
        plain.loadURI(pageURL);
        for (const auto& url : pictureURLs) {
            all = !plainCurlGet(url).empty() && all;
        }
        return all;
    }
};

void BM_NativeAdToAllAssets(benchmark::State& state) {
    // Never destroyed: the engine's web views must not end after the main loop has.
    static auto* rig = new NativeRig(state);
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    bool allLoaded = true;
    state.counters["vsPlainLoad"] = timeSideBySide(
        state, [&] { allLoaded = rig->loadNative() && allLoaded; },
        [&] { allLoaded = rig->loadPlain() && allLoaded; });
    if (!allLoaded) {
        state.SkipWithError("a load ended without every picture");
    }
    state.counters["pictures"] = static_cast<double>(rig->pictureURLs.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeAdToAllAssets)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
