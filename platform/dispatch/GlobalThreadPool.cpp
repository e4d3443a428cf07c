#include "platform/dispatch/GlobalThreadPool.h"

#include "platform/base/ProcessEnd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sched.h>

void GlobalThreadPool::setShutdownGrace(std::chrono::milliseconds grace) {
    std::lock_guard lock(mutex_);
    shutdownGrace_ = grace;
}

GlobalThreadPool& GlobalThreadPool::shared() {
    // Never freed: a worker left behind at exit may still touch it.
    static GlobalThreadPool* pool = [] {
        auto* made = new GlobalThreadPool();
        // The program stops it before main returns; a process that does not (a test
        // program) at exit, which then ends at once when a worker had to be left running,
        // with the status it exits with.
        ProcessEnd::shared().add(ProcessEnd::Stage::Pools, [made] { made->shutDown(); });
        on_exit(
            [](int status, void* stopped) {
                static_cast<GlobalThreadPool*>(stopped)->shutDown();
                ProcessEnd::shared().endIfCannotReturn(status);
            },
            made);
        return made;
    }();
    return *pool;
}

void GlobalThreadPool::shutDown() {
    std::unique_lock lock(mutex_);
    if (stopping_) {
        return;
    }
    stopping_ = true;
    std::deque<Task> dropped = dropPendingLocked(true);
    workAvailable_.notify_all();
    lock.unlock();
    // Outside the lock: the running tasks' stop callbacks run here.
    stopSource_.request_stop();
    lock.lock();
    workerExited_.wait_for(lock, shutdownGrace_, [this] {
        return std::all_of(workerExitedFlags_.begin(), workerExitedFlags_.end(),
                           [](bool exited) { return exited; });
    });
    std::deque<Task> unsaved = dropPendingLocked();
    if (!unsaved.empty()) {
        std::string names;
        for (const Task& task : unsaved) {
            names += (names.empty() ? "" : ", ") + task.write;
        }
        std::fprintf(stderr, "GlobalThreadPool: not saved at exit: %s\n", names.c_str());
    }
    for (size_t i = 0; i < workers_.size(); ++i) {
        if (workerExitedFlags_[i]) {
            workers_[i].join();
        } else {
            std::fprintf(stderr, "GlobalThreadPool: a task is still running at exit\n");
            workers_[i].detach();
            ProcessEnd::shared().noteThreadLeftRunning();
        }
    }
    lock.unlock();
}

void GlobalThreadPool::submit(const void* serialKey, std::function<void()> task,
                              std::string write) {
    if (!task) {
        std::fprintf(stderr, "GlobalThreadPool: ignoring an empty task\n");
        return;
    }
    std::lock_guard lock(mutex_);
    if (stopping_) {
        if (!write.empty()) {
            std::fprintf(stderr, "GlobalThreadPool: not saved at exit: %s\n", write.c_str());
        }
        return;
    }
    pending_.push_back(Task{serialKey, std::move(task), nullptr, std::move(write)});
    if (manual_) {
        progress_.notify_all();
    } else {
        startWorkersLocked();
        workAvailable_.notify_one();
    }
}

void GlobalThreadPool::setManualStepping(bool manual) {
    std::lock_guard lock(mutex_);
    manual_ = manual;
    if (!manual_ && !pending_.empty()) {
        startWorkersLocked();
        workAvailable_.notify_all();
    }
}

bool GlobalThreadPool::isManualStepping() const {
    std::lock_guard lock(mutex_);
    return manual_;
}

bool GlobalThreadPool::runNextTask() {
    std::unique_lock lock(mutex_);
    return runNextTaskLocked(lock);
}

bool GlobalThreadPool::runNextTaskLocked(std::unique_lock<std::mutex>& lock) {
    auto next = findRunnableLocked();
    if (next == pending_.end()) {
        return false;
    }
    runTakenLocked(lock, takeLocked(next), nullptr);
    return true;
}

