/*
 * Routes a mediation answer for the slot. If the response delegate and the slot are both still
 * alive, the delegate can stop the answer first. Otherwise the answer goes to the mediation
 * manager, or fails as a mediation data error when the ad has no mediation delegate or the slot
 * has no manager. The owner's later requests (a new ad type, the adapter's name, an interstitial's
 * presentation, cancelling) go to the same manager, and each does nothing when there is no
 * manager.
 */
#include "ads/core/slot/ZADSlotMediationAnswer.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADMSlotDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotAnswerRoad.h"
#include "ads/core/slot/ZADSlotContext.h"

namespace {
constexpr const char* kMediationUnavailable = "Current class not set up for processing mediation.";
// What a slot that is not mediating says served its ad.
constexpr const char* kOwnNetworkAdapterName = "ZADMAdapterZividoVaZerAds";
} // namespace

void ZADSlotMediationAnswer::process(const std::shared_ptr<ZADAd>& ad) {
    auto slot = context_.slot.lock();
    // If the response delegate or the slot is gone, the answer goes on without being asked about.
    if (auto responseDelegate = context_.adResponseDelegate.lock(); responseDelegate && slot) {
        std::shared_ptr<NSError> error;
        const bool process =
            responseDelegate->slotShouldProcessMediatedAdResponseError(*slot, ad, error);
        // The road weighs the delegate's verdict together with any error the delegate set, and a
        // false return ends processing here.
        if (!road_.goesOnAfterResponseDelegate(process, error)) {
            return;
        }
    }
    // Without a mediation layer, the answer is one no format can mediate.
    if (!ad->mediationDelegate() || !context_.mediationManager) {
        // The false argument means other pending actions are not cancelled by this failure.
        road_.didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::MediationDataError,
                                                        kMediationUnavailable),
            false);
        return;
    }
    road_.willProcessMediationResponse();
    context_.mediationManager->processMediationAdResponse(ad);
}

bool ZADSlotMediationAnswer::isMediating() const {
    // Only the shown ad counts, so a mediated ad that is still loading does not make the slot
    // mediating.
    return context_.ad && context_.ad->responseType() == ZADAd::Mediation;
}

bool ZADSlotMediationAnswer::changeAdTypeTo(const std::shared_ptr<ZADAdType>& adType) {
    // A null type, an interstitial slot, an interstitial target type or a missing manager each
    // refuses the change before the manager is asked.
    if (!adType || context_.adType->isInterstitial() || adType->isInterstitial() ||
        !context_.mediationManager) {
        return false;
    }
    return context_.mediationManager->changeAdTypeTo(adType);
}

std::optional<std::string> ZADSlotMediationAnswer::adNetworkClassName() const {
    // A slot that is not mediating names its own network's adapter even when no ad is shown, while
    // a mediating slot without a manager has no name at all.
    if (!isMediating()) {
        return kOwnNetworkAdapterName;
    }
    return context_.mediationManager ? context_.mediationManager->winningAdapterClassName()
                                     : std::nullopt;
}

void ZADSlotMediationAnswer::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    // Nothing is presented unless the slot is mediating, is an interstitial and has a manager.
    if (isMediating() && context_.adType->isInterstitial() && context_.mediationManager) {
        context_.mediationManager->presentInterstitialFromRootViewController(root);
    }
}

void ZADSlotMediationAnswer::cancel() {
    if (context_.mediationManager) {
        context_.mediationManager->cancel();
    }
}
