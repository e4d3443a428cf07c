/*
 * Holds a custom-rendered ad until the slot has a placement, then makes it the shown ad and asks
 * the slot delegate to render it, putting the earlier ad back on refusal.
 */
#include "ads/core/slot/ZADSlotCustomRenderingAnswer.h"

#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotAnswerRoad.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/core/slot/ZADSlotReloadTimer.h"

#include <utility>

namespace {
constexpr const char* kCustomRenderingRefused =
    "Custom rendered ad could not be rendered by delegate.";
} // namespace

void ZADSlotCustomRenderingAnswer::processWithPlacement(const std::shared_ptr<ZADAd>& ad,
                                                        bool placed) {
    // The reload timer is stopped while the ad waits, so no reload replaces it.
    context_.reloadTimer->setReloadable(false);
    context_.reloadTimer->stop();
    pendingAd_ = ad;
    if (placed) {
        renderPendingAd();
    }
}

void ZADSlotCustomRenderingAnswer::renderPendingAd() {
    // Nothing waiting: a placement set with no custom ad does nothing.
    if (!pendingAd_) {
        return;
    }
    auto shown = context_.ad;
    road_.finishedLoadingAdResponse(std::exchange(pendingAd_, nullptr));
    std::shared_ptr<NSError> error;
    auto delegate = context_.slotDelegate.lock();
    auto slot = context_.slot.lock();
    const auto rendered =
        delegate && slot ? delegate->slotNotifyPublisherToRenderCustomRenderingAdError(*slot, error)
                         : std::nullopt;
    // No answer from the delegate, or no delegate or slot, counts as a refusal.
    if (rendered.value_or(false)) {
        road_.recordReceived(" (custom rendering)"); // the owner reports the rendered ad
        return;
    }
    // finishedLoadingAdResponse made the pending ad current; this restores the one shown before.
    context_.ad = shown;
    road_.didRefuseAdWithError(
        error ? error
              : ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::InvalidArgument,
                                                            kCustomRenderingRefused));
}