void GlobalThreadPool::runTakenLocked(std::unique_lock<std::mutex>& lock, Task task,
                                      const EarlierTaskRunner& run) {
    lock.unlock();
    // The captures go outside the lock; the key is given back however the task ends (which
    // hands a waiting caller its turn when it is next), or its queue would stay held for good.
    struct GiveBack {
        GlobalThreadPool& pool;
        Task& task;
        std::unique_lock<std::mutex>& lock;
        ~GiveBack() {
            task.work = nullptr;
            lock.lock();
            pool.finishLocked(task.serialKey);
        }
    } giveBack{*this, task, lock};
    if (run) {
        run(task.work);
    } else {
        task.work();
    }
}

void GlobalThreadPool::runAllTasks() {
    while (runNextTask()) {
    }
}

size_t GlobalThreadPool::pendingTaskCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

GlobalThreadPool::TurnOutcome GlobalThreadPool::runInTurn(const void* serialKey,
                                                          const std::function<void()>& work,
                                                          const EarlierTaskRunner& runEarlier) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
        return TurnOutcome::Dropped;
    }
    const bool queueFree =
        !busySerialKeys_.contains(serialKey) &&
        std::none_of(pending_.begin(), pending_.end(),
                     [serialKey](const Task& task) { return task.serialKey == serialKey; });
    if (queueFree) {
        startLocked(serialKey);
    } else {
        Turn turn;
        pending_.push_back(Task{serialKey, nullptr, &turn, {}});
        while (turn.state == Turn::State::Waiting) {
            if (!manual_) {
                // The key's earlier tasks that no worker has started run here, in order,
                // rather than the caller waiting for a worker of a busy pool to come to
                // them: the caller would wait that long anyway.
                if (runEarlierTaskOfKeyLocked(lock, serialKey, runEarlier)) {
                    continue;
                }
                turn.changed.wait(lock);
                continue;
            }
            if (!runNextTaskLocked(lock) && turn.state == Turn::State::Waiting) {
                pending_.erase(
                    std::find_if(pending_.begin(), pending_.end(),
                                 [&turn](const Task& task) { return task.turn == &turn; }));
                return TurnOutcome::Stalled;
            }
        }
        if (turn.state == Turn::State::Dropped) {
            return TurnOutcome::Dropped;
        }
    }
    runTakenLocked(lock, Task{serialKey, [&work] { work(); }, nullptr, {}}, nullptr);
    return TurnOutcome::Ran;
}

bool GlobalThreadPool::runEarlierTaskOfKeyLocked(std::unique_lock<std::mutex>& lock,
                                                 const void* serialKey,
                                                 const EarlierTaskRunner& runEarlier) {
    if (busySerialKeys_.contains(serialKey)) {
        return false;
    }
    auto next = std::find_if(pending_.begin(), pending_.end(),
                             [serialKey](const Task& task) { return task.serialKey == serialKey; });
    // Another caller's turn comes first: it is that caller's to take.
    if (next == pending_.end() || next->turn) {
        return false;
    }
    runTakenLocked(lock, takeLocked(next), runEarlier);
    return true;
}

GlobalThreadPool::BusyMark& GlobalThreadPool::BusyMark::operator=(BusyMark&& other) noexcept {
    if (this != &other) {
        if (pool_) {
            pool_->releaseBusyMark();
        }
        pool_ = std::exchange(other.pool_, nullptr);
    }
    return *this;
}

GlobalThreadPool::BusyMark::~BusyMark() {
    if (pool_) {
        pool_->releaseBusyMark();
    }
}

GlobalThreadPool::BusyMark GlobalThreadPool::markBusy() {
    std::lock_guard lock(mutex_);
    ++busyMarks_;
    return BusyMark(this);
}

void GlobalThreadPool::releaseBusyMark() {
    std::lock_guard lock(mutex_);
    --busyMarks_;
    progress_.notify_all();
}

void GlobalThreadPool::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    while (!isIdleLocked()) {
        if (manual_ && runNextTaskLocked(lock)) {
            continue;
        }
        // Threads finishing tasks, or outside work ending (which may queue more).
        progress_.wait(lock);
    }
}

