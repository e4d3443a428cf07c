// What only the engine's own adapters read of a mediation request: the entry's inline ad
// and extras, the adapters the response names, the request agent and how deep in
// mediation the request is.
#pragma once

#include "platform/foundation/PlistValue.h"

#include <optional>
#include <string>
#include <vector>

class ZADMediationAdRequestInternal {
public:
    virtual ~ZADMediationAdRequestInternal() = default;

    // The entry's inline ad with the engine's own keys, or nothing.
    virtual std::optional<PlistValue::Dictionary> inlineAd() const = 0;
    virtual std::optional<PlistValue::Dictionary> extras() const = 0;
    // Every entry's candidate names, one list per entry, in order.
    virtual std::vector<PlistValue::Array> adapterNames() const = 0;
    virtual std::string currentAdapterName() const = 0;
    virtual std::optional<std::string> userRequestAgent() const = 0;
    // The mediation depth of the request the waterfall serves (ZADRequest::mediationDepth).
    virtual int mediationDepth() const = 0;
};
