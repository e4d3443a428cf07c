// Walks a view tree depth first (the last subview first), one view at a time: each view's
// visit is a task of its own on the main thread, and the next is queued through the
// traverser's own serial queue only when it has run, so a walk never holds the main thread
// for more than one view's work, however large the tree. That queue cannot run at a lower
// priority: the platform's queues share one pool of equal threads and take no target.
// Views are held weakly: one gone before its turn is passed over. One walk at a time.
//
// Main thread: walks are started, and their callbacks run, there.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/dispatch/dispatch.h"

#include <functional>
#include <memory>
#include <vector>

class UIView;

class ZADViewHierarchyTraverser : public NSObject {
    NS_OBJECT(ZADViewHierarchyTraverser)
public:
    // A visited view and the number of its walk.
    using TraversalBlock = std::function<void(const std::shared_ptr<UIView>& view, long traversal)>;
    // True when the walk went through the whole tree; false when it could not start.
    using CompletionBlock = std::function<void(bool finished)>;

    static std::shared_ptr<ZADViewHierarchyTraverser> init();

    // Without a view or a traversal callback, or while a walk runs, the completion hears
    // false (later, on the main queue). Otherwise a walk starts with the next number.
    void traverseViewTraversalBlockCompletionBlock(const std::shared_ptr<UIView>& view,
                                                   TraversalBlock traversalBlock,
                                                   CompletionBlock completionBlock);

    bool traversing() const { return traversing_; }
    void setTraversing(bool traversing) { traversing_ = traversing; }
    // The number of the last walk; 0 before the first.
    long sequenceNumber() const { return sequenceNumber_; }

private:
    ZADViewHierarchyTraverser();

    struct Walk {
        long number = 0;
        std::vector<std::weak_ptr<UIView>> stack;
        TraversalBlock traversalBlock;
        CompletionBlock completionBlock;
    };
    // Queues the walk's next step on the serial queue, which hands it to the main queue.
    void scheduleStep(std::shared_ptr<Walk> walk);
    // Main thread: visits one view, or ends the walk when none is left.
    void step(const std::shared_ptr<Walk>& walk);

    dispatch_queue_t SDKLowPrioritySerialQueue_;
    long sequenceNumber_ = 0;
    bool traversing_ = false;
};
