#include "platform/dispatch/GlobalThreadPool.h"

#include "platform/base/FileWriteScope.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessEnd.h"
#include "platform/dispatch/dispatch.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class GlobalThreadPoolTest : public ::testing::Test {
protected:
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    GlobalThreadPool& pool = GlobalThreadPool::shared();
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    std::vector<std::string> steps;
};

// The shape of a "drop requests while busy" object: a request starts background work only
// when none is in flight; the work reports back on the main queue.
TEST_F(GlobalThreadPoolTest, ManualSteppingRunsExactlyOneTaskAtATime) {
    bool busy = false;
    int started = 0;
    int reported = 0;
    auto request = [&] {
        if (busy) {
            return;
        }
        busy = true;
        dispatch_async(global, [&] {
            ++started;
            dispatch_async(dispatch_get_main_queue(), [&] {
                busy = false;
                ++reported;
            });
        });
    };
    request();
    request();
    EXPECT_EQ(pool.pendingTaskCount(), 1u) << "the second request was dropped";
    ASSERT_TRUE(pool.runNextTask());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(reported, 0) << "the result arrives only when the main loop runs";
    request();
    EXPECT_EQ(pool.pendingTaskCount(), 0u) << "still busy until the main loop ran";
    environment.runUntilIdle();
    EXPECT_EQ(reported, 1);
    request();
    EXPECT_EQ(pool.pendingTaskCount(), 1u);
}

TEST_F(GlobalThreadPoolTest, HeldTasksRunInSubmissionOrderIncludingTheirOwn) {
    dispatch_queue_t serial = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
    dispatch_async(serial, [&] { steps.push_back("serial 1"); });
    dispatch_async(global, [&] {
        steps.push_back("global 1");
        dispatch_async(global, [&] { steps.push_back("global 2, submitted by global 1"); });
    });
    dispatch_async(serial, [&] { steps.push_back("serial 2"); });
    EXPECT_EQ(pool.pendingTaskCount(), 3u);
    EXPECT_TRUE(steps.empty()) << "nothing runs by itself";

    ASSERT_TRUE(pool.runNextTask());
    EXPECT_EQ(steps, (std::vector<std::string>{"serial 1"}));
    pool.runAllTasks();
    EXPECT_EQ(steps, (std::vector<std::string>{"serial 1", "global 1", "serial 2",
                                               "global 2, submitted by global 1"}));
    EXPECT_FALSE(pool.runNextTask());
}

TEST_F(GlobalThreadPoolTest, SerialQueueStaysOneAtATimeWhenStepsNest) {
    dispatch_queue_t serial = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
    dispatch_async(serial, [&] {
        dispatch_async(serial, [&] { steps.push_back("second"); });
        dispatch_async(global, [&] { steps.push_back("global"); });
        // Stepping from inside the first task may run the global task, never the second
        // task of the busy serial queue.
        while (pool.runNextTask()) {
        }
        steps.push_back("first done");
    });
    pool.runAllTasks();
    EXPECT_EQ(steps, (std::vector<std::string>{"global", "first done", "second"}));
}

TEST_F(GlobalThreadPoolTest, HeldTasksRunOnThreadsWhenSteppingEnds) {
    std::optional<std::thread::id> ranOn;
    dispatch_async(global, [&] { ranOn = std::this_thread::get_id(); });
    pool.setManualStepping(false);
    pool.waitUntilIdle();
    ASSERT_TRUE(ranOn.has_value());
    EXPECT_NE(*ranOn, std::this_thread::get_id());
}

// The shape of a URL load: work on a thread of its own marks the pool busy, and its
// result comes back as a task. Waiting for the pool waits for that result too.
TEST_F(GlobalThreadPoolTest, WaitingForIdleCoversBusyMarksAndWhatTheyQueue) {
    std::promise<void> started;
    bool late = false;
    GlobalThreadPool::BusyMark mark = pool.markBusy();
    dispatch_async(global, [&] { started.set_value(); });
    std::thread loader([&, mark = std::move(mark)]() mutable {
        started.get_future().wait(); // the held task ran inside waitUntilIdle
        dispatch_async(global, [&] { late = true; });
        mark = {};
    });
    pool.waitUntilIdle();
    loader.join();
    EXPECT_TRUE(late);
    EXPECT_EQ(pool.pendingTaskCount(), 0u);
}

