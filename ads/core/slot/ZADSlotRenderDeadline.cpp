#include "ads/core/slot/ZADSlotRenderDeadline.h"

#include "ads/core/ZADSlotAdView.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotAnswerRoad.h"
#include "ads/core/slot/ZADSlotContext.h"

void ZADSlotRenderDeadline::start() {
    // Held weakly: the slot, and this with it, may go before the deadline's end; kept while
    // the deadline's end is acted on.
    deadline_.startWithIntervalAction(kInterval, [this, weak = context_] {
        if (const auto context = ZADSlotContext::whileSlotLives(weak)) {
            didPass(*context);
        }
    });
}

void ZADSlotRenderDeadline::didPass(ZADSlotContext& context) {
    using enum ZADSlotLoadStateMachine::State;
    // Fetching: a network's script page still loading (any other fetch stops the deadline).
    if (context.loadState.state() != Rendering && context.loadState.state() != Fetching) {
        return;
    }
    road_.didFailToReceiveAdWithErrorShouldCancelPendingActions(
        ZADRequestError::errorWithCodeRequest(ZADRequestError::Timeout, context.loadingRequest),
        false);
    // Stopped once the load is over, so that the failure a stop may bring from the page
    // is not told again; a next load puts no page in the view before its fetch answers.
    if (context.adView) {
        context.adView->stopLoading();
    }
}
