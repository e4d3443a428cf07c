/*
 * Makes an event tied to a store, which it holds only weakly.
 */
#include "platform/eventkit/EKEvent.h"

std::shared_ptr<EKEvent> EKEvent::eventWithEventStore(const std::shared_ptr<EKEventStore>& store) {
    auto event = make<EKEvent>();
    event->eventStore_ = store;
    return event;
}
