// The ad format that can mediate an ad: it names the class of the network connector that
// the mediation layer makes for the ad (by the class registry). Main thread.
#pragma once

#include <string>

class ZADAd;

class ZADAdMediationDelegate {
public:
    virtual ~ZADAdMediationDelegate() = default;
    virtual std::string connectorClassForAd(const ZADAd& ad) = 0;
};
