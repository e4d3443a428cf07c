/*
 * Acts on the response delegate's answer: an error fails the load (pending actions left alone)
 * before `process` is even looked at, and a taken answer ends as a valid ad.
 */
#include "ads/core/slot/ZADSlotAnswerRoad.h"

bool ZADSlotAnswerRoad::goesOnAfterResponseDelegate(bool process,
                                                    const std::shared_ptr<NSError>& error) {
    if (error) {
        didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
        return false;
    }
    if (!process) {
        didReceiveValidAd(); // the delegate has taken the answer
        recordReceived(" (taken by the response delegate)");
        return false;
    }
    return true;
}
