// What the ZEZ banner and interstitial share as owners of a slot: the correlator rule that
// lets a new page view's load preempt one still running, the reports of their
// custom-rendered ads turned into the slot's pings and load completion, and the offer of
// a custom-rendered ad to the application's delegate. Main thread.
#pragma once

#include "ads/formats/zez/ZEZCustomRenderedAdEventHandler.h"
#include "platform/base/Check.h"

#include <cstdint>
#include <memory>
#include <string>

class NSError;
class ZADSlotControl;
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
    virtual ZADSlotControl* ownedSlot() const = 0;

    // A load begins: its correlation ID is remembered.
    void noteLoadBeginning(const ZADSlotControl& slot);
    // A load under way is preempted only when the application reset the slot's correlator
    // for a new page view since it began.
    bool shouldPreemptInProgressRequest(const ZADSlotControl& slot) const;

    // Hands the slot's ad, to be rendered by the application, to `delegate`'s `receive`
    // (the slot hears that rendering starts); without a delegate, refuses with the
    // invalid-argument error naming the protocol, the owner (as `ownerLabel`) and the
    // missing delegate.
    template <class Owner, class Delegate>
    bool offerCustomRenderedAd(
        ZADSlotControl& slot, Owner& owner, const std::shared_ptr<Delegate>& delegate,
        void (Delegate::*receive)(Owner&, const std::shared_ptr<ZEZCustomRenderedAd>&),
        const std::string& protocolName, const std::string& ownerLabel,
        std::shared_ptr<NSError>& error) {
        DCHECK_ON_MAIN_THREAD();
        if (!delegate) {
            error = missingDelegateError(protocolName, ownerLabel, owner.description());
            return false;
        }
        ((*delegate).*receive)(owner, customRenderedAdForSlot(slot, owner.template self<Owner>()));
        return true;
    }

private:
    static std::shared_ptr<NSError> missingDelegateError(const std::string& protocolName,
                                                         const std::string& ownerLabel,
                                                         const std::string& ownerDescription);
    // The slot's ad as a custom-rendered ad reporting to `handler`; the slot hears that
    // rendering starts.
    static std::shared_ptr<ZEZCustomRenderedAd>
    customRenderedAdForSlot(ZADSlotControl& slot,
                            std::shared_ptr<ZEZCustomRenderedAdEventHandler> handler);

    uint32_t previousCorrelationID_ = 0;
};
