// A shared random number that ties the ad requests of several ad views on one screen
// together, so that the ad server treats them as one page view: each slot given the
// correlator sends its current value as "correlation_id". `reset` starts a new page view.
//
// The value lies between 2 and 2^32 - 2 (never 0 or 1). A reset always changes it: a
// draw that equals the current value takes the next one (2 after the largest), so a
// new page view can never go on under the old number.
//
// Any thread may read or reset; both run on the correlator's own serial queue, so a read
// after a reset on the same thread sees the new value.
#pragma once

#include "platform/base/NSObject.h"

#include <cstdint>
#include <functional>
#include <memory>

class DispatchQueue;

class ZADCorrelator : public NSObject {
    NS_OBJECT(ZADCorrelator)
public:
    // Draws a number uniformly below `bound`.
    using RandomBelow = std::function<uint32_t(uint32_t bound)>;
    // The draws' bound: values are a draw plus 2, so the largest is 2^32 - 2.
    static constexpr uint32_t kDrawBound = UINT32_MAX - 2;

    static std::shared_ptr<ZADCorrelator> init();
    // With a given source of draws (tests script the draws).
    static std::shared_ptr<ZADCorrelator> initWithRandom(RandomBelow random);

    uint32_t correlationID() const;
    void reset();

private:
    explicit ZADCorrelator(RandomBelow random);

    RandomBelow random_;
    std::shared_ptr<DispatchQueue> lockQueue_;
    // Touched only on lockQueue_.
    uint32_t correlationID_ = 0;
};
