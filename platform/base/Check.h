// Rules of the code checked where they hold, so that breaking one stops the program at the
// place it happened instead of corrupting state far from it. A failed check prints where it
// failed (file, line and function) and what it checked to stderr, then aborts.
//
// CHECK stays in every build: for what must never happen, and what costs a comparison.
//
//     CHECK(cells.size() == layout->cellCount());
//
// DCHECK runs in the debug builds only (those without NDEBUG: the sanitizer trees). In
// the shipped build the condition is still compiled, so it cannot rot, but never run: it
// may cost more, and must have no effect.
//
//     DCHECK(std::is_sorted(stops.begin(), stops.end()));
//
// The thread checks stand where a rule of threads is stated; each costs a thread id
// compared, or a short walk of the blocks running on this thread. Views and every public
// callback belong to the main thread (the one that runs the main run loop):
//
//     void UIView::setAlpha(double alpha) {
//         DCHECK_ON_MAIN_THREAD();
//
// An object whose state lives on its own serial queue checks that it is on that queue
// (anything with isCurrent(), a DispatchQueue: current while it runs a block, sync blocks
// on the caller's thread included):
//
//     dispatch_async(queue_, [self] {
//         DCHECK_ON_QUEUE(self->queue_);
//         self->statistics_.erase(key);
#pragma once

#include "platform/base/NSThread.h"

// Ends the program: what `function` at `file`:`line` checked does not hold.
[[noreturn]] void checkFailed(const char* file, int line, const char* function, const char* what);

// `condition` holds, else the program ends saying `what`.
#define CHECK_THAT(condition, what)                                                                \
    (static_cast<bool>(condition) ? static_cast<void>(0)                                           \
                                  : ::checkFailed(__FILE__, __LINE__, __func__, what))

#define CHECK(condition) CHECK_THAT(condition, "check failed: " #condition)
#define CHECK_ON_MAIN_THREAD() CHECK_THAT(NSThread::isMainThread(), "called off the main thread")
#define CHECK_ON_QUEUE(queue) CHECK_THAT((queue)->isCurrent(), "called off its queue " #queue)

#ifdef NDEBUG
#define DCHECK_IS_ON() 0
// Compiled, never evaluated.
#define DCHECK(condition) static_cast<void>(false && static_cast<bool>(condition))
#define DCHECK_ON_MAIN_THREAD() DCHECK(NSThread::isMainThread())
#define DCHECK_ON_QUEUE(queue) DCHECK((queue)->isCurrent())
#else
#define DCHECK_IS_ON() 1
#define DCHECK(condition) CHECK(condition)
#define DCHECK_ON_MAIN_THREAD() CHECK_ON_MAIN_THREAD()
#define DCHECK_ON_QUEUE(queue) CHECK_ON_QUEUE(queue)
#endif
