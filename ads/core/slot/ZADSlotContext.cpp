/*
 * Helpers over the shared slot context: a guard for pieces that outlive the slot, and the ad's
 * name and line choices for the event log.
 */
#include "ads/core/slot/ZADSlotContext.h"

#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADRequest.h"

#include <cmath>

std::shared_ptr<ZADSlotContext>
ZADSlotContext::whileSlotLives(const std::weak_ptr<ZADSlotContext>& weak) {
    auto context = weak.lock();
    // Null when either the context or its slot is gone.
    return context && !context->slot.expired() ? context : nullptr;
}

std::string ZADSlotContext::adTypeLogName() const {
    if (eventLines.kind) {
        return *eventLines.kind;
    }
    if (adType->isInterstitial()) {
        return "interstitial";
    }
    const CGSize size = ZADAdSizeGetCGSize(adType->adSize());
    const auto side = [](CGFloat value) {
        // Rounded to whole points: a 320.4 by 50.6 size reads "banner 320x51".
        return std::to_string(static_cast<long long>(std::llround(value)));
    };
    return "banner " + side(size.width) + "x" + side(size.height);
}

namespace {
bool isNetworksLoad(const ZADSlotContext& context) {
    // No request under way counts as the application's own load.
    return context.loadingRequest && context.loadingRequest->mediationDepth() > 0;
}
} // namespace

bool ZADSlotContext::logsLoadStart() const {
    return eventLines.load && !isNetworksLoad(*this);
}

bool ZADSlotContext::logsLoadEnd() const {
    return eventLines.end && !isNetworksLoad(*this);
}
