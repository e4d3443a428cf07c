// A value that several threads read and write, held together with the mutex that guards
// it, so that it cannot be reached without the lock. For a value shared between an
// object's queue and the main thread where a queue of its own would be too much; state
// that lives on a queue needs no lock.
//
//     Locked<std::string> requestID_;
//
//     requestID_.store(requestID);                       // from the controller's queue
//     if (parameters.at("id") != requestID_.load()) {    // on the main thread
//
//     counts_.withLock([&](Counts& counts) { ++counts[key]; });
//
// What the value held before a store or exchange is destroyed outside the lock: it may be
// the last owner of an object whose destructor takes the lock again.
#pragma once

#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

template <class T> class Locked {
public:
    Locked() = default;
    explicit Locked(T value) : value_(std::move(value)) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    // A copy of the value.
    T load() const {
        std::lock_guard hold(mutex_);
        return value_;
    }
    void store(T value) { exchange(std::move(value)); }
    // Stores `value` and returns what was held.
    T exchange(T value) {
        std::lock_guard hold(mutex_);
        return std::exchange(value_, std::move(value));
    }

    // Calls `access` with the value, under the lock, and returns what it returns; never a
    // reference, which would outlive the lock.
    template <class Access> auto withLock(Access&& access) {
        using Result = std::invoke_result_t<Access, T&>;
        static_assert(!std::is_reference_v<Result>, "a reference into the value escapes the lock");
        std::lock_guard hold(mutex_);
        return std::invoke(std::forward<Access>(access), value_);
    }
    template <class Access> auto withLock(Access&& access) const {
        using Result = std::invoke_result_t<Access, const T&>;
        static_assert(!std::is_reference_v<Result>, "a reference into the value escapes the lock");
        std::lock_guard hold(mutex_);
        return std::invoke(std::forward<Access>(access), value_);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};
