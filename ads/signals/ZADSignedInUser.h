// Who signed in to the host application through its optional sign-in library: the
// identity token's issuer and subject, the library's client identifier of the application
// and its refresh token for the user. Signed-in ads key their access tokens by it, so two
// records are the same when their issuer and user identifier are, whatever the refresh
// token. Immutable: shared between threads freely.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <cstddef>
#include <memory>
#include <string>

class ZADSignedInUser : public NSObject {
    NS_OBJECT(ZADSignedInUser)
public:
    // Main thread. The record of the library's current user; null unless the setting
    // "/zivido/ads/enable_signed_in_ads" is on, the library is there
    // (ZADSharedSignInInstance) and has a client identifier, a user with an identity token
    // whose payload names "iss" and "sub", and a refresh token. The token's signature is
    // not checked: only who the user is is read.
    static std::shared_ptr<ZADSignedInUser> init();
    // The same from a given sign-in object (null gives null).
    static std::shared_ptr<ZADSignedInUser> initWithSignIn(const std::shared_ptr<NSObject>& signIn);
    static std::shared_ptr<ZADSignedInUser>
    initWithIssuerUserIDApplicationIDRefreshToken(std::string issuer, std::string userID,
                                                  std::string applicationID,
                                                  std::string refreshToken);

    // The keyed archive: "issuer", "userID", "applicationID" and "refreshToken". A record
    // comes back only from an archive holding all four as text.
    static std::shared_ptr<ZADSignedInUser> initWithCoder(const PlistValue::Dictionary& archive);
    PlistValue::Dictionary encodeWithCoder() const;
    std::shared_ptr<ZADSignedInUser> copy() const;

    const std::string& issuer() const { return issuer_; }
    const std::string& userID() const { return userID_; }
    const std::string& refreshToken() const { return refreshToken_; }
    const std::string& applicationID() const { return applicationID_; }

    bool isEqual(const NSObject& other) const override;
    size_t hash() const;

private:
    ZADSignedInUser(std::string issuer, std::string userID, std::string applicationID,
                    std::string refreshToken)
        : issuer_(std::move(issuer)), userID_(std::move(userID)),
          refreshToken_(std::move(refreshToken)), applicationID_(std::move(applicationID)) {}

    std::string issuer_;
    std::string userID_;
    std::string refreshToken_;
    std::string applicationID_;
};
