// The class-level mark of a reward-based video adapter. Such a class counts as an adapter
// class and as speaking the current adapter interface, but is never offered for banners and
// interstitials (it is not a ZADMAdNetworkAdapter).
#pragma once

#include "ads/mediation/ZADMInstanceSelectors.h"
#include "platform/base/NSObject.h"

class ZADMRewardBasedVideoAdNetworkAdapter {
public:
    class ClassMethods : public NSObject, public ZADMInstanceSelectors {
    public:
        bool instancesRespondToSelector(std::string_view) const override { return false; }
    };
};