void GlobalThreadPool::resetForTesting() {
    GlobalThreadPool& pool = shared();
    std::unique_lock lock(pool.mutex_);
    // Held while the work under way ends, so that what it submits is dropped too: a task
    // still running, or a load still completing, would otherwise reach into the next test.
    pool.manual_ = true;
    pool.progress_.wait(lock, [&pool] { return pool.running_ == 0 && pool.busyMarks_ == 0; });
    std::deque<Task> dropped = pool.dropPendingLocked();
    pool.manual_ = false;
    lock.unlock();
    // Destroyed outside the lock: their captures may submit in turn.
    dropped.clear();
}

std::deque<GlobalThreadPool::Task>::iterator GlobalThreadPool::findRunnableLocked() {
    return std::find_if(pending_.begin(), pending_.end(), [this](const Task& task) {
        return !task.turn && (!task.serialKey || !busySerialKeys_.contains(task.serialKey));
    });
}

GlobalThreadPool::Task GlobalThreadPool::takeLocked(std::deque<Task>::iterator task) {
    Task taken = std::move(*task);
    pending_.erase(task);
    startLocked(taken.serialKey);
    return taken;
}

void GlobalThreadPool::startLocked(const void* serialKey) {
    if (serialKey) {
        busySerialKeys_.insert(serialKey);
    }
    ++running_;
}

void GlobalThreadPool::finishLocked(const void* serialKey) {
    --running_;
    progress_.notify_all();
    if (serialKey) {
        busySerialKeys_.erase(serialKey);
        startNextInQueueLocked(serialKey);
    }
}

void GlobalThreadPool::startNextInQueueLocked(const void* serialKey) {
    auto next = std::find_if(pending_.begin(), pending_.end(),
                             [serialKey](const Task& task) { return task.serialKey == serialKey; });
    if (next == pending_.end()) {
        // Nothing waits for this queue: no worker is woken for nothing (a sync that ends
        // on the main thread would otherwise wake them all and meet them at the lock).
        return;
    }
    if (Turn* turn = next->turn) {
        pending_.erase(next);
        startLocked(serialKey);
        turn->state = Turn::State::Granted;
        turn->changed.notify_one();
    } else if (!manual_) {
        workAvailable_.notify_one();
    }
}

std::deque<GlobalThreadPool::Task> GlobalThreadPool::dropPendingLocked(bool keepWrites) {
    std::deque<Task> dropped;
    std::deque<Task> kept;
    for (Task& task : pending_) {
        if (keepWrites && !task.write.empty()) {
            kept.push_back(std::move(task));
            continue;
        }
        if (task.turn) {
            task.turn->state = Turn::State::Dropped;
            task.turn->changed.notify_one();
            task.turn = nullptr;
        }
        dropped.push_back(std::move(task));
    }
    pending_.swap(kept);
    return dropped;
}

void GlobalThreadPool::startWorkersLocked() {
    if (!workers_.empty()) {
        return;
    }
    const size_t count = workerCount();
    workerExitedFlags_.assign(count, false);
    for (size_t i = 0; i < count; ++i) {
        workers_.emplace_back([this, i] { workerLoop(i); });
    }
}

size_t GlobalThreadPool::workerCount() {
    // The CPUs this process may run on (a container's or taskset's share), not the
    // machine's: more workers than that only take turns on the same cores.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const size_t usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                              ? static_cast<size_t>(CPU_COUNT(&allowed))
                              : std::thread::hardware_concurrency();
    return std::max<size_t>(2, usable);
}

void GlobalThreadPool::workerLoop(size_t index) {
    std::unique_lock lock(mutex_);
    while (true) {
        workAvailable_.wait(lock, [this] {
            return stopping_ || (!manual_ && findRunnableLocked() != pending_.end());
        });
        // Once stopping, what is still queued is the writes asked for, which run first.
        const auto next = manual_ ? pending_.end() : findRunnableLocked();
        if (next == pending_.end()) {
            break; // stopping
        }
        runTakenLocked(lock, takeLocked(next), nullptr);
    }
    workerExitedFlags_[index] = true;
    workerExited_.notify_all();
}