TEST(GlobalThreadPoolThreadsTest, RunUntilIdleFollowsWorkBetweenTheMainLoopAndThePool) {
    TaskEnvironment environment; // threaded global queues
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    std::vector<std::string> steps;
    dispatch_async(global, [&] {
        dispatch_async(dispatch_get_main_queue(), [&] {
            steps.push_back("main 1");
            dispatch_async(global, [&] {
                dispatch_async(dispatch_get_main_queue(), [&] { steps.push_back("main 2"); });
            });
        });
    });
    environment.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"main 1", "main 2"}));
}

// A sync onto a serial queue with work queued before it does not wait for a worker of a
// busy pool to come to that work: the caller runs it, in order, then its own block.
TEST(GlobalThreadPoolThreadsTest, ASyncRunsItsQueuesEarlierTasksWhileEveryWorkerIsBusy) {
    TaskEnvironment environment; // threaded global queues
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    const size_t workers = GlobalThreadPool::workerCount();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::promise<void>> started(workers);
    for (auto& worker : started) {
        dispatch_async(global, [&worker, released] {
            worker.set_value();
            released.wait();
        });
    }
    for (auto& worker : started) {
        worker.get_future().wait();
    }
    dispatch_queue_t queue = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
    std::vector<std::string> steps;
    std::thread::id earlierThread;
    dispatch_async(queue, [&] {
        steps.push_back("earlier");
        earlierThread = std::this_thread::get_id();
    });
    auto synced = std::async(std::launch::async, [&] {
        dispatch_sync(queue, [&] { steps.push_back("mine"); });
        return std::this_thread::get_id();
    });
    // Bounds the failure only: a passing sync ends at once.
    const bool ended = synced.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(ended) << "the sync waited for the busy pool";
    EXPECT_EQ(steps, (std::vector<std::string>{"earlier", "mine"}));
    EXPECT_EQ(earlierThread, synced.get());
    environment.runUntilIdle();
}

TEST(GlobalThreadPoolExitTest, ProcessExitDoesNotHangOnABusyWorker) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GlobalThreadPool::shared().setShutdownGrace(std::chrono::milliseconds(10));
            std::promise<void> never;
            auto started = std::make_shared<std::promise<void>>();
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                           [&never, started] {
                               started->set_value();
                               never.get_future().wait();
                           });
            started->get_future().wait();
            for (int i = 0; i < 100; ++i) {
                dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                               [] {});
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "still running at exit");
}

// The pool's first task in a process allowed one CPU, in a child of its own (the pool
// starts its workers once); it writes how many threads the start added.
void startThePoolOnOneCPU(const std::vector<std::string>&, int writeFd) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        _exit(5);
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    if (sched_setaffinity(0, sizeof one, &one) != 0) {
        _exit(6);
    }
    const auto threads = [] {
        const std::filesystem::directory_iterator tasks("/proc/self/task");
        return std::distance(begin(tasks), end(tasks));
    };
    // A sanitizer's runtime starts a thread of its own with the first thread made: made
    // and gone here, so that only the pool's workers are counted.
    std::thread([] {}).join();
    const auto before = threads();
    std::promise<void> ran;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [&ran] { ran.set_value(); });
    ran.get_future().wait();
    const std::string added = std::to_string(threads() - before);
    if (write(writeFd, added.data(), added.size()) != static_cast<ssize_t>(added.size())) {
        _exit(7);
    }
}
const ChildProcess::Registration kStartThePoolOnOneCPU("start-the-pool-on-one-cpu",
                                                       &startThePoolOnOneCPU);

