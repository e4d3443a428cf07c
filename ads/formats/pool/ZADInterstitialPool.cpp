/*
 * Keeps a queue of preloaded interstitial entries for one ad unit and request. fillQueue reads the
 * depth and time limit from user defaults and, if the queue is short, asks for one more entry.
 * That entry is built on the main thread and appended on the pool's serial queue, and the append
 * calls fillQueue again, so entries arrive one at a time until the depth is reached. Taking an
 * entry with nextEntry, or an entry's timeout, removes it and calls fillQueue to replace it. After
 * construction, entries_ and request_ are read and written on lockQueue_.
 */
#include "ads/formats/pool/ZADInterstitialPool.h"

#include "ads/base/ZADBoundedSetting.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/pool/ZADInterstitialCacheEntry.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSUserDefaults.h"

#include <algorithm>

std::shared_ptr<ZADInterstitialPool>
ZADInterstitialPool::initWithRequestAdUnitID(const std::shared_ptr<ZADRequest>& request,
                                             std::string adUnitID) {
    auto pool = make<ZADInterstitialPool>(std::move(adUnitID));
    // Set directly, before fillQueue queues its first task, so the first entry already loads this
    // request.
    pool->request_ = request ? request->copy() : nullptr;
    pool->fillQueue();
    return pool;
}

ZADInterstitialPool::ZADInterstitialPool(std::string adUnitID)
    : lockQueue_(DispatchQueue::serialQueueWithLabel("com.zivido.vazer.interstitial-pool")),
      adUnitID_(std::move(adUnitID)) {}

std::shared_ptr<ZADRequest> ZADInterstitialPool::request() const {
    std::shared_ptr<ZADRequest> request;
    lockQueue_->sync([&] { request = request_; });
    return request;
}

void ZADInterstitialPool::setRequest(const std::shared_ptr<ZADRequest>& request) {
    // The copy is made on the caller's thread. The write joins the serial queue after any tasks
    // already queued. Entries built earlier keep the request they were made with.
    lockQueue_->async([self = self<ZADInterstitialPool>(),
                       copy = request ? request->copy() : nullptr] { self->request_ = copy; });
}

std::vector<std::shared_ptr<ZADInterstitialCacheEntry>> ZADInterstitialPool::entries() const {
    std::vector<std::shared_ptr<ZADInterstitialCacheEntry>> entries;
    lockQueue_->sync([&] { entries = entries_; });
    return entries;
}

std::shared_ptr<ZADInterstitialCacheEntry> ZADInterstitialPool::nextEntry() {
    std::shared_ptr<ZADInterstitialCacheEntry> entry;
    // The oldest entry leaves under the queue. A refill is asked for only when one was actually
    // taken, so taking from an empty pool adds no fill.
    lockQueue_->sync([&] {
        if (!entries_.empty()) {
            entry = entries_.front();
            entries_.erase(entries_.begin());
        }
    });
    if (entry) {
        fillQueue();
    }
    return entry;
}

void ZADInterstitialPool::fillQueue() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    const auto depthSetting = defaults->objectForKey(kMaxPoolDepthKey);
    // A missing setting gives 2. Any other value is held between 0 and kMaximumPoolDepth by
    // ZADBoundedSetting, and a depth of 0 turns filling off below.
    const long depth =
        depthSetting.isNull()
            ? kDefaultMaxPoolDepth
            : static_cast<long>(ZADBoundedSetting(kMaxPoolDepthKey, depthSetting.doubleValue(),
                                                  kDefaultMaxPoolDepth, 0, kMaximumPoolDepth));
    const auto limitSetting = defaults->objectForKey(kTimeLimitKey);
    // A limit of 0 or less skips the bounding and stays as it is, so no timeout is scheduled for
    // the entries. Any other limit, such as 30, is held between kMinimumTimeLimit and
    // kMaximumTimeLimit.
    double timeLimit = limitSetting.isNull() ? kDefaultTimeLimit : limitSetting.doubleValue();
    // 0 or less keeps entries for good.
    if (!(timeLimit <= 0)) {
        timeLimit = ZADBoundedSetting(kTimeLimitKey, timeLimit, kDefaultTimeLimit,
                                      kMinimumTimeLimit, kMaximumTimeLimit);
    }
    if (depth <= 0) {
        return;
    }
    lockQueue_->async([self = self<ZADInterstitialPool>(), depth, timeLimit] {
        // Only one entry is asked for here; its append calls fillQueue again. With depth 2 and an
        // empty pool: A is built and appended (size 1), then B is built and appended (size 2),
        // then this check fails and filling stops.
        if (self->entries_.size() < static_cast<size_t>(depth)) {
            self->addCacheEntryWithTimeoutMaxCount(timeLimit, static_cast<size_t>(depth));
        }
    });
}

// On the pool's queue.
void ZADInterstitialPool::addCacheEntryWithTimeoutMaxCount(double timeout, size_t maxCount) {
    // Read on the queue, so the entry loads the request that is current when this task runs,
    // including any setRequest queued earlier.
    auto request = request_;
    // The pool is held weakly: a pool the cache drops makes no more entries.
    dispatch_async(dispatch_get_main_queue(), [weak = weakSelf<ZADInterstitialPool>(), request,
                                               timeout, maxCount] {
        auto pool = weak.lock();
        if (!pool) {
            return;
        }
        // Built on the main thread, where slots live. The entry starts its own load at once.
        auto entry = ZADInterstitialCacheEntry::initWithRequestAdUnitID(request, pool->adUnitID_);
        pool->lockQueue_->async([pool, entry, timeout, maxCount] {
            // Checked again at append time, because between fillQueue's check and this point
            // another fill can have appended an entry. For example, a refill from nextEntry and
            // one from a timeout can both pass the first check. The extra entry is not kept.
            if (pool->entries_.size() >= maxCount) {
                return; // the entry goes (and reports its discard)
            }
            pool->entries_.push_back(entry);
            if (timeout > 0) {
                pool->scheduleTimeoutCacheEntry(timeout, entry);
            }
            pool->fillQueue();
        });
    });
}

void ZADInterstitialPool::scheduleTimeoutCacheEntry(
    double timeout, const std::shared_ptr<ZADInterstitialCacheEntry>& entry) {
    // Both are held weakly. An entry that was taken and then released, or a pool that is gone,
    // turns the timeout into nothing.
    dispatch_after(timeout, lockQueue_,
                   [weakPool = weakSelf<ZADInterstitialPool>(),
                    weakEntry = std::weak_ptr<ZADInterstitialCacheEntry>(entry)] {
                       auto pool = weakPool.lock();
                       auto entry = weakEntry.lock();
                       if (!pool || !entry) {
                           return;
                       }
                       // Has no effect if nextEntry already took the entry, though a refill is
                       // still asked for.
                       std::erase(pool->entries_, entry);
                       // Drops this block's reference before refilling, so an entry that only the
                       // pool held can go away now.
                       entry.reset();
                       pool->fillQueue();
                   });
}
