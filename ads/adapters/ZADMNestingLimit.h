// How deep mediation may nest through the built-in adapters that load through the engine
// itself (the own network, the ad URL adapter). A unit whose waterfall names one of them
// on itself, or any cycle of units and core-page answers that are waterfalls again, would
// mediate inside its own mediation without end. Each level's request is one waterfall
// deeper than the one it serves; one deeper than kMaximumMediationDepth is refused at once,
// and the first refusal in the process is logged. Main thread.
#pragma once

#include <memory>

class NSError;
class ZADMediationAdRequest;
class ZADRequest;

class ZADMNestingLimit {
public:
    static constexpr int kMaximumMediationDepth = 3;
    static constexpr const char* kTooDeepMessage =
        "Mediation nested too deep: the network is not asked again.";

    // The engine's request rebuilt from the connector's facts, one waterfall deeper; null
    // (the refusal logged when it is the first) when that is deeper than the maximum.
    static std::shared_ptr<ZADRequest> requestWithin(const ZADMediationAdRequest& facts);
    // What a refused request fails with: no fill, saying why.
    static std::shared_ptr<NSError> tooDeepError();
};
