// A ready ad in a request's extras, which lets a load skip the core page: the engine's own
// extras' ad, else a "_ad" dictionary (with "_adHeaders") made into the slot's kind of ad
// record, else an ad URL ("_requestUrl", whose ad's MRAID script the interceptor then lets
// through); "_orientation" ("p", "l") sets the orientations it supports. Main thread.
#pragma once

#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>

class ZADAd;
class ZADRequest;

struct ZADSlotReadyAd {
    std::shared_ptr<ZADAd> ad;
    // None when empty.
    PlistValue::Dictionary headers;

    // Read before the request's parameters are: reading them takes "_useOnce" extras away.
    static std::optional<ZADSlotReadyAd> inRequest(ZADRequest& request, bool interstitial);
};
