/*
 * Turns a custom-rendered ad's event reports into calls on whatever slot ownedSlot returns, and
 * does nothing when that is null. It also keeps the correlation ID captured when a load begins;
 * noteLoadBeginning must run at each load start for shouldPreemptInProgressRequest to compare
 * against that load's ID.
 */
#include "ads/formats/ZEZSlotOwner.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADCorrelator.h"
#include "ads/core/ZADRequestError.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/slot/ZADSlotTracking.h"
#include "ads/formats/ZEZCustomRenderedAd.h"
#include "platform/foundation/NSURL.h"

void ZEZSlotOwner::recordClick() {
    if (auto* slot = ownedSlot()) {
        slot->pingClickURLs();
    }
}

void ZEZSlotOwner::recordCustomAdImpression() {
    if (auto* slot = ownedSlot()) {
        slot->didMakeAdImpression();
        slot->tracking()->pingManualTrackingURLs();
    }
}

void ZEZSlotOwner::finishedRenderingAdView(const std::shared_ptr<UIView>&) {
    if (auto* slot = ownedSlot()) {
        slot->didReceiveValidAd();
    }
}

void ZEZSlotOwner::noteLoadBeginning(const ZADSlot& slot) {
    const auto& correlator = slot.correlator();
    // A slot without a correlator stores 0, which later disables preemption.
    previousCorrelationID_ = correlator ? correlator->correlationID() : 0;
}

bool ZEZSlotOwner::shouldPreemptInProgressRequest(const ZADSlot& slot) const {
    const auto& correlator = slot.correlator();
    // A load that began with ID 7, checked after the correlator was reset to 9, gives true. The
    // same ID 7 gives false, and a stored 0 always gives false.
    return correlator && previousCorrelationID_ != 0 &&
           correlator->correlationID() != previousCorrelationID_;
}

bool ZEZSlotOwner::offerCustomRenderedAd(ZADSlot& slot,
                                         std::shared_ptr<ZEZCustomRenderedAdEventHandler> self,
                                         const Recipient& recipient,
                                         std::shared_ptr<NSError>& error) {
    // An empty handOver builds the error and returns false without touching the slot.
    if (!recipient.handOver) {
        error = ZADRequestError::errorWithCodeCustomMessage(
            ZADRequestError::InvalidArgument,
            "Ignoring delegate callback. Delegate does not conform to " + recipient.protocolName +
                ".\n" + recipient.objectLabel + ": " + recipient.objectDescription +
                "\nDelegate: " + recipient.delegateDescription);
        return false;
    }
    const auto& ad = slot.ad();
    // "/" resolved against the ad's base URL yields the root of that base; null when there is no
    // ad or no base URL.
    const auto baseURL =
        ad && ad->adBaseURL() ? NSURL::URLWithStringRelativeToURL("/", ad->adBaseURL()) : nullptr;
    auto customAd = ZEZCustomRenderedAd::initWithAdHTMLAdBaseURLEventHandler(
        ad ? ad->adHTML() : std::string(), baseURL, std::move(self));
    // The slot hears that rendering starts before the recipient receives the ad.
    slot.willStartAdRendering();
    recipient.handOver(customAd);
    return true;
}
