/*
 * A scheduler on the main thread repeatedly walks the views under the provider's root, and the
 * text of text views and web views feeds one ZADContent per walk. That content, and the content
 * queue, are touched only on the private serial queue; the walk's state stays on the main thread.
 * A walk ends once its traversal has finished and every web view has answered or timed out. Its
 * content is then deduplicated and enqueued, and the best fingerprint is served from the queue.
 */
#include "ads/signals/ZADContentHashing.h"

#include "ads/base/ZADScheduler.h"
#include "ads/signals/ZADContent.h"
#include "ads/signals/ZADContentQueue.h"
#include "ads/signals/ZADViewHierarchyTraverser.h"
#include "platform/base/Check.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UITextView.h"
#include "platform/webkit/UIWebView.h"

namespace {

constexpr int64_t kDefaultContentQueueCapacity = 10;
constexpr double kDefaultTraversalInterval = 10.0;

// The text cut to at most `limit` bytes, at a character's start.
std::string textCutTo(std::string text, size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    size_t end = limit;
    // Backs up over continuation bytes. Example: with "abcdé" and a limit of 5, text[5] is the
    // second byte of é, so the text is cut to "abcd".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

} // namespace

std::shared_ptr<ZADContentHashing>
ZADContentHashing::initWithRootViewProvider(RootViewProvider rootView) {
    return make<ZADContentHashing>(std::move(rootView));
}

ZADContentHashing::ZADContentHashing(RootViewProvider rootView)
    : rootView_(std::move(rootView)),
      serialQueue_(
          dispatch_queue_create("com.zivido.vazer.content-hashing", DISPATCH_QUEUE_SERIAL)) {}

void ZADContentHashing::startContentHashing() {
    DCHECK_ON_MAIN_THREAD();
    if (scheduler_) {
        return;
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Settings from outside: a capacity below 0 or an interval that is not a positive
    // number of seconds (a timer that would never rest) keep their defaults.
    const PlistValue capacitySetting =
        defaults->objectForKey("/zivido/ads/content_queue_maximum_capacity");
    int64_t capacity =
        capacitySetting.isNull() ? kDefaultContentQueueCapacity : capacitySetting.integerValue();
    if (capacity < 0) {
        capacity = kDefaultContentQueueCapacity;
    }
    const PlistValue intervalSetting = defaults->objectForKey("/zivido/ads/traversal_interval");
    double interval =
        intervalSetting.isNull() ? kDefaultTraversalInterval : intervalSetting.doubleValue();
    // Written as a negated comparison, so a NaN interval also falls back to the default.
    if (!(interval > 0)) {
        interval = kDefaultTraversalInterval;
    }
    auto contentQueue = ZADContentQueue::initWithQueueSize(static_cast<uint64_t>(capacity));
    std::weak_ptr<ZADContentHashing> weak = self<ZADContentHashing>();
    // Installed on the serial queue, so `contentQueue_` is written only there. A fingerprint
    // request that runs before this block finds no queue and returns nothing.
    dispatch_async(serialQueue_, [weak, contentQueue] {
        if (auto hashing = weak.lock()) {
            *hashing->contentQueue_ = contentQueue;
        }
    });
    traverser_ = ZADViewHierarchyTraverser::init();
    scheduler_ = ZADScheduler::initWithInterval(interval);
    scheduler_->taskIDScheduledOnQueueBlock(dispatch_get_main_queue(), [weak] {
        if (auto hashing = weak.lock()) {
            hashing->walkViewHierarchy();
        }
    });
    scheduler_->start();
}

void ZADContentHashing::stopContentHashing() {
    DCHECK_ON_MAIN_THREAD();
    if (scheduler_) {
        scheduler_->stop();
        scheduler_ = nullptr;
    }
    // A walk under way is forgotten: its traverser goes with it, and the pages it asked
    // answer into nothing, so the next start walks afresh.
    traverser_ = nullptr;
    currentWalk_ = nullptr;
}

std::optional<std::string> ZADContentHashing::fingerprintWithServedPenaltyDeduction() {
    std::optional<std::string> fingerprint;
    // Blocks until the serial queue has run this block, after any text updates already queued.
    // Returns nothing when there is no queue or no content in it.
    dispatch_sync(serialQueue_, [&] {
        auto best = *contentQueue_ ? (*contentQueue_)->contentWithHighestScore() : nullptr;
        if (best) {
            best->deductServedPenalty();
            fingerprint = best->fingerprint();
        }
    });
    return fingerprint;
}

void ZADContentHashing::walkViewHierarchy() {
    // One walk at a time: a tick that comes while a walk is pending is skipped, and after a stop
    // there is no traverser.
    if (currentWalk_ || !traverser_) {
        return;
    }
    auto walk = std::make_shared<Walk>();
    currentWalk_ = walk;
    std::weak_ptr<ZADContentHashing> weak = self<ZADContentHashing>();
    traverser_->traverseViewTraversalBlockCompletionBlock(
        rootView_ ? rootView_() : nullptr,
        [weak, walk](const std::shared_ptr<UIView>& view, long traversal) {
            if (auto hashing = weak.lock()) {
                hashing->visitView(walk, view, traversal);
            }
        },
        [weak, walk](bool finished) {
            auto hashing = weak.lock();
            if (!hashing) {
                return;
            }
            if (!finished) {
                // An aborted traversal drops the walk only if it is still current, so a walk
                // started later is left alone.
                if (hashing->currentWalk_ == walk) {
                    hashing->currentWalk_ = nullptr;
                }
                return;
            }
            walk->traversed = true;
            hashing->finishWalkIfDone(walk);
        });
}

void ZADContentHashing::visitView(const std::shared_ptr<Walk>& walk,
                                  const std::shared_ptr<UIView>& view, long traversal) {
    DCHECK_ON_MAIN_THREAD();
    // Calls for a walk that was stopped or replaced are ignored.
    if (walk != currentWalk_) {
        return;
    }
    if (!walk->content) {
        // Made at the first visited view, with the traversal number as its sequence number, so a
        // walk that visits no view has no content.
        walk->content = ZADContent::initWithSequenceNumber(static_cast<uint64_t>(traversal));
    }
    if (std::dynamic_pointer_cast<UIWebView>(view)) {
        readWebViewText(walk, view);
    } else if (auto textView = std::dynamic_pointer_cast<UITextView>(view)) {
        addText(walk, textView->text());
    }
}

void ZADContentHashing::readWebViewText(const std::shared_ptr<Walk>& walk,
                                        const std::shared_ptr<UIView>& view) {
    // Counted before the request, so the walk cannot finish while this view is still outstanding.
    ++walk->pendingWebViews;
    std::weak_ptr<ZADContentHashing> weak = self<ZADContentHashing>();
    // Whichever comes first, the answer or the time-out, settles this web view; both run
    // on the main thread.
    auto settled = std::make_shared<bool>(false);
    auto settle = [weak, walk, settled](std::optional<std::string> text) {
        if (*settled) {
            return;
        }
        *settled = true;
        --walk->pendingWebViews;
        if (auto hashing = weak.lock()) {
            if (text) {
                hashing->addText(walk, textCutTo(std::move(*text), kMaximumWebViewTextLength));
            }
            hashing->finishWalkIfDone(walk);
        }
    };
    std::static_pointer_cast<UIWebView>(view)->evaluateJavaScriptCompletionHandler(
        kWebViewTextScript,
        [settle](const std::string& result, const std::shared_ptr<NSError>& error) {
            // An error settles the view with no text, which still releases the walk.
            settle(error ? std::nullopt : std::optional<std::string>(result));
        });
    dispatch_after(kWebViewTextTimeLimit, dispatch_get_main_queue(),
                   [settle] { settle(std::nullopt); });
}

void ZADContentHashing::addText(const std::shared_ptr<Walk>& walk, std::string text) {
    DCHECK_ON_MAIN_THREAD();
    // Otherwise the content, captured by its pointer, is updated later on the serial queue, the
    // one queue ZADContent is fed from.
    if (text.empty() || walk != currentWalk_) {
        return;
    }
    dispatch_async(serialQueue_, [content = walk->content, text = std::move(text)] {
        content->updateContentWithText(text);
    });
}

void ZADContentHashing::finishWalkIfDone(const std::shared_ptr<Walk>& walk) {
    DCHECK_ON_MAIN_THREAD();
    // Reached from the traversal's end and from each settled web view; only the last of them gets
    // past this check.
    if (walk != currentWalk_ || !walk->traversed || walk->pendingWebViews > 0) {
        return;
    }
    // Cleared first, so the next scheduler tick may start a new walk.
    currentWalk_ = nullptr;
    if (!walk->content) {
        return;
    }
    std::weak_ptr<ZADContentHashing> weak = self<ZADContentHashing>();
    // This block runs after every text update of the walk queued on the same serial queue, so the
    // content is complete here. An empty fingerprint means no text ever raised its score, and such
    // content is not kept.
    dispatch_async(serialQueue_, [weak, content = walk->content] {
        auto hashing = weak.lock();
        if (!hashing || !*hashing->contentQueue_ || content->fingerprint().empty()) {
            return;
        }
        const auto& contentQueue = *hashing->contentQueue_;
        contentQueue->deduplicate(content);
        contentQueue->enqueueContent(content);
    });
}