// Workers beyond the CPUs the process may use only take turns on them: a process held to
// one CPU starts the pool's least, two workers, not one a CPU of the machine.
TEST(GlobalThreadPoolStartTest, APoolAllowedOneCPUStartsTwoWorkers) {
    const auto result = ChildProcess::run("start-the-pool-on-one-cpu");
    ASSERT_TRUE(result.ended);
    ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
    EXPECT_EQ(result.written, "2");
}

// The program's end with a task still running, in a child of this program's own that ends
// as the program does: the end's stages, then exit with the status. Its arguments: whether
// the task stops when asked, the status, and the file an unstoppable task writes.
void endWithATaskRunning(const std::vector<std::string>& arguments, int writeFd) {
    const bool stoppable = arguments.at(0) == "stoppable";
    const int status = std::stoi(arguments.at(1));
    const std::string file = arguments.at(2);
    // For the task that stops, the grace only bounds a failure.
    GlobalThreadPool::shared().setShutdownGrace(stoppable ? std::chrono::milliseconds(30000)
                                                          : std::chrono::milliseconds(10));
    // Lines as the program prints its scenario's, left in the C and C++ streams' buffers.
    std::ios::sync_with_stdio(false);
    if (dup2(writeFd, STDOUT_FILENO) < 0) {
        _exit(5);
    }
    std::printf("printed\n");
    std::cout << "streamed\n";
    // Says so when the static objects are destroyed.
    struct Witness {
        ~Witness() {
            const std::string line = "statics destroyed\n";
            const ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
            static_cast<void>(written);
        }
    };
    static const Witness witness;
    const dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    auto started = std::make_shared<std::promise<void>>();
    if (stoppable) {
        dispatch_async(global, [started] {
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            started->set_value();
            never.wait(lock, GlobalThreadPool::shared().stopToken(), [] { return false; });
        });
    } else {
        // Past the grace and the pools' stage it writes its file in parts, a temporary
        // renamed at the end, as a save does: the whole task holds a scope, and its last
        // step another inside it, taken once the end is under way.
        auto displayEnds = std::make_shared<std::promise<void>>();
        ProcessEnd::shared().add(ProcessEnd::Stage::Display,
                                 [displayEnds] { displayEnds->set_value(); });
        dispatch_async(global, [started, displayEnds, file] {
            const FileWriteScope writing(file);
            started->set_value();
            displayEnds->get_future().wait();
            {
                std::ofstream part(file + ".part", std::ios::binary);
                const std::string chunk(64 * 1024, 'x');
                for (int i = 0; i < 128; ++i) {
                    part << chunk;
                }
            }
            const FileWriteScope renaming(file);
            std::rename((file + ".part").c_str(), file.c_str());
        });
        // And one that never ends, as a decode that does not stop.
        dispatch_async(global, [] { std::promise<void>().get_future().wait(); });
    }
    started->get_future().wait();
    ProcessEnd::shared().run();
    ProcessEnd::shared().endIfCannotReturn(status);
    std::cout << "returned\n";
    std::exit(status);
}
const ChildProcess::Registration kEndWithATaskRunning("end-with-a-task-running",
                                                      &endWithATaskRunning);

// A task that stops when the pool asks lets the program end as usual. One that cannot be
// stopped makes it end at once without its static destructors, which the task may still
// be using, but only once a file it writes is whole, with the output flushed and the
// program's status.
TEST(GlobalThreadPoolExitTest, ATaskOutlivingItsGraceEndsTheProcessAfterItsWrites) {
    const struct {
        const char* task;
        int status;
        bool returns;
    } cases[] = {
        {"stoppable", 0, true},
        {"unstoppable", 0, false},
        {"unstoppable", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.task << ", status " << c.status);
        const TempFolder folder;
        const std::string file = folder.file("written");
        const auto result =
            ChildProcess::run("end-with-a-task-running", {c.task, std::to_string(c.status), file});
        ASSERT_TRUE(result.ended);
        ASSERT_TRUE(WIFEXITED(result.status)) << result.status;
        EXPECT_EQ(WEXITSTATUS(result.status), c.status);
        EXPECT_NE(result.written.find("printed\n"), std::string::npos) << result.written;
        EXPECT_NE(result.written.find("streamed\n"), std::string::npos) << result.written;
        for (const char* line : {"returned\n", "statics destroyed\n"}) {
            EXPECT_EQ(result.written.find(line) != std::string::npos, c.returns)
                << line << " in " << result.written;
        }
        if (!c.returns) {
            std::error_code error;
            EXPECT_EQ(std::filesystem::file_size(file, error), 128u * 64 * 1024) << error.message();
            EXPECT_FALSE(std::filesystem::exists(file + ".part"));
        }
    }
}

