// Signed-in ads: OAuth2 access tokens for the user the host application signed in through
// its optional sign-in library. The dispenser fetches a token with the user's refresh
// token from the ad server's token endpoint, keeps one per user, refreshes them before
// they run out, and hands the current user's to the slot's request ("pan") and the
// fetcher's authorisation header.
//
// Signed-in ads are on when the device does not limit ad tracking and the setting
// "/zivido/ads/enable_signed_in_ads" is on; otherwise `token` is null at once and nothing
// is fetched (stored tokens stay stored).
//
// The sign-in library's current user is read again when the server's settings arrive and,
// when the library lets its "currentUser" and "clientID" be observed, whenever either
// changes, so a sign-in or sign-out is seen as it happens. A token that ran out is never
// handed out (its user gets a new one), and the refresh timer follows the shortest
// lifespan of the cached tokens. An answer's "expires_in" that is not a finite number is
// ignored.
//
// The cache is kept across launches, and since its users hold refresh tokens it is kept
// in a file only the user may read (mode 0600) under the home's Library folder, never in
// the user defaults. At start, tokens close to running out are fetched again at once.
//
// Every change of the cache and the current user runs on the dispenser's own serial queue;
// fetches complete there too, and the refresh pass runs there. `token` waits only for one
// short operation of that queue, never for a fetch (so it must not be called on it). The
// refresh timer runs on the main run loop.
#pragma once

#include "platform/base/NSObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class DispatchQueue;
class NSTimer;
class ZADSignedInUser;
class ZADTokenCacheEntry;

class ZADTokenDispenser : public NSObject {
    NS_OBJECT(ZADTokenDispenser)
public:
    static constexpr const char* kEnabledKey = "/zivido/ads/enable_signed_in_ads";
    static constexpr const char* kMinimumLifespanKey =
        "/zivido/ads/minimum_signed_in_ads_token_lifespan";
    static constexpr const char* kTokenPath = "/oauth2/v3/token";
    // The cache's file in the Library folder.
    static constexpr const char* kCacheFileName = "SignedInTokens.plist";
    static constexpr double kDefaultLifespan = 3600;
    static constexpr double kDefaultMinimumLifespan = 60;

    // Made once, on the main thread (the engine's early activities make it).
    static std::shared_ptr<ZADTokenDispenser> sharedInstance();
    // The dispenser made, or null: the slot and the fetcher ask for a token only once the
    // early activities have made one.
    static std::shared_ptr<ZADTokenDispenser> existingInstance();
    static void resetForTesting();
    ~ZADTokenDispenser() override;

    static bool signedInAdsEnabled();
    static std::string cacheFilePath();

    // The current user's token while it lasts, or null (then a fetch for the user starts).
    std::optional<std::string> token();
    // The ad server refused the token: it is dropped and fetched again for its user.
    void refreshToken(const std::string& token);
    // Main thread: the sign-in library's current user becomes the current user.
    void refreshSignedInUser();
    // A user without a token gets a fetch.
    void setCurrentUser(std::shared_ptr<ZADSignedInUser> user);

    // The form body of a user's fetch: the fields sorted case-insensitively (client_id,
    // grant_type, refresh_token, scope), each value escaped as a URL parameter.
    static std::string formBodyForUserScope(const ZADSignedInUser& user, const std::string& scope);
    // The lifespan a token fetched now gets: the answer's "expires_in" (held to the
    // minimum setting), else the shortest cached lifespan when others are cached, else
    // an hour.
    static double
    lifespanForExpiresInMinimumSettingOtherTokensMinLifespan(std::optional<double> expiresIn,
                                                             double minimumSetting,
                                                             bool otherTokens, double minLifespan);

    // For tests (on the queue, waited for): the cached token of the user, and the
    // shortest lifespan the refresh timer follows.
    std::optional<std::string> cachedTokenForUser(const std::shared_ptr<ZADSignedInUser>& user);
    double minLifespan();
    // The refresh timer's interval, 0 when none runs (main thread).
    double refreshInterval() const;

private:
    struct UserHash {
        size_t operator()(const std::shared_ptr<ZADSignedInUser>& user) const;
    };
    struct UserEqual {
        bool operator()(const std::shared_ptr<ZADSignedInUser>& a,
                        const std::shared_ptr<ZADSignedInUser>& b) const;
    };
    using Cache = std::unordered_map<std::shared_ptr<ZADSignedInUser>,
                                     std::shared_ptr<ZADTokenCacheEntry>, UserHash, UserEqual>;

    ZADTokenDispenser();
    void start();
    // Main thread: the sign-in library's current user and client identifier are watched,
    // when it lets them be.
    void observeSignInLibrary();

    // On the queue.
    void requestTokenForUser(const std::shared_ptr<ZADSignedInUser>& user);
    void cacheTokenFromResponseDataUser(const std::vector<uint8_t>& data,
                                        const std::shared_ptr<ZADSignedInUser>& user);
    void setCacheEntryForUser(const std::shared_ptr<ZADTokenCacheEntry>& entry,
                              const std::shared_ptr<ZADSignedInUser>& user);
    void removeCacheEntryForUser(const std::shared_ptr<ZADSignedInUser>& user);
    void refreshTokens();
    // The shortest lifespan of the cached tokens, infinity with none.
    double leastCachedLifespan() const;
    void rescheduleRefreshes();
    void saveCache() const;
    void loadCache();

    std::shared_ptr<DispatchQueue> tokenRequestQueue_;
    // Read on the main thread when made: where fetches go, and the scope they ask for.
    std::string tokenEndpoint_;
    std::string scope_;
    // Whether the endpoint may be sent refresh tokens: https, or http on this machine.
    bool tokenEndpointIsPrivate_ = false;
    // Touched only on the queue.
    Cache cachedTokens_;
    std::unordered_map<std::string, std::shared_ptr<ZADSignedInUser>> cachedTokenUsers_;
    std::shared_ptr<ZADSignedInUser> currentUser_;
    double minLifespan_ = kDefaultLifespan;
    // The refusal to fetch from an endpoint in clear is logged once.
    bool refusedEndpointLogged_ = false;
    // Main thread.
    std::shared_ptr<NSTimer> refreshTimer_;
    bool observingIdentitySDK_ = false;
    std::weak_ptr<NSObject> observedSignIn_;
    std::vector<uint64_t> signInObservers_;
};
