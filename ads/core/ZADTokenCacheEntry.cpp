#include "ads/core/ZADTokenCacheEntry.h"

std::shared_ptr<ZADTokenCacheEntry> ZADTokenCacheEntry::initWithTokenLastAccessExpirationLifespan(
    std::string token, NSDate lastAccess, NSDate expiration, double lifespanInSeconds) {
    return make<ZADTokenCacheEntry>(std::move(token), lastAccess, expiration, lifespanInSeconds);
}

std::shared_ptr<ZADTokenCacheEntry>
ZADTokenCacheEntry::initWithCoder(const PlistValue::Dictionary& archive) {
    const auto find = [&archive](const char* key) -> const PlistValue* {
        auto found = archive.find(key);
        return found == archive.end() ? nullptr : &found->second;
    };
    const auto* token = find("token");
    const auto* lastAccess = find("lastAccess");
    const auto* expiration = find("expiration");
    const auto* lifespan = find("lifespanInSeconds");
    if (!token || !token->string() || !lastAccess || !lastAccess->date() || !expiration ||
        !expiration->date() || !lifespan ||
        (lifespan->type() != PlistValue::Type::Real &&
         lifespan->type() != PlistValue::Type::Integer)) {
        return nullptr;
    }
    return initWithTokenLastAccessExpirationLifespan(*token->string(), *lastAccess->date(),
                                                     *expiration->date(), lifespan->doubleValue());
}

PlistValue::Dictionary ZADTokenCacheEntry::encodeWithCoder() const {
    return {{"token", PlistValue(token_)},
            {"lastAccess", PlistValue(lastAccess_)},
            {"expiration", PlistValue(expiration_)},
            {"lifespanInSeconds", PlistValue(lifespanInSeconds_)}};
}
