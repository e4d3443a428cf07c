/*
 * Keeps the spare in a state that lives as long as the process, beside a memory-warning observer.
 * prepare makes the spare once and adds the observer once. release drops only the spare, so the
 * observer stays for later prepares. resetForTesting drops both and is run by ProcessResets at the
 * formats reset stage.
 */
#include "ads/adapters/ZADMHTMLWebProcessSpare.h"

#include "ads/formats/ZADFormatsResetStage.h"
#include "platform/base/Check.h"
#include "platform/base/NSThread.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/webkit/UIWebView.h"

namespace {
struct SpareState {
    std::shared_ptr<UIWebView> spare;
    std::shared_ptr<NSObject> memoryWarnings;
};

SpareState& spareState() {
    // Never destroyed: a web view must not end after the main loop has.
    static auto* state = new SpareState;
    return *state;
}
} // namespace

void ZADMHTMLWebProcessSpare::prepare() {
    CHECK_ON_MAIN_THREAD();
    auto& state = spareState();
    // A second prepare while the spare exists does nothing, so repeated HTML ads start no new
    // process.
    if (state.spare) {
        return;
    }
    // The observer survives release, so a re-made spare is watched without adding a second
    // observer.
    if (!state.memoryWarnings) {
        state.memoryWarnings =
            NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                UIApplicationDidReceiveMemoryWarningNotification, nullptr,
                dispatch_get_main_queue(), [](const NSNotification&) { release(); });
    }
    state.spare = UIWebView::initWithFrameSharedWebProcess(CGRectMake(0, 0, 1, 1), kWebProcess);
    // A load is what starts the process.
    state.spare->loadHTMLStringBaseURL("<!DOCTYPE html>", nullptr);
}

const std::shared_ptr<UIWebView>& ZADMHTMLWebProcessSpare::spare() {
    CHECK_ON_MAIN_THREAD();
    return spareState().spare;
}

void ZADMHTMLWebProcessSpare::release() {
    CHECK_ON_MAIN_THREAD();
    // The process ends with the last view of it.
    spareState().spare.reset();
}

void ZADMHTMLWebProcessSpare::resetForTesting() {
    // Unlike release, this also removes the observer, so the next prepare adds a fresh one.
    auto& state = spareState();
    state.spare.reset();
    if (state.memoryWarnings) {
        NSNotificationCenter::defaultCenter()->removeObserver(state.memoryWarnings);
        state.memoryWarnings.reset();
    }
}

namespace {
const ProcessResets::Registration
    kZADMHTMLWebProcessSpareReset(kZADFormatsResetStage, &ZADMHTMLWebProcessSpare::resetForTesting);
} // namespace
