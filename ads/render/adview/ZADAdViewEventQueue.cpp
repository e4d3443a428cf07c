/*
 * Holds the engine event calls that wait while a page loads. enqueueEventNameScript appends each
 * accepted call, cancelAndSuspend empties and suspends the queue, and resume hands the waiting
 * calls back oldest first.
 */
#include "ads/render/adview/ZADAdViewEventQueue.h"

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"

void ZADAdViewEventQueue::cancelAndSuspend() {
    events_.clear();
    suspended_ = true;
}

std::deque<std::string> ZADAdViewEventQueue::resume() {
    suspended_ = false;
    auto waiting = std::move(events_);
    // A moved-from deque is valid but unspecified, so clearing it leaves the queue surely empty.
    events_.clear();
    return waiting;
}

void ZADAdViewEventQueue::enqueueEventNameScript(const std::string& name,
                                                 ErrorOr<std::string> script) {
    if (events_.size() >= kMaximumQueuedEvents) {
        NSLog("ZADAdView: the engine event %@ was dropped: %@ events already wait for the page",
              name, events_.size());
        return;
    }
    if (script.hasError()) {
        NSLog("ZADAdView: the engine event %@ was not sent: its parameters are not JSON (%@)", name,
              script.error()->localizedDescription());
        return;
    }
    // Strictly greater drops: a 65,536-byte call is kept, a 65,537-byte one is dropped and logged.
    if (script.value().size() > kMaximumKeptEventText) {
        NSLog("ZADAdView: the engine event %@ was dropped: %@ bytes cannot wait for the page", name,
              script.value().size());
        return;
    }
    events_.push_back(std::move(script).value());
}
