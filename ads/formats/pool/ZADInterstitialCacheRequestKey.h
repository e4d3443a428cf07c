// What makes two interstitial requests the same for the pool: the ad unit and a few of the
// request's parameters (by default its custom targeting, its extras and the last network
// type), so that requests differing only in, say, keywords share preloaded ads. The key is
// the two-element array [ad unit, {field: value}] and compares by value. The fields and
// where each is found among the parameters are engine settings the server may change.
#pragma once

#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>

class ZADRequest;

// No key for a missing ad unit or request, or a request the pool may not keep.
std::optional<PlistValue>
ZADInterstitialCacheRequestKey(const std::shared_ptr<ZADRequest>& request,
                               const std::optional<std::string>& adUnitID);
