/*
 * Builds the signed-in user's record from the optional sign-in library by asking its objects
 * through the ZADStubsForGID interfaces, and keeps it as four strings. The path runs from the
 * client identifier to the current user's authentication, whose identity token yields the issuer
 * and subject and whose refresh token completes the record; any missing step gives null. The
 * record archives to and from a four-key dictionary, and equality and hash use only the issuer and
 * user identifier.
 */
#include "ads/signals/ZADSignedInUser.h"

#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/ZAD_ZTMStringEncoding.h"
#include "ads/signals/ZADSharedSignInInstance.h"
#include "ads/signals/ZADStubsForGID.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"

#include <functional>
#include <optional>

namespace {

// The object's answer to the method of interface I, or nothing when it has none.
template <class I, class Answer>
auto signInAnswer(const std::shared_ptr<NSObject>& object, Answer (I::*method)() const)
    -> std::optional<Answer> {
    // A null object, or one lacking the interface, gives nothing rather than failing.
    const auto* answering = dynamic_cast<const I*>(object.get());
    if (!answering) {
        return std::nullopt;
    }
    return (answering->*method)();
}

// The "iss" and "sub" of the identity token's payload (its middle part, web-safe base64
// JSON); nothing when the token is not three parts or the payload lacks either as text.
std::optional<std::pair<std::string, std::string>> issuerAndSubject(const std::string& idToken) {
    // A token "a.b.c" splits into three parts; "a.b" or "a.b.c.d" gives nothing.
    const auto parts = NSString::componentsSeparatedByString(idToken, ".");
    if (parts.size() != 3) {
        return std::nullopt;
    }
    auto payload =
        ZAD_ZTMStringEncoding::rfc4648Base64WebsafeStringEncoding()->stringByDecoding(parts[1]);
    if (!payload) {
        return std::nullopt;
    }
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(*payload);
    // The payload must decode and be a JSON object; an array or a string gives nothing.
    if (decoded.hasError() || !decoded.value().dictionary()) {
        return std::nullopt;
    }
    const PlistValue& claims = decoded.value();
    // A claim that is missing or not text, such as a numeric "sub", gives null here.
    const std::string* issuer = claims["iss"].string();
    const std::string* subject = claims["sub"].string();
    if (!issuer || !subject) {
        return std::nullopt;
    }
    return std::make_pair(*issuer, *subject);
}

} // namespace

std::shared_ptr<ZADSignedInUser> ZADSignedInUser::init() {
    // With the setting off, the library is never searched.
    if (!NSUserDefaults::standardUserDefaults()->boolForKey("/zivido/ads/enable_signed_in_ads")) {
        return nullptr;
    }
    return initWithSignIn(ZADSharedSignInInstance());
}

std::shared_ptr<ZADSignedInUser>
ZADSignedInUser::initWithSignIn(const std::shared_ptr<NSObject>& signIn) {
    // Checked again here because this path can be called without init.
    if (!NSUserDefaults::standardUserDefaults()->boolForKey("/zivido/ads/enable_signed_in_ads")) {
        return nullptr;
    }
    auto clientID = signInAnswer(signIn, &ZADStubsForGID::ClientID::clientID);
    // No answer, or a null one, ends the lookup.
    if (!clientID || !*clientID) {
        return nullptr;
    }
    // A lambda, so the authentication can be fetched twice. A user without the authentication
    // interface gives null, and the next signInAnswer turns that into nothing.
    auto authentication = [&]() -> std::shared_ptr<NSObject> {
        auto user = signInAnswer(signIn, &ZADStubsForGID::CurrentUser::currentUser);
        if (!user) {
            return nullptr;
        }
        return signInAnswer(*user, &ZADStubsForGID::Authentication::authentication)
            .value_or(nullptr);
    };
    auto idToken = signInAnswer(authentication(), &ZADStubsForGID::IDToken::idToken);
    if (!idToken || !*idToken) {
        return nullptr;
    }
    auto identity = issuerAndSubject(**idToken);
    if (!identity) {
        return nullptr;
    }
    // Asked of the user's authentication again, as the library may have renewed it.
    auto refreshToken = signInAnswer(authentication(), &ZADStubsForGID::RefreshToken::refreshToken);
    if (!refreshToken || !*refreshToken) {
        return nullptr;
    }
    return initWithIssuerUserIDApplicationIDRefreshToken(identity->first, identity->second,
                                                         **clientID, **refreshToken);
}

std::shared_ptr<ZADSignedInUser> ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken(
    std::string issuer, std::string userID, std::string applicationID, std::string refreshToken) {
    return make<ZADSignedInUser>(std::move(issuer), std::move(userID), std::move(applicationID),
                                 std::move(refreshToken));
}

std::shared_ptr<ZADSignedInUser>
ZADSignedInUser::initWithCoder(const PlistValue::Dictionary& archive) {
    // Null for a key that is missing or holds a non-text value.
    auto text = [&](const char* key) -> const std::string* {
        auto found = archive.find(key);
        return found == archive.end() ? nullptr : found->second.string();
    };
    const std::string* issuer = text("issuer");
    const std::string* userID = text("userID");
    const std::string* applicationID = text("applicationID");
    const std::string* refreshToken = text("refreshToken");
    if (!issuer || !userID || !applicationID || !refreshToken) {
        return nullptr;
    }
    return initWithIssuerUserIDApplicationIDRefreshToken(*issuer, *userID, *applicationID,
                                                         *refreshToken);
}

PlistValue::Dictionary ZADSignedInUser::encodeWithCoder() const {
    return {{"issuer", PlistValue(issuer_)},
            {"userID", PlistValue(userID_)},
            {"applicationID", PlistValue(applicationID_)},
            {"refreshToken", PlistValue(refreshToken_)}};
}

// A new record built from the same four strings.
std::shared_ptr<ZADSignedInUser> ZADSignedInUser::copy() const {
    return initWithIssuerUserIDApplicationIDRefreshToken(issuer_, userID_, applicationID_,
                                                         refreshToken_);
}

bool ZADSignedInUser::isEqual(const NSObject& other) const {
    const auto* user = dynamic_cast<const ZADSignedInUser*>(&other);
    // Records that differ only in refresh token or application identifier are equal, which matches
    // the hash below.
    return user && user->issuer_ == issuer_ && user->userID_ == userID_;
}

size_t ZADSignedInUser::hash() const {
    // Equal records have equal hashes, since both use the same two fields.
    return std::hash<std::string>{}(issuer_) ^ std::hash<std::string>{}(userID_);
}
