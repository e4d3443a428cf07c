// A signed-in user's access token as the dispenser keeps it: when it was last handed out
// or fetched, when it runs out, and the lifespan it was given. Its keyed archive holds
// "token", "lastAccess", "expiration" and "lifespanInSeconds".
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <string>

class ZADTokenCacheEntry : public NSObject {
    NS_OBJECT(ZADTokenCacheEntry)
public:
    static std::shared_ptr<ZADTokenCacheEntry>
    initWithTokenLastAccessExpirationLifespan(std::string token, NSDate lastAccess,
                                              NSDate expiration, double lifespanInSeconds);
    // Null unless the archive holds a text token, two dates and a number.
    static std::shared_ptr<ZADTokenCacheEntry> initWithCoder(const PlistValue::Dictionary& archive);
    PlistValue::Dictionary encodeWithCoder() const;

    const std::string& token() const { return token_; }
    NSDate lastAccess() const { return lastAccess_; }
    void setLastAccess(NSDate date) { lastAccess_ = date; }
    NSDate expiration() const { return expiration_; }
    double lifespanInSeconds() const { return lifespanInSeconds_; }

private:
    ZADTokenCacheEntry(std::string token, NSDate lastAccess, NSDate expiration, double lifespan)
        : token_(std::move(token)), lastAccess_(lastAccess), expiration_(expiration),
          lifespanInSeconds_(lifespan) {}

    std::string token_;
    NSDate lastAccess_;
    NSDate expiration_;
    double lifespanInSeconds_;
};
