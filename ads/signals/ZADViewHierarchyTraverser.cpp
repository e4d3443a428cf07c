/*
 * Runs a walk as a shared Walk record, with a stack of weak views, passed from step to step. Each
 * step runs on the main queue, pops views until one is still alive, pushes its subviews, visits
 * it, and sends the next step through the serial queue back to the main queue. Each hop holds the
 * traverser weakly, so if the traverser is gone the walk stops and no completion is called.
 */
#include "ads/signals/ZADViewHierarchyTraverser.h"

#include "platform/base/Check.h"
#include "platform/uikit/UIView.h"

std::shared_ptr<ZADViewHierarchyTraverser> ZADViewHierarchyTraverser::init() {
    return make<ZADViewHierarchyTraverser>();
}

ZADViewHierarchyTraverser::ZADViewHierarchyTraverser()
    : SDKLowPrioritySerialQueue_(
          dispatch_queue_create("com.zivido.vazer.view-hierarchy", DISPATCH_QUEUE_SERIAL)) {}

void ZADViewHierarchyTraverser::traverseViewTraversalBlockCompletionBlock(
    const std::shared_ptr<UIView>& view, TraversalBlock traversalBlock,
    CompletionBlock completionBlock) {
    DCHECK_ON_MAIN_THREAD();
    // The refusal is queued rather than called directly, so the caller hears back only after this
    // call returns.
    if (!view || !traversalBlock || traversing_) {
        if (completionBlock) {
            dispatch_async(
                dispatch_get_main_queue(),
                [completionBlock = std::move(completionBlock)] { completionBlock(false); });
        }
        return;
    }
    traversing_ = true;
    auto walk = std::make_shared<Walk>();
    // Pre-incrementing from 0 numbers the first walk 1.
    walk->number = ++sequenceNumber_;
    walk->stack.push_back(view);
    walk->traversalBlock = std::move(traversalBlock);
    walk->completionBlock = std::move(completionBlock);
    scheduleStep(std::move(walk));
}

void ZADViewHierarchyTraverser::scheduleStep(std::shared_ptr<Walk> walk) {
    std::weak_ptr<ZADViewHierarchyTraverser> weak = self<ZADViewHierarchyTraverser>();
    dispatch_async(SDKLowPrioritySerialQueue_, [weak, walk = std::move(walk)] {
        dispatch_async(dispatch_get_main_queue(), [weak, walk] {
            if (auto traverser = weak.lock()) {
                traverser->step(walk);
            }
        });
    });
}

void ZADViewHierarchyTraverser::step(const std::shared_ptr<Walk>& walk) {
    while (!walk->stack.empty()) {
        std::shared_ptr<UIView> view = walk->stack.back().lock();
        walk->stack.pop_back();
        if (!view) {
            continue;
        }
        // Subviews are pushed in order, so the last one is popped and visited first.
        for (const auto& subview : view->subviews()) {
            walk->stack.push_back(subview);
        }
        walk->traversalBlock(view, walk->number);
        // Returns after one view, so each main-queue task visits at most one.
        scheduleStep(walk);
        return;
    }
    if (walk->completionBlock) {
        walk->completionBlock(true);
    }
    // traversing_ is cleared only after the completion runs, so a walk started from inside the
    // completion is refused with false.
    traversing_ = false;
}
