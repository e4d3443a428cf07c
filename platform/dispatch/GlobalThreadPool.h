// The worker threads behind the global and serial dispatch queues. Tests can switch it to
// manual stepping: tasks are then held in order and run one by one on the test's thread,
// so "busy" and "late result" cases are reproducible.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

class GlobalThreadPool {
public:
    // Started lazily; its workers are stopped when the program ends (see shutDown).
    static GlobalThreadPool& shared();

    // Queues a task. Tasks sharing a non-null serial key run one at a time, in the order
    // they were submitted; tasks without one may run concurrently. A task that is a write
    // asked for (a picture saved, a cache kept) names it in `write`: the end carries it out
    // even when no worker had come to it yet, within the grace, and names it in a line
    // as not saved when it cannot (see shutDown).
    void submit(const void* serialKey, std::function<void()> task, std::string write = {});

    // How many workers the pool starts: one a CPU the process may run on, at least two.
    static size_t workerCount();

    void setManualStepping(bool manual);
    bool isManualStepping() const;
    // Runs the oldest runnable held task on the calling thread; false when there is none.
    bool runNextTask();
    // Runs tasks until none is runnable, including those the tasks submit.
    void runAllTasks();
    size_t pendingTaskCount() const;

    // How a block run in its serial key's turn ended.
    enum class TurnOutcome { Ran, Dropped, Stalled };
    // Runs `work` on the calling thread as a task of `serialKey`: once every task submitted
    // on that key before it has ended, with the key held while it runs, so that no other
    // task of the key runs meanwhile and those submitted later wait for it. Earlier tasks
    // of the key that no worker has started yet run on the calling thread first. Dropped, unrun,
    // when the pool is stopping or drops its queued work first. Under manual stepping the
    // caller runs the held tasks until its turn comes; Stalled when none is runnable before
    // then (the key is held by the caller's own task: on threads the wait would never end).
    // `runEarlier` runs each such task (given as a block) on the caller's thread; it may
    // set up what the task must see of its thread.
    using EarlierTaskRunner = std::function<void(const std::function<void()>& task)>;
    TurnOutcome runInTurn(const void* serialKey, const std::function<void()>& work,
                          const EarlierTaskRunner& runEarlier);

    // Marks work running outside the pool whose result comes back through a queue (a URL
    // load on its loader's thread): while a mark is held the pool does not count as idle,
    // so waiting for an idle pool waits for that result too. Released on destruction.
    class BusyMark {
    public:
        BusyMark() = default;
        explicit BusyMark(GlobalThreadPool* pool) : pool_(pool) {}
        BusyMark(BusyMark&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)) {}
        BusyMark& operator=(BusyMark&& other) noexcept;
        ~BusyMark();

    private:
        GlobalThreadPool* pool_ = nullptr;
    };
    BusyMark markBusy();

    // Returns once no task is queued or running and no busy mark is held. Under manual
    // stepping the held tasks run on the calling thread meanwhile. Never from a pool task.
    void waitUntilIdle();

    // How long process exit waits for running tasks and the queued writes asked for before
    // leaving their workers behind (2 s unless set; a test of exit sets a short one).
    void setShutdownGrace(std::chrono::milliseconds grace);
    // Asked when the pool stops at the process's end, before it waits for the running tasks:
    // a long task whose result would no longer be delivered (a picture's decode) ends early.
    std::stop_token stopToken() const { return stopSource_.get_token(); }

    // Waits for the running tasks and the busy marks to end, drops every queued task
    // (those they queued included) and goes back to threads (between tests).
    static void resetForTesting();

private:
    // A thread waiting in runInTurn, woken when its key is handed to it or its place
    // dropped.
    struct Turn {
        enum class State { Waiting, Granted, Dropped };
        State state = State::Waiting;
        std::condition_variable changed;
    };
    // Queued work, or the place of a thread waiting for its turn (no work then).
    struct Task {
        const void* serialKey;
        std::function<void()> work;
        Turn* turn = nullptr;
        // What the task writes, when it is a write asked for; else empty.
        std::string write;
    };

    GlobalThreadPool() = default;
    // Runs the oldest task of the key on the calling thread when the key is free and that
    // task is not another caller's turn; false when there is none to run. Called and
    // returns with the lock held.
    bool runEarlierTaskOfKeyLocked(std::unique_lock<std::mutex>& lock, const void* serialKey,
                                   const EarlierTaskRunner& runEarlier);
    // Queued tasks are dropped but for the writes asked for, running ones are asked to stop
    // (stopToken), and the workers are given a moment (the grace) to end them and to carry
    // out those writes; a write still queued then is named in a line as not saved, and a
    // worker stuck in its task is left behind rather than hung on, which ProcessEnd hears
    // of: the process then ends without its static destructors. Once: later calls do
    // nothing.
    void shutDown();
    // The oldest task whose serial queue is not busy, or pending_.end(); never a waiting
    // turn, which is handed its key when the key's previous task finishes.
    std::deque<Task>::iterator findRunnableLocked();
    Task takeLocked(std::deque<Task>::iterator task);
    // Runs a task taken off the queue (its key held) on the calling thread, outside the
    // lock, through `run` when one is given; its captures go before the lock is taken
    // again, and its key is given back however it ends. Called and returns with the lock
    // held.
    void runTakenLocked(std::unique_lock<std::mutex>& lock, Task task,
                        const EarlierTaskRunner& run);
    // runNextTask, with the lock held.
    bool runNextTaskLocked(std::unique_lock<std::mutex>& lock);
    // Holds the key for a task or turn that starts running.
    void startLocked(const void* serialKey);
    void finishLocked(const void* serialKey);
    // Once the key is free: hands it to its next queued entry when that is a waiting
    // turn, else wakes a worker when a task of the key is queued.
    void startNextInQueueLocked(const void* serialKey);
    // Empties the queue but for the writes asked for when `keepWrites`, telling the waiting
    // turns they were dropped; the tasks are returned to be destroyed outside the lock.
    std::deque<Task> dropPendingLocked(bool keepWrites = false);
    void startWorkersLocked();
    void workerLoop(size_t index);
    bool isIdleLocked() const { return pending_.empty() && running_ == 0 && busyMarks_ == 0; }
    void releaseBusyMark();

    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable workerExited_;
    // Signalled whenever a task ends or a busy mark is released.
    std::condition_variable progress_;
    std::deque<Task> pending_;
    std::unordered_set<const void*> busySerialKeys_;
    std::vector<std::thread> workers_;
    std::vector<bool> workerExitedFlags_;
    size_t running_ = 0;
    size_t busyMarks_ = 0;
    bool manual_ = false;
    std::chrono::milliseconds shutdownGrace_{2000};
    bool stopping_ = false;
    std::stop_source stopSource_;
};
