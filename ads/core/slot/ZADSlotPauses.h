// What pauses a slot: its reload timer stops while the application is inactive and while
// a full-screen presentation of an ad is up (any slot's or a mediated network's, from any
// sender), and runs again after, when it may; the ad's video does not play on behind a
// full-screen screen; the active view samples the application's going and coming back.
// Main thread.
#pragma once

#include <memory>

class NSObject;
struct ZADSlotContext;

class ZADSlotPauses {
public:
    // Observes the notifications while `observer` (the slot) lives.
    static void observeForContext(const std::shared_ptr<NSObject>& observer,
                                  const std::weak_ptr<ZADSlotContext>& context);
    // Whether the ad's page may start its video now: not while a full-screen presentation
    // is up that is not the ad's own; then it is held as one paused for it, and plays once
    // the last one has ended.
    static bool mayPlayVideo(ZADSlotContext& context);
};
