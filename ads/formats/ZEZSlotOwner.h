// What the ZEZ banner and interstitial share as owners of a slot: the correlator rule that
// lets a new page view's load preempt one still running, the reports of their
// custom-rendered ads turned into the slot's pings and load completion, and the offer of
// a custom-rendered ad to the application's delegate. Main thread.
#pragma once

#include "ads/formats/ZEZCustomRenderedAdEventHandler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class NSError;
class ZADSlot;
class ZEZCustomRenderedAd;

class ZEZSlotOwner : public ZEZCustomRenderedAdEventHandler {
public:
    // The correlation ID read from the slot's correlator when the last load began (0: no
    // load began with a correlator).
    uint32_t previousCorrelationID() const { return previousCorrelationID_; }

    // The slot's clicks, impressions (counted, then the manual tracking URLs pinged) and
    // the load completed as a valid ad. Nothing without a slot.
    void recordClick() override;
    void recordCustomAdImpression() override;
    void finishedRenderingAdView(const std::shared_ptr<UIView>& view) override;

protected:
    // The slot the owner has, or null.
    virtual ZADSlot* ownedSlot() const = 0;

    // A load begins: its correlation ID is remembered.
    void noteLoadBeginning(const ZADSlot& slot);
    // A load under way is preempted only when the application reset the slot's correlator
    // for a new page view since it began.
    bool shouldPreemptInProgressRequest(const ZADSlot& slot) const;

    // Who takes a custom-rendered ad, as the failure message names it.
    struct Recipient {
        // The delegate's protocol, the ad object's label ("Banner view", "Interstitial")
        // and the two objects' descriptions.
        std::string protocolName;
        std::string objectLabel;
        std::string objectDescription;
        std::string delegateDescription;
        // Null when there is no delegate to hand the ad to.
        std::function<void(const std::shared_ptr<ZEZCustomRenderedAd>&)> handOver;
    };
    // Hands the slot's ad, rendered by the application, to the recipient (the slot hears
    // that rendering starts); without one, refuses with the invalid-argument error.
    bool offerCustomRenderedAd(ZADSlot& slot, std::shared_ptr<ZEZCustomRenderedAdEventHandler> self,
                               const Recipient& recipient, std::shared_ptr<NSError>& error);

private:
    uint32_t previousCorrelationID_ = 0;
};
