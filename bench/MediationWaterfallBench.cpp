// Mediation on the real engine and run loop. The waterfall: 10, 100 or 1,000 networks whose
// adapters answer "no fill" at once but the last, which fills, mediated by a real slot's
// manager until the slot has its ad; beside it the anchor an application would write
// instead, the same adapters called one after the other, each on its own turn of the main
// loop as the engine's steps are. "overheadUsPerEntry" is the engine's own time per attempt
// beyond the anchor's (the goal: under 1 ms, and the same at every length: each attempt's
// statistics are kept and written without going over the earlier ones), "cpuUsPerEntry" the
// same in the main thread's CPU time (the wall time also holds the waits for the
// statistics' and latency recorder's own queues, which a loaded machine stretches);
// "vsPlainLoop" our time over the anchor's. The
// configuration: a 1,000-network response read into its configuration (decoding, and the
// entries built with their adapter classes found) beside the JSON library reading the same
// text into plain entries of the same fields, each with the first of its adapter names
// that is known ("vsJSONLibrary").
#include "AdEngineOnServer.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdMediationDelegate.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/uikit/UIView.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <time.h>
#include <vector>

namespace {

// This thread's CPU time in microseconds.
double threadMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// A network that answers at once: "no fill", or a banner view.
class InstantAdapter : public NSObject, public ZADMAdNetworkAdapter {
public:
    InstantAdapter(bool fills, std::weak_ptr<ZADMAdNetworkConnector> connector)
        : fills_(fills), connector_(std::move(connector)) {}
    void getBannerWithSize(ZADAdSize) override {
        auto connector = connector_.lock();
        if (!connector) {
            return;
        }
        if (fills_) {
            connector->adapterDidReceiveAdView(*this, view());
        } else {
            connector->adapterDidFailAd(*this, noFill());
        }
    }
    void getInterstitial() override {}
    void stopBeingDelegate() override { connector_.reset(); }
    bool isBannerAnimationOK(long) override { return true; }
    void
    presentInterstitialFromRootViewController(const std::shared_ptr<UIViewController>&) override {}

    static const std::shared_ptr<UIView>& view() {
        static const auto made = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
        return made;
    }
    static const std::shared_ptr<NSError>& noFill() {
        static const std::shared_ptr<NSError> error =
            ZADRequestError::errorWithCode(ZADRequestError::NoFill);
        return error;
    }

private:
    bool fills_;
    std::weak_ptr<ZADMAdNetworkConnector> connector_;
};

class InstantAdapterClass : public ZADMAdNetworkAdapter::ClassMethods {
public:
    explicit InstantAdapterClass(bool fills) : fills_(fills) {}
    std::shared_ptr<ZADMAdNetworkAdapter> initWithZADMAdNetworkConnector(
        const Class&, const std::shared_ptr<ZADMAdNetworkConnector>& connector) const override {
        return std::make_shared<InstantAdapter>(fills_, connector);
    }

private:
    bool fills_;
};

class WaterfallOwner : public ZADSlotDelegate,
                       public ZADSlotAdLoadDelegate,
                       public ZADAdMediationDelegate {
public:
    void slotFinishedLoadingAdContent(ZADSlotControl&) override { done = true; }
    void slotDidFailToLoadAdContentWithError(ZADSlotControl&,
                                             const std::shared_ptr<NSError>&) override {
        failed = done = true;
    }
    std::string connectorClassForAd(const ZADAd&) override {
        return "ZADMAdNetworkConnectorBanner";
    }

    bool done = false;
    bool failed = false;
};

std::string waterfallJSON(int count) {
    std::string networks;
    for (int i = 0; i < count; ++i) {
        networks += std::string(i ? "," : "") + R"({"id": "n)" + std::to_string(i) +
                    R"(", "allocation_id": "a)" + std::to_string(i) + R"(", "adapters": [")" +
                    (i + 1 < count ? "BenchNoFillAdapter" : "BenchFillAdapter") + R"("]})";
    }
    return R"({"ad_networks": [)" + networks + "]}";
}

