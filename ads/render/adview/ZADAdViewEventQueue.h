// The engine events an ad view holds for its page while the page loads (from a load until
// it finishes): they wait in order, at most kMaximumQueuedEvents of them and none longer
// than kMaximumKeptEventText bytes; others are dropped and logged. A failed load keeps
// them waiting; a new load drops them. Main thread.
#pragma once

#include "platform/foundation/ErrorOr.h"

#include <cstddef>
#include <deque>
#include <string>

class ZADAdViewEventQueue {
public:
    // Engine events that wait for a page at most.
    static constexpr size_t kMaximumQueuedEvents = 20;
    // The longest event's call kept for later, in bytes.
    static constexpr size_t kMaximumKeptEventText = 64 * 1024;

    // Whether events wait (a page loads); they do until the first page finishes.
    bool isSuspended() const { return suspended_; }
    // Drops the waiting events; new ones wait until the queue resumes.
    void cancelAndSuspend();
    // The waiting events' calls, oldest first, handed back; new events no longer wait.
    std::deque<std::string> resume();
    // Keeps the call of the named event for the page, unless too many wait, its
    // parameters are not JSON (`script`'s error) or it is too long (each logged).
    void enqueueEventNameScript(const std::string& name, ErrorOr<std::string> script);
    size_t count() const { return events_.size(); }

private:
    // The calls of engine events waiting for the page, oldest first.
    std::deque<std::string> events_;
    bool suspended_ = true;
};
