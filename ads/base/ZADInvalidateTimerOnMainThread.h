// How the engine ends a timer from any thread: a timer belongs to the main thread's run
// loop, but its owner (a slot, a fetcher) may be let go, or stopped on its way out, on
// whatever thread held it last.
#pragma once

#include <memory>

class NSTimer;

// On the main thread: invalidates `timer` at once, so it never fires after this returns.
// Elsewhere: queues the invalidation on the main queue; until it runs the timer may still
// fire, so its action must hold what it acts on weakly. Does nothing for nullptr.
void ZADInvalidateTimerOnMainThread(std::shared_ptr<NSTimer> timer);