// The end with writes asked for on a serial queue, in a child of this program's own: the
// first holds the queue until the pool stops (then writes its file, or never ends and holds
// its write scope for good), the second waits behind it. Its arguments: "carried" or
// "stuck", and the folder the files go to. What it prints on the standard error goes to
// the parent.
void endWithWritesQueued(const std::vector<std::string>& arguments, int writeFd) {
    const bool stuck = arguments.at(0) == "stuck";
    const std::filesystem::path folder = arguments.at(1);
    if (dup2(writeFd, STDERR_FILENO) < 0) {
        _exit(5);
    }
    // For the write that ends, the grace only bounds a failure; the stuck one is left at
    // once, and so is its scope.
    GlobalThreadPool::shared().setShutdownGrace(stuck ? std::chrono::milliseconds(10)
                                                      : std::chrono::milliseconds(30000));
    FileWriteScope::setWaitBound(std::chrono::milliseconds(10));
    const dispatch_queue_t queue = dispatch_queue_create("saves", DISPATCH_QUEUE_SERIAL);
    auto started = std::make_shared<std::promise<void>>();
    const auto write = [folder](const std::string& name) { std::ofstream(folder / name) << name; };
    queue->asyncWrite("the first file", [=] {
        const FileWriteScope writing("the first file");
        // Until the pool stops, which it asks once it has chosen what of its queue to keep.
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock lock(mutex);
        started->set_value();
        stopped.wait(lock, GlobalThreadPool::shared().stopToken(), [] { return false; });
        if (stuck) {
            std::promise<void>().get_future().wait();
        }
        write("first");
    });
    queue->asyncWrite("the second file", [=] { write("second"); });
    started->get_future().wait();
    ProcessEnd::shared().run();
    ProcessEnd::shared().endIfCannotReturn(0);
    std::exit(0);
}
const ChildProcess::Registration kEndWithWritesQueued("end-with-writes-queued",
                                                      &endWithWritesQueued);

// A write asked for that no worker had come to when the program ends is carried out before
// the end, or, when its queue never frees within the grace, named as not saved; a write
// under way that never ends holds the end only for the bound, and is named as left.
TEST(GlobalThreadPoolExitTest, QueuedWritesAreCarriedOutOrNamedAndAStuckWriteIsLeft) {
    const struct {
        const char* mode;
        bool written;
    } cases[] = {{"carried", true}, {"stuck", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const TempFolder folder;
        const auto result = ChildProcess::run("end-with-writes-queued", {c.mode, folder.path()},
                                              std::chrono::seconds(30));
        ASSERT_TRUE(result.ended) << "the end waited for a write that never ends";
        ASSERT_TRUE(WIFEXITED(result.status)) << result.status;
        EXPECT_EQ(WEXITSTATUS(result.status), 0);
        EXPECT_EQ(std::filesystem::exists(folder.file("first")), c.written);
        EXPECT_EQ(std::filesystem::exists(folder.file("second")), c.written);
        const bool named =
            result.written.find("not saved at exit: the second file\n") != std::string::npos;
        EXPECT_EQ(named, !c.written) << result.written;
        const bool left =
            result.written.find("left unfinished at exit: the first file\n") != std::string::npos;
        EXPECT_EQ(left, !c.written) << result.written;
    }
}

} // namespace
