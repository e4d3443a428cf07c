// Gathers most of what a slot's ask for its ad URL says (ZADSlotRequestParameters' inputs):
// the loading request's own, the unit and format, what the owner answers of its sizes and
// place (a banner's only) and its view hierarchy, the ad view's frame, and what the
// application, the device and the settings say. The slot adds what it keeps itself: the
// statistics, the request id, the correlator, manual impressions and the in-app purchase
// handler.
//
// A fresh content fingerprint is kept in the settings for the requests after this one,
// which send the kept one while content hashing has none to give. Main thread.
#pragma once

#include "ads/core/slot/ZADSlotRequestParameters.h"

struct ZADSlotContext;

class ZADSlotRequestInputs {
public:
    static ZADSlotRequestParameters::Inputs inputsOfContext(const ZADSlotContext& context);
};
