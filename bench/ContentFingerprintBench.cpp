// Content hashing's costs. The fingerprint of 1 MB of screen text beside MD5 of the same
// text through the same MD5 code (counter "vsMD5": our time over its time): the hashing
// runs off the main thread, but every walk pays it. One step of a view-tree walk on the
// main thread beside the whole walk done there in one go, as a plain recursive walk would
// (counter "vsWholeWalk"): the main thread is held for one view at a time.
#include "ads/signals/ZADContent.h"
#include "ads/signals/ZADViewHierarchyTraverser.h"
#include "bench/SideBySide.h"
#include "platform/base/NSRunLoop.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/CommonDigest.h"
#include "platform/uikit/UITextView.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <span>
#include <string>

namespace {

constexpr size_t kTextBytes = 1024 * 1024;

// Lines of words of two to ten letters, about 80 characters a line, some accented.
const std::string& screenText() {
    static const std::string text = [] {
        const char* const syllables[] = {"ka", "lo", "mi", "ne", "su", "ta", "ré", "ve",
                                         "ro", "zu", "ba", "di", "fo", "gu", "hä", "je"};
        std::mt19937 random(4170);
        std::string made;
        size_t lineLength = 0;
        while (made.size() < kTextBytes) {
            const size_t parts = 1 + random() % 5;
            for (size_t part = 0; part < parts; ++part) {
                made += syllables[random() % std::size(syllables)];
            }
            lineLength += parts * 2 + 1;
            if (lineLength > 80) {
                made += '\n';
                lineLength = 0;
            } else {
                made += ' ';
            }
        }
        return made;
    }();
    return text;
}

void BM_ContentFingerprint1MB(benchmark::State& state) {
    const std::string& text = screenText();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
    state.counters["vsMD5"] = timeSideBySide(
        state,
        [&] {
            auto content = ZADContent::initWithSequenceNumber(1);
            content->updateContentWithText(text);
            benchmark::DoNotOptimize(content->fingerprint());
        },
        [&] { benchmark::DoNotOptimize(CC_MD5(bytes)); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ContentFingerprint1MB)->Unit(benchmark::kMillisecond);

// A screen of 10 panels of 10 text views each.
std::shared_ptr<UIView> screenTree() {
    auto root = UIView::alloc();
    for (int panel = 0; panel < 10; ++panel) {
        auto container = UIView::alloc();
        for (int field = 0; field < 10; ++field) {
            auto textView = UITextView::alloc();
            textView->setText("field " + std::to_string(field) + " of panel " +
                              std::to_string(panel));
            container->addSubview(textView);
        }
        root->addSubview(container);
    }
    return root;
}

// What a walk does with a view on the main thread: takes a text view's text.
void readText(const std::shared_ptr<UIView>& view) {
    if (auto textView = std::dynamic_pointer_cast<UITextView>(view)) {
        benchmark::DoNotOptimize(std::string(textView->text()));
    }
}

void walkWhole(const std::shared_ptr<UIView>& view) {
    readText(view);
    for (const auto& subview : view->subviews()) {
        walkWhole(subview);
    }
}

void BM_ContentWalkStepOnMainThread(benchmark::State& state) {
    auto root = screenTree();
    auto traverser = ZADViewHierarchyTraverser::init();
    auto& pool = GlobalThreadPool::shared();
    auto& runLoop = NSRunLoop::mainRunLoop();
    // The background queue's hand-over is held until stepped, so that each timed run of
    // the main loop runs exactly one step.
    pool.setManualStepping(true);
    state.counters["vsWholeWalk"] = timeSideBySide(
        state, [&] { runLoop.runUntilIdle(); }, [&] { walkWhole(root); },
        [&] {
            if (!traverser->traversing()) {
                traverser->traverseViewTraversalBlockCompletionBlock(
                    root, [](const std::shared_ptr<UIView>& view, long) { readText(view); },
                    nullptr);
            }
            pool.runNextTask();
        });
    pool.runAllTasks();
    runLoop.runUntilIdle();
    pool.setManualStepping(false);
}
BENCHMARK(BM_ContentWalkStepOnMainThread)->Unit(benchmark::kMicrosecond);

} // namespace
