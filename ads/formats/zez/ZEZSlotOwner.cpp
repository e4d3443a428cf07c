/*
 * Implements the custom-rendered ad handler on top of whatever slot the subclass reports through
 * ownedSlot; each report does nothing when ownedSlot returns null. It also keeps the
 * correlation-ID bookkeeping and builds the custom-rendered ad. Owners call noteLoadBeginning when
 * a load starts and ask shouldPreemptInProgressRequest later, and both read the slot's correlator.
 */
#include "ads/formats/zez/ZEZSlotOwner.h"

#include "ads/core/ZADAd.h"
#include "ads/core/public/ZADCorrelator.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/core/slot/ZADSlotTracking.h"
#include "ads/formats/public/ZEZCustomRenderedAd.h"
#include "platform/foundation/NSURL.h"

void ZEZSlotOwner::recordClick() {
    if (auto* slot = ownedSlot()) {
        slot->tracking()->pingClickURLs();
    }
}

void ZEZSlotOwner::recordCustomAdImpression() {
    if (auto* slot = ownedSlot()) {
        slot->tracking()->didMakeAdImpression();
        slot->tracking()->pingManualTrackingURLs();
    }
}

void ZEZSlotOwner::finishedRenderingAdView(const std::shared_ptr<UIView>&) {
    if (auto* slot = ownedSlot()) {
        slot->didReceiveValidAd();
    }
}

void ZEZSlotOwner::noteLoadBeginning(const ZADSlotControl& slot) {
    const auto& correlator = slot.correlator();
    // Zero stands for "no correlator", so a correlator whose ID is 0 also turns preemption off.
    previousCorrelationID_ = correlator ? correlator->correlationID() : 0;
}

bool ZEZSlotOwner::shouldPreemptInProgressRequest(const ZADSlotControl& slot) const {
    const auto& correlator = slot.correlator();
    // Example: a load begins with ID 7 and the application then resets the correlator to ID 9, so
    // the question answers true. With the ID still 7, or when the load began without a correlator,
    // it answers false.
    return correlator && previousCorrelationID_ != 0 &&
           correlator->correlationID() != previousCorrelationID_;
}

std::shared_ptr<NSError> ZEZSlotOwner::missingDelegateError(const std::string& protocolName,
                                                            const std::string& ownerLabel,
                                                            const std::string& ownerDescription) {
    return ZADRequestError::errorWithCodeCustomMessage(
        ZADRequestError::InvalidArgument,
        "Ignoring delegate callback. Delegate does not conform to " + protocolName + ".\n" +
            ownerLabel + ": " + ownerDescription + "\nDelegate: (null)");
}

std::shared_ptr<ZEZCustomRenderedAd>
ZEZSlotOwner::customRenderedAdForSlot(ZADSlotControl& slot,
                                      std::shared_ptr<ZEZCustomRenderedAdEventHandler> handler) {
    const auto& ad = slot.ad();
    // Resolving "/" against the ad's base URL drops its path and keeps only the scheme and host;
    // an ad without a base URL gets a null one.
    const auto baseURL =
        ad && ad->adBaseURL() ? NSURL::URLWithStringRelativeToURL("/", ad->adBaseURL()) : nullptr;
    auto customAd = ZEZCustomRenderedAd::initWithAdHTMLAdBaseURLEventHandler(
        ad ? ad->adHTML() : std::string(), baseURL, std::move(handler));
    // The slot hears that rendering starts after the ad object exists and before the delegate
    // receives it, because this runs while the delegate call's argument is built.
    slot.willStartAdRendering();
    return customAd;
}
