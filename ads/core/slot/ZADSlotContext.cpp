#include "ads/core/slot/ZADSlotContext.h"

#include "ads/core/public/ZADAdSize.h"

#include <cmath>

std::shared_ptr<ZADSlotContext>
ZADSlotContext::whileSlotLives(const std::weak_ptr<ZADSlotContext>& weak) {
    auto context = weak.lock();
    return context && !context->slot.expired() ? context : nullptr;
}

std::string ZADSlotContext::adTypeLogName() const {
    if (adType->isInterstitial()) {
        return "interstitial";
    }
    const CGSize size = ZADAdSizeGetCGSize(adType->adSize());
    const auto side = [](CGFloat value) {
        return std::to_string(static_cast<long long>(std::llround(value)));
    };
    return "banner " + side(size.width) + "x" + side(size.height);
}
