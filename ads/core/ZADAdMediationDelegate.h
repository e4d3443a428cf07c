// The ad format that can mediate an ad: it names the connector class (as registered) that
// drives the networks of a mediation response for its kind of ad.
#pragma once

#include <string>

class ZADAd;

class ZADAdMediationDelegate {
public:
    virtual ~ZADAdMediationDelegate() = default;
    virtual std::string connectorClassForAd(const ZADAd& ad) = 0;
};
