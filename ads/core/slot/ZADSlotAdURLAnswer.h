// The core page's answer to the slot's ask for an ad URL, read into the ad record to fetch:
// its URL, auto-click protection, interstitial size and cropped-content threshold. How the
// server answered (from its offline buffer, its online one, or not at all) counts in the
// application's statistics as it is read. Main thread.
#pragma once

#include "ads/core/ZADSDKCoreControllerDelegate.h"

#include <memory>

class ZADAd;

class ZADSlotAdURLAnswer {
public:
    static std::shared_ptr<ZADAd>
    adWithParameters(const ZADSDKCoreControllerDelegate::MessageParameters& parameters);
};