struct WaterfallRig {
    AdEngineOnServer engine;
    std::shared_ptr<WaterfallOwner> owner = std::make_shared<WaterfallOwner>();
    std::shared_ptr<ZADSlot> slot;
    std::shared_ptr<ZADMAdManager> manager;
    std::shared_ptr<ZADMConfig> config;
    std::shared_ptr<ZADAdType> type = ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner);
    std::string failure;

    explicit WaterfallRig(benchmark::State& state) : engine(state), failure(engine.failure()) {
        if (!failure.empty()) {
            return;
        }
        auto& registry = ClassRegistry::shared();
        registry.registerClass(Class{"BenchNoFillAdapter",
                                     "NSObject",
                                     nullptr,
                                     {},
                                     std::make_shared<InstantAdapterClass>(false)});
        registry.registerClass(Class{"BenchFillAdapter",
                                     "NSObject",
                                     nullptr,
                                     {},
                                     std::make_shared<InstantAdapterClass>(true)});
        slot = ZADFormatSlot::initWithAdView(ZADAdView::initWithFrame(CGRectZero))->wholeSlot();
        slot->setAdUnitID("bench-waterfall");
        slot->setAdTypeAndReloadRequest(type, false);
        slot->setSlotDelegate(owner);
        slot->setAdLoadDelegate(owner);
        manager = std::dynamic_pointer_cast<ZADMAdManager>(slot->mediationManager());
        // The slot shows a mediation answer whose format mediates.
        auto ad = ZADBannerAd::init();
        ad->setResponseType(ZADAd::Mediation);
        ad->setMediationDelegate(owner);
        slot->finishedLoadingAdResponse(ad);
        if (!manager) {
            failure = "the engine made no mediation manager";
        }
    }

    // A waterfall of `count` networks from now on; false when it does not end with the last
    // network's ad.
    bool useNetworks(int count) {
        auto decoded = ZADJSONAdditions::zad_decodedJSONObject(waterfallJSON(count));
        config = ZADMConfig::initWithAppKeyConfigDictError("bench-waterfall",
                                                           decoded.value().dictionary(), nullptr);
        return config && mediate();
    }

    bool mediate() {
        owner->done = owner->failed = false;
        manager->cancel();
        manager->mediateForAdTypeConfig(type, config);
        PlainWebKitView::turnMainContextUntil(owner->done);
        return !owner->failed;
    }
};

// One for the process: the engine's web views must not end after the main loop has.
WaterfallRig& sharedRig(benchmark::State& state) {
    static auto* rig = new WaterfallRig(state);
    return *rig;
}

// The anchor: the same adapters tried in order, one main-loop turn each, until one fills.
class PlainWaterfall : public ZADMAdNetworkConnector {
public:
    explicit PlainWaterfall(int count) : count_(count) {}

    bool run() {
        done_ = false;
        next_ = 0;
        step();
        PlainWebKitView::turnMainContextUntil(done_);
        return filled_;
    }

private:
    void step() {
        dispatch_async(dispatch_get_main_queue(), [this] {
            adapter_ = std::make_shared<InstantAdapter>(next_ + 1 == count_,
                                                        weakSelf<ZADMAdNetworkConnector>());
            ++next_;
            adapter_->getBannerWithSize(kZADAdSizeBanner);
        });
    }

public:
    void adapterDidFailAd(ZADMAdNetworkAdapter&, const std::shared_ptr<NSError>&) override {
        if (next_ < count_) {
            step();
        } else {
            filled_ = false;
            done_ = true;
        }
    }
    void adapterDidReceiveAdView(ZADMAdNetworkAdapter&,
                                 const std::shared_ptr<UIView>& view) override {
        benchmark::DoNotOptimize(view.get());
        filled_ = true;
        done_ = true;
    }

private:
    const int count_;
    std::shared_ptr<InstantAdapter> adapter_;
    int next_ = 0;
    bool done_ = false;
    bool filled_ = false;
};

void BM_MediationWaterfall(benchmark::State& state) {
    auto& rig = sharedRig(state);
    if (!rig.failure.empty()) {
        state.SkipWithError(rig.failure.c_str());
        return;
    }
    const int networks = int(state.range(0));
    if (!rig.useNetworks(networks)) {
        state.SkipWithError("the waterfall did not end with the last network's ad");
        return;
    }
    auto plain = std::make_shared<PlainWaterfall>(networks);
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, anchor{};
    double oursCPU = 0, anchorCPU = 0;
    bool allFilled = true;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = threadMicroseconds();
        allFilled = rig.mediate() && allFilled;
        oursCPU += threadMicroseconds() - cpu;
        ours += Clock::now() - start;
        state.PauseTiming();
        start = Clock::now();
        cpu = threadMicroseconds();
        allFilled = plain->run() && allFilled;
        anchorCPU += threadMicroseconds() - cpu;
        anchor += Clock::now() - start;
        state.ResumeTiming();
    }
    if (!allFilled) {
        state.SkipWithError("a waterfall did not fill");
        return;
    }
    const double iterations = double(state.iterations());
    state.counters["vsPlainLoop"] = double(ours.count()) / double(anchor.count());
    state.counters["overheadUsPerEntry"] =
        std::chrono::duration<double, std::micro>(ours - anchor).count() / iterations / networks;
    state.counters["cpuUsPerEntry"] = (oursCPU - anchorCPU) / iterations / networks;
    state.SetItemsProcessed(state.iterations() * networks);
}
BENCHMARK(BM_MediationWaterfall)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1)
    ->UseRealTime();

