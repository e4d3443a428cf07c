// A custom-rendered ad: the slot stops reloading and the ad waits for a placement (where
// the owner shows it); there the slot delegate is asked to render it. Its refusal ends the
// load (state 7) so that the next one may start, and the ad shown before stays. Main
// thread.
#pragma once

#include <memory>

class ZADAd;
class ZADSlotAnswerRoad;
struct ZADSlotContext;

class ZADSlotCustomRenderingAnswer {
public:
    ZADSlotCustomRenderingAnswer(ZADSlotContext& context, ZADSlotAnswerRoad& road)
        : context_(context), road_(road) {}

    // Rendered at once when the slot has a placement.
    void processWithPlacement(const std::shared_ptr<ZADAd>& ad, bool placed);
    // The slot has a placement now: a pending ad is rendered there.
    void renderPendingAd();
    const std::shared_ptr<ZADAd>& pendingAd() const { return pendingAd_; }

private:
    ZADSlotContext& context_;
    ZADSlotAnswerRoad& road_;
    std::shared_ptr<ZADAd> pendingAd_;
};
