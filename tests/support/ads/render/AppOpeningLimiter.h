// A cap on openings into other applications as an ad-view delegate has it, for a test that
// gives a message handler (or an opener's calls) the cap the delegate would share with it.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "ads/render/adview/ZADAdViewDelegate.h"

#include <memory>

inline std::shared_ptr<ZADRateLimiter> makeAppOpeningLimiter() {
    return std::make_shared<ZADRateLimiter>("app openings",
                                            ZADAdViewDelegate::kMaximumAppOpeningsPerPeriod,
                                            ZADAdViewDelegate::kAppOpeningPeriod);
}