std::string thousandNetworks() {
    std::string networks;
    for (int i = 0; i < 1000; ++i) {
        networks += std::string(i ? "," : "") + R"({"id": )" + std::to_string(i) +
                    R"(, "allocation_id": "a)" + std::to_string(i) + R"(", "data": {"pubid": "p)" +
                    std::to_string(i) +
                    R"("}, "clickurl": ["https://pings.example/c?n=@gw_adnetid@"],)"
                    R"( "adapters": ["ZADMAbsentAdapter", "BenchFillAdapter"]})";
    }
    return R"({"settings": {"refresh": 60, "ad_network_timeout_millis": 2500}, "ad_networks": [)" +
           networks + "]}";
}

// A network entry as an application would keep it without the engine.
struct PlainNetworkEntry {
    std::string id;
    std::string allocationID;
    std::map<std::string, std::string> credentials;
    std::vector<std::string> clickURLs;
    std::vector<std::string> adapterNames;
    std::string adapter;
};

struct PlainConfiguration {
    double refresh = 0;
    double networkTimeoutMillis = 0;
    std::vector<PlainNetworkEntry> networks;
};

PlainConfiguration plainConfiguration(const std::string& text,
                                      const std::set<std::string>& knownAdapters) {
    const auto json = nlohmann::json::parse(text);
    PlainConfiguration configuration;
    const auto& settings = json.at("settings");
    configuration.refresh = settings.value("refresh", 0.0);
    configuration.networkTimeoutMillis = settings.value("ad_network_timeout_millis", 0.0);
    for (const auto& network : json.at("ad_networks")) {
        PlainNetworkEntry entry;
        entry.id = network.at("id").dump();
        entry.allocationID = network.value("allocation_id", "");
        for (const auto& [key, value] : network.at("data").items()) {
            entry.credentials[key] = value.get<std::string>();
        }
        entry.clickURLs = network.value("clickurl", std::vector<std::string>{});
        entry.adapterNames = network.value("adapters", std::vector<std::string>{});
        for (const auto& name : entry.adapterNames) {
            if (knownAdapters.contains(name)) {
                entry.adapter = name;
                break;
            }
        }
        configuration.networks.push_back(std::move(entry));
    }
    return configuration;
}

void BM_MediationConfigOfAThousandNetworks(benchmark::State& state) {
    const auto& rig = sharedRig(state); // the adapters registered
    if (!rig.failure.empty()) {
        state.SkipWithError(rig.failure.c_str());
        return;
    }
    const std::string text = thousandNetworks();
    const std::set<std::string> knownAdapters = {"BenchFillAdapter", "BenchNoFillAdapter"};
    size_t entries = 0;
    size_t anchorEntries = 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, anchor{};
    for (auto _ : state) {
        auto start = Clock::now();
        auto decoded = ZADJSONAdditions::zad_decodedJSONObject(text);
        auto config = ZADMConfig::initWithAppKeyConfigDictError(
            "bench", decoded.hasError() ? nullptr : decoded.value().dictionary(), nullptr);
        entries = config ? config->adNetworkConfigs().size() : 0;
        ours += Clock::now() - start;
        state.PauseTiming();
        start = Clock::now();
        const auto plain = plainConfiguration(text, knownAdapters);
        anchorEntries = plain.networks.back().adapter.empty() ? 0 : plain.networks.size();
        anchor += Clock::now() - start;
        state.ResumeTiming();
    }
    if (entries != 1000 || anchorEntries != 1000) {
        state.SkipWithError("the configuration did not read 1,000 networks");
        return;
    }
    state.counters["vsJSONLibrary"] = double(ours.count()) / double(anchor.count());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MediationConfigOfAThousandNetworks)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace
