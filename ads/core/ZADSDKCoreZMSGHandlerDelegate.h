// Where the core page's handler sends the page's answers (the core controller). Called on
// the main thread. Request ids and parameters are the page's text, as it sent them.
#pragma once

#include "platform/foundation/PlistValue.h"

#include <map>
#include <string>

class ZADSDKCoreZMSGHandlerDelegate {
public:
    // A zmsg message's parameters, by name.
    using Parameters = std::map<std::string, std::string>;

    virtual ~ZADSDKCoreZMSGHandlerDelegate() = default;
    virtual void sdkCoreZMSGHandlerLoadAdURLWithRequestIDParameters(const std::string& requestID,
                                                                    const Parameters& parameters) {}
    // `fetchedAd` is the decoded "fetched_ad" object.
    virtual void
    sdkCoreZMSGHandlerLoadAdWithRequestIDParameters(const std::string& requestID,
                                                    const PlistValue::Dictionary& fetchedAd) {}
    virtual void
    sdkCoreZMSGHandlerDidReceiveInvalidAdWithRequestIDParameters(const std::string& requestID,
                                                                 const Parameters& parameters) {}
    virtual void sdkCoreZMSGHandlerDidLoadSDKConstants(const Parameters& constants) {}
    virtual void sdkCoreZMSGHandlerDidReceiveSDKCoreUpdateNotification() {}
};
