// Content hashing: while switched on, every few seconds (the setting
// "/zivido/ads/traversal_interval", 10 by default) a walk over the application's visible
// view tree reads the text of text views and the body text of web views into a fresh
// content record; the record, once the walk and the web views' answers are in, joins a
// bounded queue of recent records ("/zivido/ads/content_queue_maximum_capacity", 10 by
// default), whose best-scoring record's fingerprint an ad request carries.
//
// A web view's text is asked of its page without waiting: a page that has not answered
// within kWebViewTextTimeLimit seconds adds nothing to the record, and its late answer is
// dropped. A page's text counts up to kMaximumWebViewTextLength bytes. The next walk
// waits until the last one's record is made.
//
// Start and stop on the main thread, where the walks run; the hashing and the queue live
// on the serial queue "com.zivido.vazer.content-hashing"; the fingerprint may be asked
// for from any other thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/dispatch/QueueBound.h"
#include "platform/dispatch/dispatch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIView;
class ZADContent;
class ZADContentQueue;
class ZADScheduler;
class ZADViewHierarchyTraverser;

class ZADContentHashing : public NSObject {
    NS_OBJECT(ZADContentHashing)
public:
    static constexpr double kWebViewTextTimeLimit = 5;
    static constexpr size_t kMaximumWebViewTextLength = 1 << 20;
    // The page cuts its text itself, so a hostile page cannot send more than the walk keeps;
    // a page without a body has no text.
    static constexpr const char* kWebViewTextScript =
        "document.body ? document.body.innerText.slice(0, 1048576) : \"\"";

    // The root of the tree to walk, asked at each walk (null: nothing to walk).
    using RootViewProvider = std::function<std::shared_ptr<UIView>()>;
    static std::shared_ptr<ZADContentHashing> initWithRootViewProvider(RootViewProvider rootView);

    // A second start while running does nothing; a start after a stop begins a new queue.
    void startContentHashing();
    // The queue and its records stay; a walk under way is forgotten, its record never made.
    void stopContentHashing();
    bool isRunning() const { return scheduler_ != nullptr; }

    // The best-scoring record's fingerprint, its score lowered by the served penalty;
    // nothing when no record scores above 0.
    std::optional<std::string> fingerprintWithServedPenaltyDeduction();

    // Main thread: one walk now (the scheduler's tick).
    void walkViewHierarchy();

private:
    explicit ZADContentHashing(RootViewProvider rootView);

    struct Walk {
        std::shared_ptr<ZADContent> content;
        int pendingWebViews = 0;
        bool traversed = false;
    };
    void visitView(const std::shared_ptr<Walk>& walk, const std::shared_ptr<UIView>& view,
                   long traversal);
    void readWebViewText(const std::shared_ptr<Walk>& walk, const std::shared_ptr<UIView>& view);
    void addText(const std::shared_ptr<Walk>& walk, std::string text);
    // Queues the record once the tree is walked and every web view answered or timed out;
    // nothing for a forgotten walk.
    void finishWalkIfDone(const std::shared_ptr<Walk>& walk);

    RootViewProvider rootView_;
    dispatch_queue_t serialQueue_;
    // Main thread only.
    std::shared_ptr<ZADScheduler> scheduler_;
    std::shared_ptr<ZADViewHierarchyTraverser> traverser_;
    // The walk under way; a stop forgets it, and what comes back for it later is dropped.
    std::shared_ptr<Walk> currentWalk_;
    QueueBound<std::shared_ptr<ZADContentQueue>> contentQueue_{serialQueue_};
};
