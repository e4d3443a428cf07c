// A value that lives on one serial queue, held together with that queue, so that it cannot
// be reached without a check (in the debug builds, as DCHECK_ON_QUEUE) that the queue runs
// the caller: one of its tasks, or a block that a sync runs on it. The serial queue's
// counterpart of Locked (platform/base/Locked.h): the queue orders the accesses, and the
// check catches one that goes around it.
//
//     dispatch_queue_t lockQueue_;
//     QueueBound<std::map<std::string, int64_t>> timestamps_{lockQueue_};
//
//     dispatch_async(lockQueue_, [self, label, timestamp] {
//         (*self->timestamps_)[label] = timestamp;
//     });
//
// The queue must be made before the value (declared before it in the class).
#pragma once

#include "platform/base/Check.h"
#include "platform/dispatch/DispatchQueue.h"

#include <memory>
#include <utility>

template <class T> class QueueBound {
public:
    explicit QueueBound(std::shared_ptr<DispatchQueue> queue, T value = T())
        : queue_(std::move(queue)), value_(std::move(value)) {}
    QueueBound(const QueueBound&) = delete;
    QueueBound& operator=(const QueueBound&) = delete;

    T& operator*() {
        checkQueue();
        return value_;
    }
    const T& operator*() const {
        checkQueue();
        return value_;
    }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }

    // For the owner's destructor only, on whatever thread the last reference went: nothing
    // else can reach the value any more.
    T& inDestructor() { return value_; }

private:
    // DCHECK_ON_QUEUE, naming the queue (the check's own place says nothing of the caller).
    void checkQueue() const {
        if constexpr (DCHECK_IS_ON()) {
            CHECK_THAT(queue_->isCurrent(), ("called off its queue " + queue_->label()).c_str());
        }
    }

    std::shared_ptr<DispatchQueue> queue_;
    T value_;
};
