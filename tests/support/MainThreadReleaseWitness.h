// A stand-in for what a block holds that must be let go on the main thread (an object
// owning a view): each copy of it dropped on another thread is counted. Whichever thread
// happens to drop a shared object last, a worker that keeps a reference of its own drops
// that one on the worker every time, so the count shows the fault whatever the order.
#pragma once

#include "platform/base/NSThread.h"

#include <atomic>
#include <utility>

class MainThreadReleaseWitness {
public:
    explicit MainThreadReleaseWitness(std::atomic<int>& offMainReleases)
        : offMainReleases_(&offMainReleases) {}
    MainThreadReleaseWitness(const MainThreadReleaseWitness&) = default;
    // A copy moved from holds nothing, so its end is no release.
    MainThreadReleaseWitness(MainThreadReleaseWitness&& other) noexcept
        : offMainReleases_(std::exchange(other.offMainReleases_, nullptr)) {}
    MainThreadReleaseWitness& operator=(const MainThreadReleaseWitness&) = delete;
    ~MainThreadReleaseWitness() {
        if (offMainReleases_ && !NSThread::isMainThread()) {
            ++*offMainReleases_;
        }
    }

private:
    std::atomic<int>* offMainReleases_;
};
