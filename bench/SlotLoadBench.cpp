// A whole slot load on the real engine, against our ad server in-process on loopback with
// its core page already loaded: from loadRequest through the core page's ad URL answer, the
// fetch of that URL and the response's classification, to the classified ad record
// reaching the slot's response delegate on the main thread (which takes it, so no ad page
// is rendered). Side by side with the anchor: a plain libcurl GET of the same ad URL, as
// the fetch benchmark does it. Wall-clock times, since the core page works in a process
// of its own; "vsCurl" is our time over the anchor's.
#include "AdEngineOnServer.h"
#include "PlainCurlGet.h"
#include "PlainWebKitView.h"
#include "SideBySide.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/NSURL.h"

#include <benchmark/benchmark.h>

namespace {

// Owns the slot's answers: takes each classified ad and notes the ad URL it came from.
class TakingOwner : public ZADSlotDelegate,
                    public ZADSlotAdLoadDelegate,
                    public ZADSlotAdResponseDelegate {
public:
    bool slotShouldProcessAdResponseError(ZADSlotControl&, const std::shared_ptr<ZADAd>& ad,
                                          std::shared_ptr<NSError>&) override {
        classified = ad->responseType() == ZADAd::HTML && !ad->adHTML().empty();
        if (ad->adURL()) {
            adURL = ad->adURL()->absoluteString();
        }
        done = true;
        return false;
    }
    void slotFinishedLoadingAdContent(ZADSlotControl&) override {}
    void slotDidFailToLoadAdContentWithError(ZADSlotControl&,
                                             const std::shared_ptr<NSError>&) override {
        classified = false;
        done = true;
    }

    bool done = false;
    bool classified = false;
    std::string adURL;
};

// The server, the engine and one banner slot, for the process: the engine's core page is
// the process's and keeps the server it was loaded from, so every run of the benchmark
// talks to that one.
struct SlotRig {
    AdEngineOnServer engine;
    std::shared_ptr<TakingOwner> owner = std::make_shared<TakingOwner>();
    std::shared_ptr<ZADSlotControl> slot;
    // Why it cannot run; empty when it can.
    std::string failure;

    explicit SlotRig(benchmark::State& state) : engine(state), failure(engine.failure()) {
        if (!failure.empty()) {
            return;
        }
        slot = ZADFormatSlot::initWithAdView(ZADAdView::initWithFrame(CGRectZero));
        slot->setAdUnitID("default");
        slot->setAdTypeAndReloadRequest(
            ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(320, 50))), false);
        slot->setSlotDelegate(owner);
        slot->setAdLoadDelegate(owner);
        slot->setAdResponseDelegate(owner);
        // The first load starts the engine: the core page and its constants.
        if (!load() || owner->adURL.empty()) {
            failure = "the first slot load gave no classified ad";
        }
    }

    // One load, until the slot's answer.
    bool load() {
        owner->done = owner->classified = false;
        slot->loadRequest(ZADRequest::request());
        PlainWebKitView::turnMainContextUntil(owner->done);
        return owner->classified;
    }
};

void BM_SlotLoadClassified(benchmark::State& state) {
    // Never destroyed: the engine's web views must not end after the main loop has.
    static auto* rig = new SlotRig(state);
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    const std::string url = rig->owner->adURL;
    bool allClassified = true;
    std::string body;
    state.counters["vsCurl"] = timeSideBySide(
        state, [&] { allClassified = rig->load() && allClassified; },
        [&] { body = plainCurlGet(url); });
    if (!allClassified || body.empty()) {
        state.SkipWithError("a slot load gave no classified ad");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SlotLoadClassified)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
