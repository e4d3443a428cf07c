/*
 * Keeps up to a fixed number of shared objects for reuse behind a serial queue: addObject posts an
 * insert, while anyObject and removeAllObjects wait on the queue to take one object or all of
 * them. A memory warning on the main queue calls removeAllObjects.
 */
#include "ads/base/ZADCacheSet.h"

#include "platform/dispatch/MainThreadPtr.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"

std::shared_ptr<ZADCacheSet> ZADCacheSet::initWithMaxCapacity(size_t maxCapacity) {
    auto cache = make<ZADCacheSet>(maxCapacity);
    cache->observeMemoryWarnings();
    return cache;
}

ZADCacheSet::ZADCacheSet(size_t maxCapacity)
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.cache-set", DISPATCH_QUEUE_SERIAL)),
      maxCapacity_(maxCapacity) {}

ZADCacheSet::~ZADCacheSet() {
    if (observer_) {
        // The observer token is removed so the notification center stops calling the block once
        // this set is gone.
        NSNotificationCenter::defaultCenter()->removeObserver(observer_);
    }
}

void ZADCacheSet::observeMemoryWarnings() {
    std::weak_ptr<ZADCacheSet> weak = self<ZADCacheSet>();
    observer_ = NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        UIApplicationDidReceiveMemoryWarningNotification, nullptr, dispatch_get_main_queue(),
        [weak](const NSNotification&) {
            if (auto self = weak.lock()) {
                self->removeAllObjects();
            }
        });
}

void ZADCacheSet::addObject(std::shared_ptr<NSObject> object) {
    if (!object) {
        return;
    }
    std::weak_ptr<ZADCacheSet> weak = self<ZADCacheSet>();
    // An object the set has no room for goes with the block, on the queue's thread: what a
    // set keeps may own a view (a web view pool's), which is let go on the main thread.
    dispatch_async(lockQueue_, [weak, object = MainThreadPtr<NSObject>(std::move(object))] {
        auto self = weak.lock();
        // A full set ignores the object; with maxCapacity 0 nothing is ever kept.
        if (self && self->set_->size() < self->maxCapacity_) {
            self->set_->insert(object.shared());
        }
    });
}

std::shared_ptr<NSObject> ZADCacheSet::anyObject() {
    std::shared_ptr<NSObject> taken;
    dispatch_sync(lockQueue_, [&] {
        if (!set_->empty()) {
            // extract takes the node out, so the set shrinks by one for every object handed out.
            taken = set_->extract(set_->begin()).value();
        }
    });
    return taken;
}

void ZADCacheSet::removeAllObjects() {
    std::set<std::shared_ptr<NSObject>> dropped;
    // Swapping empties the set inside the queue, but the objects are released only when `dropped`
    // goes out of scope, on the caller's thread after the queue is free.
    dispatch_sync(lockQueue_, [&] { dropped.swap(*set_); });
}
