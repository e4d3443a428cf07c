/*
 * Pairs each raise of the interceptor's counter with exactly one lowering, using held_ as the
 * guard.
 */
#include "ads/core/ZADMRAIDInterceptionHold.h"

#include "ads/core/ZADMRAIDInterceptor.h"

void ZADMRAIDInterceptionHold::take() {
    if (!held_) {
        held_ = true;
        ZADMRAIDInterceptor::enableCanInitWithRequest();
    }
}

void ZADMRAIDInterceptionHold::release() {
    if (held_) {
        held_ = false;
        ZADMRAIDInterceptor::disableCanInitWithRequest();
    }
}
