// A dispatch queue: the main queue (tasks on the main run loop), the global queues (the
// shared thread pool, tasks run concurrently) and serial queues (one task at a time, in
// order, on the pool). dispatch.h is the C-style face the system code calls.
#pragma once

#include "platform/base/NSObject.h"

#include <functional>
#include <memory>
#include <string>

class DispatchQueue : public NSObject {
    NS_OBJECT(DispatchQueue)
public:
    static std::shared_ptr<DispatchQueue> mainQueue();
    // One queue per priority, the same object every time; unknown priorities get the
    // default one. All share the one pool.
    static std::shared_ptr<DispatchQueue> globalQueue(long priority);
    static std::shared_ptr<DispatchQueue> serialQueueWithLabel(std::string label);
    // Another handle on the global pool, under its own label.
    static std::shared_ptr<DispatchQueue> concurrentQueueWithLabel(std::string label);
    // The queue whose task runs on this thread; else the main queue on the main thread,
    // else the default global queue.
    static std::shared_ptr<DispatchQueue> current();
    // True while this queue runs a block on the calling thread: its tasks, the blocks sync
    // runs on the caller's thread, and what those blocks sync onto further queues. The
    // main queue is current anywhere on the main thread, except in a serial queue's task
    // that a sync runs there in a worker's place. For the thread checks of
    // platform/base/Check.h.
    bool isCurrent() const;

    const std::string& label() const { return label_; }
    bool isMain() const { return kind_ == Kind::Main; }
    std::string description() const override;

    void async(std::function<void()> block);
    // As async, for a write asked for (a picture saved, a cache kept) that `what` names:
    // a program that ends before a worker came to it still carries it out within the
    // pool's grace, or names it in a line as not saved (GlobalThreadPool::submit).
    void asyncWrite(std::string what, std::function<void()> block);
    // Runs the block and waits for it. The main queue from the main thread and the
    // concurrent queues run it on the calling thread at once; a serial queue runs it on
    // the calling thread too, once what was queued there before has run and while nothing
    // else of the queue runs (under manual stepping the caller steps the pool until then).
    // What was queued before and no worker has started runs on the calling thread first,
    // each task seeing only its own queue as current, as on a worker.
    // The main queue from another thread runs it on the main loop.
    void sync(std::function<void()> block);
    // Submits the block to this queue `seconds` from now, timed by a main run-loop timer.
    void after(double seconds, std::function<void()> block);

private:
    enum class Kind { Main, Global, Serial };
    DispatchQueue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}
    static std::shared_ptr<DispatchQueue> makeShared(Kind kind, std::string label);
    // Runs the block with this queue as current() on the calling thread, the queues it
    // runs inside still current too.
    void runAsCurrent(const std::function<void()>& block);
    // async and asyncWrite; `write` empty for async.
    void submit(std::function<void()> block, std::string write);

    Kind kind_;
    std::string label_;
};
