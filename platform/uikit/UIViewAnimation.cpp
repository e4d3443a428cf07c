/*
 * Keeps a stack of open animation blocks, a bounded list of finished records and an optional
 * capture. Each block form pushes a pending record. Property changes reported through noteChange
 * while a block is open add keys to the innermost record. Closing a block pops it and hands it to
 * finish, which stores the record. finish then either schedules the completion on the main run
 * loop after delay plus duration, or, during captureAnimations, holds it in the capture, which
 * tracks the longest total. All state lives in function-local statics and is cleared by
 * resetForTesting, which is registered with the process resets.
 */
#include "platform/uikit/UIViewAnimation.h"

#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessResets.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {
// The record being filled, plus the begin/commit form's stop handler; block-based calls leave the
// handler null and pass their completion straight to finish.
struct PendingBlock {
    UIViewAnimationRecord record;
    UIViewAnimation::Block stopHandler;
};

// Animation blocks nest; changes are noted on the innermost. Main thread only.
std::vector<PendingBlock>& openBlocks() {
    static std::vector<PendingBlock> blocks;
    return blocks;
}

// Finished records, oldest first, never more than kKeptRecords.
std::vector<UIViewAnimationRecord>& allRecords() {
    static std::vector<UIViewAnimationRecord> records;
    return records;
}

// The capture under way, if any.
std::optional<UIViewAnimationCapture>& activeCapture() {
    static std::optional<UIViewAnimationCapture> capture;
    return capture;
}

// Only the latest records are kept: enough to check a screen, bounded over a long run.
constexpr size_t kKeptRecords = 256;

// With delay 0.1 and duration 0.3 the completion fires 0.4 s later on the run loop's clock, with
// finished true. At the cap the oldest record is dropped before the push, so 256 stay 256. Under a
// capture the record is still kept, but the completion waits in the capture and no timer is set.
void finish(UIViewAnimationRecord record, UIViewAnimation::Completion completion) {
    double total = record.delay + record.duration;
    auto& records = allRecords();
    if (records.size() >= kKeptRecords) {
        records.erase(records.begin());
    }
    auto& capture = activeCapture();
    if (capture) {
        capture->duration = std::max(capture->duration, total);
        if (completion) {
            capture->completions.push_back(std::move(completion));
        }
    }
    records.push_back(std::move(record));
    if (completion && !capture) {
        NSRunLoop::mainRunLoop().addTimer(total, [completion] { completion(true); });
    }
}
} // namespace

void UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(double duration,
                                                                          double delay,
                                                                          unsigned options,
                                                                          const Block& animations,
                                                                          Completion completion) {
    // Pushed before `animations` runs so that its changes land on this record; a nested block
    // pushes and pops its own entry before control returns here.
    openBlocks().push_back({{duration, delay, options, {}}, nullptr});
    if (animations) {
        animations();
    }
    // Read back from the stack rather than held in a local, because noteChange appends through
    // openBlocks().back().
    auto record = std::move(openBlocks().back().record);
    openBlocks().pop_back();
    finish(std::move(record), std::move(completion));
}

void UIViewAnimation::transitionWithViewDurationOptionsAnimationsCompletion(
    const std::shared_ptr<UIView>& view, double duration, unsigned options, const Block& animations,
    Completion completion) {
    // `view` plays no part: a transition is an animation block with no delay.
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, options, animations,
                                                        std::move(completion));
}

void UIViewAnimation::beginAnimationsContext(const std::string&) {
    // The platform's default duration for the older form is 0.2 s.
    openBlocks().push_back({{0.2, 0, 0, {}}, nullptr});
}

// Outside any open block these setters do nothing; inside a block-based animation they change that
// block's record.
void UIViewAnimation::setAnimationDuration(double seconds) {
    if (!openBlocks().empty()) {
        openBlocks().back().record.duration = seconds;
    }
}

void UIViewAnimation::setAnimationDelay(double seconds) {
    if (!openBlocks().empty()) {
        openBlocks().back().record.delay = seconds;
    }
}

void UIViewAnimation::setAnimationDidStopHandler(Block handler) {
    if (!openBlocks().empty()) {
        openBlocks().back().stopHandler = std::move(handler);
    }
}

// A commit without a begin is ignored. The stop handler is wrapped as a completion that drops the
// finished flag, so it runs after delay plus duration like a block's completion.
void UIViewAnimation::commitAnimations() {
    if (openBlocks().empty()) {
        return;
    }
    PendingBlock block = std::move(openBlocks().back());
    openBlocks().pop_back();
    Completion completion;
    if (block.stopHandler) {
        completion = [handler = std::move(block.stopHandler)](bool) { handler(); };
    }
    finish(std::move(block.record), std::move(completion));
}

// Outside any block a change leaves no trace. Inside, a key such as "UIView.alpha" goes to the
// innermost block only, so an outer block does not list a nested block's changes.
void UIViewAnimation::noteChange(const UIView& view, const char* property) {
    if (openBlocks().empty()) {
        return;
    }
    openBlocks().back().record.keys.push_back(view.className() + "." + property);
    auto& capture = activeCapture();
    const std::string_view changed = property;
    // Only geometry changes make moves. The first note for a view stores its current frame as both
    // from and to, and `to` is replaced when the capture ends. Views already freed match nothing
    // in this search.
    if (capture && (changed == "frame" || changed == "center" || changed == "bounds")) {
        // Noted before the change: the first note of a view is where it starts.
        const bool known = std::any_of(capture->moves.begin(), capture->moves.end(),
                                       [&](const UIViewAnimationCapture::Move& move) {
                                           return move.view.lock().get() == &view;
                                       });
        if (!known) {
            auto shared = std::const_pointer_cast<UIView>(view.self<UIView>());
            capture->moves.push_back({shared, view.frame(), view.frame()});
        }
    }
}

// emplace replaces any capture in progress. After `run`, each surviving view's `to` is its frame
// now, while a view freed meanwhile keeps `to` equal to `from`. Example: a view at (0,0,100,100)
// whose centre moves 50 to the right gives from (0,0,100,100), to (50,0,100,100).
UIViewAnimationCapture UIViewAnimation::captureAnimations(const Block& run) {
    activeCapture().emplace();
    if (run) {
        run();
    }
    UIViewAnimationCapture capture = std::move(*activeCapture());
    activeCapture().reset();
    for (auto& move : capture.moves) {
        if (auto view = move.view.lock()) {
            move.to = view->frame();
        }
    }
    return capture;
}

bool UIViewAnimation::isInsideAnimationBlock() {
    return !openBlocks().empty();
}

const std::vector<UIViewAnimationRecord>& UIViewAnimation::records() {
    return allRecords();
}

void UIViewAnimation::clearRecords() {
    allRecords().clear();
}

// Drops open blocks as well as records, so a begin left without a commit does not carry over into
// the next test.
void UIViewAnimation::resetForTesting() {
    allRecords().clear();
    openBlocks().clear();
    activeCapture().reset();
}

namespace {
// Registered during static initialisation, at the UIKit stage of the process resets.
const ProcessResets::Registration kUIViewAnimationReset(ProcessResets::Stage::UIKit,
                                                        &UIViewAnimation::resetForTesting);
} // namespace
