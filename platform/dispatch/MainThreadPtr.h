// A shared reference to something that must be let go on the main thread (whatever owns a
// view, a web view or a media pipeline), for blocks and queues that run elsewhere. Where a
// copy dies off the main thread, its reference is handed to the main queue, which lets it
// go there; so a block on a serial queue or the pool may hold the last reference safely.
//
//     MainThreadPtr<ZADSDKCoreControllerDelegate> delegate = asker;
//     dispatch_async(lockQueue_, [delegate] { ... }); // dies on the queue: released on main
//
// Copies share the object as a std::shared_ptr does; it compares by what it points to.
#pragma once

#include <memory>
#include <utility>

namespace MainThreadRelease {
// Lets go of `object` now on the main thread, else from a task of the main queue.
void release(std::shared_ptr<const void> object);
} // namespace MainThreadRelease

template <class T> class MainThreadPtr {
public:
    MainThreadPtr() = default;
    MainThreadPtr(std::shared_ptr<T> object) : object_(std::move(object)) {}
    MainThreadPtr(const MainThreadPtr&) = default;
    MainThreadPtr(MainThreadPtr&& other) noexcept : object_(std::move(other.object_)) {}
    // The reference held before goes the same way as at destruction.
    MainThreadPtr& operator=(MainThreadPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~MainThreadPtr() {
        if (object_) {
            MainThreadRelease::release(std::move(object_));
        }
    }

    T* get() const { return object_.get(); }
    T* operator->() const { return object_.get(); }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return static_cast<bool>(object_); }
    // A plain reference, for the main thread or for handing on to a call.
    const std::shared_ptr<T>& shared() const { return object_; }

    friend bool operator==(const MainThreadPtr& a, const MainThreadPtr& b) {
        return a.get() == b.get();
    }

private:
    std::shared_ptr<T> object_;
};
