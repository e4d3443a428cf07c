/*
 * Drops an adapter and connector on a later main-queue turn instead of inside the call that let
 * them go.
 */
#include "ads/adapters/ZADMPresentationHold.h"

#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "platform/dispatch/DispatchQueue.h"

void ZADMPresentationHold::releaseLater() {
    auto held = take();
    if (!held.adapter && !held.connector) {
        return;
    }
    // The empty task's capture owns the pair until the queue discards the task after running it.
    DispatchQueue::mainQueue()->async([held = std::move(held)] {});
}
