#include "platform/dispatch/DispatchQueue.h"

#include "platform/base/NSRunLoop.h"
#include "platform/base/NSThread.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/dispatch/dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>

namespace {
// The blocks running on this thread, innermost first: a sync block runs inside its caller's.
struct RunningBlock {
    DispatchQueue* queue;
    const RunningBlock* outer;
};
thread_local const RunningBlock* innermostBlock = nullptr;
// True while this thread runs a serial queue's task in place of a worker (see sync): the
// task must see its own queue alone as current, as on a worker, not the queues its
// borrower runs in, nor the main queue on the main thread.
thread_local bool runningBorrowedTask = false;

void runBorrowed(const std::function<void()>& task) {
    struct Borrowed {
        const RunningBlock* outer = innermostBlock;
        bool wasBorrowed = runningBorrowedTask;
        Borrowed() {
            innermostBlock = nullptr;
            runningBorrowedTask = true;
        }
        ~Borrowed() {
            innermostBlock = outer;
            runningBorrowedTask = wasBorrowed;
        }
    } borrowed;
    task();
}

bool checkBlock(const std::function<void()>& block, const std::string& label) {
    if (!block) {
        std::fprintf(stderr, "DispatchQueue %s: ignoring an empty block\n", label.c_str());
    }
    return static_cast<bool>(block);
}
} // namespace

// The shared queues are never destroyed: a worker still running at process exit may ask
// for them.
std::shared_ptr<DispatchQueue> DispatchQueue::mainQueue() {
    static const auto& queue = *new std::shared_ptr<DispatchQueue>(makeShared(Kind::Main, "main"));
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::globalQueue(long priority) {
    static const auto* queues = new std::shared_ptr<DispatchQueue>[4] {
        makeShared(Kind::Global, "global.high"), makeShared(Kind::Global, "global.default"),
            makeShared(Kind::Global, "global.low"), makeShared(Kind::Global, "global.background"),
    };
    switch (priority) {
    case DISPATCH_QUEUE_PRIORITY_HIGH:
        return queues[0];
    case DISPATCH_QUEUE_PRIORITY_LOW:
        return queues[2];
    case DISPATCH_QUEUE_PRIORITY_BACKGROUND:
        return queues[3];
    default:
        return queues[1];
    }
}

std::shared_ptr<DispatchQueue> DispatchQueue::serialQueueWithLabel(std::string label) {
    return makeShared(Kind::Serial, std::move(label));
}

std::shared_ptr<DispatchQueue> DispatchQueue::concurrentQueueWithLabel(std::string label) {
    return makeShared(Kind::Global, std::move(label));
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeShared(Kind kind, std::string label) {
    return make<DispatchQueue>(kind, std::move(label));
}

std::shared_ptr<DispatchQueue> DispatchQueue::current() {
    if (innermostBlock) {
        return innermostBlock->queue->self<DispatchQueue>();
    }
    return NSThread::isMainThread() ? mainQueue() : globalQueue(DISPATCH_QUEUE_PRIORITY_DEFAULT);
}

bool DispatchQueue::isCurrent() const {
    if (kind_ == Kind::Main && NSThread::isMainThread() && !runningBorrowedTask) {
        return true;
    }
    for (const RunningBlock* block = innermostBlock; block; block = block->outer) {
        if (block->queue == this) {
            return true;
        }
    }
    return false;
}

std::string DispatchQueue::description() const {
    return "<DispatchQueue: " + label_ + ">";
}

void DispatchQueue::runAsCurrent(const std::function<void()>& block) {
    // Restored however the block ends: a sync block's exception reaches its caller.
    struct Running : RunningBlock {
        ~Running() { innermostBlock = outer; }
    } running{{this, innermostBlock}};
    innermostBlock = &running;
    block();
}

void DispatchQueue::async(std::function<void()> block) {
    submit(std::move(block), {});
}

void DispatchQueue::asyncWrite(std::string what, std::function<void()> block) {
    submit(std::move(block), std::move(what));
}

void DispatchQueue::submit(std::function<void()> block, std::string write) {
    if (!checkBlock(block, label_)) {
        return;
    }
    auto task = [queue = self<DispatchQueue>(), block = std::move(block)] {
        queue->runAsCurrent(block);
    };
    if (kind_ == Kind::Main) {
        NSRunLoop::mainRunLoop().postTask(std::move(task));
    } else {
        GlobalThreadPool::shared().submit(kind_ == Kind::Serial ? this : nullptr, std::move(task),
                                          std::move(write));
    }
}

void DispatchQueue::sync(std::function<void()> block) {
    if (!checkBlock(block, label_)) {
        return;
    }
    if (kind_ == Kind::Global || (kind_ == Kind::Main && NSThread::isMainThread())) {
        runAsCurrent(block);
        return;
    }
    if (kind_ == Kind::Serial) {
        // In the queue's turn, on this thread: no hand-over to a worker and back, neither
        // for the block nor for the queue's earlier tasks no worker has started.
        const auto outcome = GlobalThreadPool::shared().runInTurn(
            this, [this, &block] { runAsCurrent(block); }, runBorrowed);
        if (outcome == GlobalThreadPool::TurnOutcome::Stalled) {
            // Only a sync from inside this very queue gets here; on threads it would hang,
            // so stop loudly instead (as the platform traps it).
            std::fprintf(stderr, "DispatchQueue %s: sync from inside the queue deadlocks\n",
                         label_.c_str());
            std::abort();
        }
        return;
    }
    // The main queue from another thread. Owned by the task alone: if the task is dropped
    // unrun (the loop discarding its work), the promise goes with it and its breaking
    // releases the wait.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    async([block = std::move(block), done = std::move(done)] {
        block();
        done->set_value();
    });
    finished.wait();
}

void DispatchQueue::after(double seconds, std::function<void()> block) {
    if (!checkBlock(block, label_)) {
        return;
    }
    auto arm = [queue = self<DispatchQueue>(), seconds, block = std::move(block)] {
        NSRunLoop::mainRunLoop().addTimer(seconds, [queue, block] { queue->async(block); });
    };
    // Timers belong to the main thread; from elsewhere the timer is set up there.
    if (NSThread::isMainThread()) {
        arm();
    } else {
        NSRunLoop::mainRunLoop().postTask(std::move(arm));
    }
}
