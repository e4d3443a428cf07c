/*
 * Rebuilds the engine's request from mediation facts and refuses it when its depth passes the
 * maximum, logging only the first refusal in the process. tooDeepError gives the no-fill error
 * that callers report for a refusal. The logged flag goes back to false at the formats reset
 * stage.
 */
#include "ads/adapters/ZADMNestingLimit.h"

#include "ads/base/ZADLogger.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/ZADFormatsResetStage.h"
#include "ads/mediation/ZADRequest+MediationAdditions.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSError.h"

#include <utility>

namespace {
// Whether a refusal to nest deeper was logged in this process.
bool tooDeepLogged = false;
const ProcessResets::Registration kTooDeepLoggedReset(kZADFormatsResetStage,
                                                      [] { tooDeepLogged = false; });
} // namespace

std::shared_ptr<ZADRequest> ZADMNestingLimit::requestWithin(const ZADMediationAdRequest& facts) {
    auto request = ZADRequestMediationAdditions::requestWithMediationAdRequest(facts);
    // For example, depth 3 is returned and depth 4 gives null.
    if (request->mediationDepth() <= kMaximumMediationDepth) {
        return request;
    }
    // std::exchange sets the flag and returns its old value, so only the first refusal since the
    // last reset is logged.
    if (!std::exchange(tooDeepLogged, true)) {
        ZADLogger::sharedInstance()->logPublicMessage(kTooDeepMessage);
    }
    return nullptr;
}

std::shared_ptr<NSError> ZADMNestingLimit::tooDeepError() {
    return ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::MediationNoFill,
                                                       kTooDeepMessage);
}
