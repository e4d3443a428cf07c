/*
 * Keeps numbered callbacks in an ordered map and, at each tick of one repeating timer, posts every
 * callback asynchronously to its own queue. The timer's block holds the scheduler weakly, so a
 * tick after the scheduler is gone does nothing. The destructor stops the timer.
 */
#include "ads/base/ZADScheduler.h"

#include "ads/base/NSTimer+ZADWeakTargetAdditions.h"
#include "platform/foundation/NSTimer.h"

#include <cstdio>

std::shared_ptr<ZADScheduler> ZADScheduler::initWithInterval(double interval) {
    return make<ZADScheduler>(interval);
}

ZADScheduler::~ZADScheduler() {
    stop();
}

long ZADScheduler::taskIDScheduledOnQueueBlock(dispatch_queue_t queue, Block block) {
    if (!queue || !block) {
        return kNoTask;
    }
    // The counter only grows, so the first task gets 1 and a removed task's identifier is never
    // handed out again.
    const long taskID = ++taskID_;
    blocks_[taskID] = Task{std::move(block), std::move(queue)};
    return taskID;
}

void ZADScheduler::unscheduleTaskWithID(long taskID) {
    blocks_.erase(taskID);
}

void ZADScheduler::executeBlocks() {
    for (const auto& [taskID, task] : blocks_) {
        // Posted asynchronously, so no callback runs while the map is being walked, even one whose
        // queue is the main queue.
        dispatch_async(task.queue, task.block);
    }
}

void ZADScheduler::start() {
    if (timer_) {
        return;
    }
    std::weak_ptr<ZADScheduler> weak = self<ZADScheduler>();
    timer_ = ZADWeakTargetAdditions::zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
        interval_, true, interval_ / 10, [weak](const std::shared_ptr<NSTimer>&) {
            if (auto scheduler = weak.lock()) {
                scheduler->executeBlocks();
            }
        });
}

void ZADScheduler::stop() {
    if (timer_) {
        // Invalidating ends further ticks, and clearing the pointer lets a later start make a new
        // timer.
        timer_->invalidate();
        timer_ = nullptr;
    }
}

std::string ZADScheduler::description() const {
    char text[160];
    std::snprintf(text, sizeof text, "%s %p: %zu blocks, %f interval", className().c_str(),
                  static_cast<const void*>(this), blocks_.size(), interval_);
    return text;
}
