#include "ads/core/ZADTokenDispenser.h"

#include "ads/base/NSString+ZADURLEncoding.h"
#include "ads/base/NSTimer+ZADWeakTargetAdditions.h"
#include "ads/base/ZADInvalidateTimerOnMainThread.h"
#include "ads/base/ZADLogPrint.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADCoreResetStage.h"
#include "ads/core/ZADTokenCacheEntry.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADSharedSignInInstance.h"
#include "ads/signals/ZADSignedInUser.h"
#include "ads/signals/ZADStubsForGID.h"
#include "platform/base/Check.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/AtomicWriteLeftovers.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLSession.h"
#include "platform/foundation/NSUserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace {

// An answer larger than this is no token answer.
constexpr size_t kMaximumTokenAnswerBytes = 64 * 1024;
// A fetch that has not ended by then has failed; the next ask starts another.
constexpr double kTokenFetchTimeout = 30;

ResettableSingleton<ZADTokenDispenser>& sharedDispenser() {
    static ResettableSingleton<ZADTokenDispenser> dispenser;
    return dispenser;
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

size_t ZADTokenDispenser::UserHash::operator()(const std::shared_ptr<ZADSignedInUser>& user) const {
    return user ? user->hash() : 0;
}

bool ZADTokenDispenser::UserEqual::operator()(const std::shared_ptr<ZADSignedInUser>& a,
                                              const std::shared_ptr<ZADSignedInUser>& b) const {
    return a == b || (a && b && a->isEqual(*b));
}

std::shared_ptr<ZADTokenDispenser> ZADTokenDispenser::sharedInstance() {
    bool made = false;
    auto dispenser = sharedDispenser().instance([&made] {
        made = true;
        return make<ZADTokenDispenser>();
    });
    if (made) {
        dispenser->start();
    }
    return dispenser;
}

std::shared_ptr<ZADTokenDispenser> ZADTokenDispenser::existingInstance() {
    return sharedDispenser().existing();
}

void ZADTokenDispenser::resetForTesting() {
    sharedDispenser().reset();
}

namespace {
const ProcessResets::Registration kZADTokenDispenserReset(kZADCoreResetStage,
                                                          &ZADTokenDispenser::resetForTesting);
} // namespace

ZADTokenDispenser::ZADTokenDispenser()
    : tokenRequestQueue_(DispatchQueue::serialQueueWithLabel("com.zivido.vazer.token-dispenser")),
      tokenEndpoint_(ZADAdServer::URLForPath(kTokenPath)) {
    // A refresh token never crosses a wire in clear: only https carries it, or plain http
    // to this machine itself (our ad server on loopback), where there is no wire.
    if (const auto endpoint = NSURL::URLWithString(tokenEndpoint_)) {
        const std::string scheme = NSString::lowercaseString(endpoint->scheme());
        tokenEndpointIsPrivate_ =
            scheme == "https" || (scheme == "http" && endpoint->isLoopbackHost());
    }
    // The scope names the display-ads grant on the token service's host, always as https.
    const auto base = NSURL::URLWithString(ZADAdServer::baseURL());
    scope_ = "https://" + (base ? base->host() : std::string()) + "/auth/display_ads";
}

ZADTokenDispenser::~ZADTokenDispenser() {
    // The last owner may be an operation of the token queue.
    ZADInvalidateTimerOnMainThread(refreshTimer_);
    if (observingIdentitySDK_) {
        ZADRunOnMainThread([signIn = observedSignIn_, tokens = signInObservers_] {
            auto object = signIn.lock();
            if (auto* observable = dynamic_cast<ZADStubsForGID::KeyValueObserving*>(object.get())) {
                for (const uint64_t token : tokens) {
                    observable->removeObserverForKeyPath(token);
                }
            }
        });
    }
}

void ZADTokenDispenser::start() {
    tokenRequestQueue_->async([weak = weakSelf<ZADTokenDispenser>()] {
        if (auto self = weak.lock()) {
            self->loadCache();
            self->refreshTokens();
            self->rescheduleRefreshes();
        }
    });
    refreshSignedInUser();
    ZADRunOnMainThread([weak = weakSelf<ZADTokenDispenser>()] {
        if (auto self = weak.lock()) {
            self->observeSignInLibrary();
        }
    });
}

void ZADTokenDispenser::observeSignInLibrary() {
    DCHECK_ON_MAIN_THREAD();
    auto signIn = ZADSharedSignInInstance();
    auto* observable = dynamic_cast<ZADStubsForGID::KeyValueObserving*>(signIn.get());
    if (!observable) {
        return;
    }
    // A sign-in, a sign-out or another user is read when it happens.
    for (const char* keyPath : {"currentUser", "clientID"}) {
        signInObservers_.push_back(
            observable->addObserverForKeyPath(keyPath, [weak = weakSelf<ZADTokenDispenser>()] {
                if (auto self = weak.lock()) {
                    self->refreshSignedInUser();
                }
            }));
    }
    observedSignIn_ = signIn;
    observingIdentitySDK_ = true;
}

bool ZADTokenDispenser::signedInAdsEnabled() {
    return !ZADDevice::sharedInstance()->limitAdTracking() &&
           NSUserDefaults::standardUserDefaults()->boolForKey(kEnabledKey);
}

std::string ZADTokenDispenser::cacheFilePath() {
    const auto folders =
        NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    return folders.empty() ? std::string() : folders.front() + "/" + kCacheFileName;
}

std::optional<std::string> ZADTokenDispenser::token() {
    if (!signedInAdsEnabled()) {
        return std::nullopt;
    }
    std::optional<std::string> token;
    tokenRequestQueue_->sync([this, &token] {
        auto found = cachedTokens_.find(currentUser_);
        // A token that ran out is not handed out; its user gets a new one.
        if (found != cachedTokens_.end() &&
            found->second->expiration().timeIntervalSinceDate(NSDate::date()) > 0) {
            found->second->setLastAccess(NSDate::date());
            token = found->second->token();
            return;
        }
        if (currentUser_) {
            requestTokenForUser(currentUser_);
        }
    });
    return token;
}

void ZADTokenDispenser::refreshToken(const std::string& token) {
    tokenRequestQueue_->async([weak = weakSelf<ZADTokenDispenser>(), token] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto found = self->cachedTokenUsers_.find(token);
        if (found == self->cachedTokenUsers_.end()) {
            return;
        }
        const auto user = found->second;
        self->removeCacheEntryForUser(user);
        self->requestTokenForUser(user);
    });
}

void ZADTokenDispenser::refreshSignedInUser() {
    ZADRunOnMainThread([weak = weakSelf<ZADTokenDispenser>()] {
        if (auto self = weak.lock()) {
            self->setCurrentUser(ZADSignedInUser::init());
        }
    });
}

void ZADTokenDispenser::setCurrentUser(std::shared_ptr<ZADSignedInUser> user) {
    tokenRequestQueue_->async([weak = weakSelf<ZADTokenDispenser>(), user = std::move(user)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->currentUser_ = user;
        if (user && !self->cachedTokens_.contains(user)) {
            self->requestTokenForUser(user);
        }
    });
}

std::string ZADTokenDispenser::formBodyForUserScope(const ZADSignedInUser& user,
                                                    const std::string& scope) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"scope", scope},
        {"refresh_token", user.refreshToken()},
        {"client_id", user.applicationID()},
        {"grant_type", "refresh_token"}};
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
        return lowercased(a.first) < lowercased(b.first);
    });
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += ZADURLEncoding::zad_stringByEscapingAsURLParameter(name) + "=" +
                ZADURLEncoding::zad_stringByEscapingAsURLParameter(value);
    }
    return body;
}

void ZADTokenDispenser::requestTokenForUser(const std::shared_ptr<ZADSignedInUser>& user) {
    DCHECK_ON_QUEUE(tokenRequestQueue_);
    if (!user || user->applicationID().empty() || user->refreshToken().empty() ||
        !signedInAdsEnabled()) {
        return;
    }
    if (!tokenEndpointIsPrivate_) {
        if (!refusedEndpointLogged_) {
            refusedEndpointLogged_ = true;
            ZADLogPrint("Not fetching signed-in ads tokens: the token endpoint %@ is neither "
                        "https nor on this machine",
                        tokenEndpoint_);
        }
        return;
    }
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(tokenEndpoint_));
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    const std::string body = formBodyForUserScope(*user, scope_);
    request->setHTTPBody(std::vector<uint8_t>(body.begin(), body.end()));
    request->setTimeoutInterval(kTokenFetchTimeout);
    request->setMaximumBodySize(kMaximumTokenAnswerBytes);
    auto task = NSURLSession::sharedSession()->dataTaskWithRequestCompletionHandler(
        request, [weak = weakSelf<ZADTokenDispenser>(), queue = tokenRequestQueue_,
                  user](std::optional<std::vector<uint8_t>> data,
                        std::shared_ptr<NSURLResponse> response, std::shared_ptr<NSError> error) {
            // An error page is a failed fetch too: the cached token stays until a fetch
            // succeeds, and the next ask or refresh pass fetches again.
            const auto* http = dynamic_cast<const NSHTTPURLResponse*>(response.get());
            if (error || !data || !http || http->statusCode() < 200 || http->statusCode() > 299) {
                return;
            }
            // The token's cache file is kept even by a program that ends meanwhile.
            queue->asyncWrite(cacheFilePath(), [weak, user, data = std::move(*data)] {
                if (auto self = weak.lock()) {
                    self->cacheTokenFromResponseDataUser(data, user);
                }
            });
        });
    task->resume();
}

double ZADTokenDispenser::lifespanForExpiresInMinimumSettingOtherTokensMinLifespan(
    std::optional<double> expiresIn, double minimumSetting, bool otherTokens, double minLifespan) {
    if (expiresIn) {
        return std::max(*expiresIn, minimumSetting > 0 ? minimumSetting : kDefaultMinimumLifespan);
    }
    return otherTokens ? minLifespan : kDefaultLifespan;
}

void ZADTokenDispenser::cacheTokenFromResponseDataUser(
    const std::vector<uint8_t>& data, const std::shared_ptr<ZADSignedInUser>& user) {
    DCHECK_ON_QUEUE(tokenRequestQueue_);
    cachedTokens_.erase(user);
    const auto answer = NSJSONSerialization::JSONObjectWithDataOptionsError(
        data, NSJSONReadingFragmentsAllowed, nullptr);
    const std::string* accessToken = answer ? (*answer)["access_token"].string() : nullptr;
    if (!accessToken) {
        return;
    }
    std::optional<double> expiresIn;
    if (const PlistValue& given = (*answer)["expires_in"];
        given.type() == PlistValue::Type::Integer || given.type() == PlistValue::Type::Real ||
        given.string()) {
        // A number given as text reads as the platform reads a text's double value.
        expiresIn = given.doubleValue();
    }
    // A lifetime without end (or not a number) is no lifetime: the token gets the one it
    // would get without an answer.
    if (expiresIn && !std::isfinite(*expiresIn)) {
        ZADLogPrint("A signed-in ads token's expires_in that is not a finite number is ignored");
        expiresIn.reset();
    }
    const double minimumSetting =
        NSUserDefaults::standardUserDefaults()->doubleForKey(kMinimumLifespanKey);
    const double lifespan = lifespanForExpiresInMinimumSettingOtherTokensMinLifespan(
        expiresIn, minimumSetting, !cachedTokens_.empty(), minLifespan_);
    const NSDate now = NSDate::date();
    auto entry = ZADTokenCacheEntry::initWithTokenLastAccessExpirationLifespan(
        *accessToken, now, now.dateByAddingTimeInterval(lifespan), lifespan);
    if (lifespan < minLifespan_ || !cachedTokens_.empty()) {
        refreshTokens();
        minLifespan_ = lifespan;
    }
    // Also for the only token, however long it lives: no timer runs yet, and without one it
    // would be handed out long after it ran out.
    rescheduleRefreshes();
    setCacheEntryForUser(entry, user);
}

void ZADTokenDispenser::setCacheEntryForUser(const std::shared_ptr<ZADTokenCacheEntry>& entry,
                                             const std::shared_ptr<ZADSignedInUser>& user) {
    DCHECK_ON_QUEUE(tokenRequestQueue_);
    if (entry && !entry->token().empty() && user) {
        cachedTokens_[user] = entry;
        cachedTokenUsers_[entry->token()] = user;
    }
    // The refresh keeps to the shortest lifespan cached: a longer-lived token stored after
    // shorter ones must not slow it down, or they would run out before their refresh.
    if (const double least = leastCachedLifespan(); least < minLifespan_) {
        minLifespan_ = least;
        rescheduleRefreshes();
    }
    saveCache();
}

void ZADTokenDispenser::removeCacheEntryForUser(const std::shared_ptr<ZADSignedInUser>& user) {
    DCHECK_ON_QUEUE(tokenRequestQueue_);
    auto found = cachedTokens_.find(user);
    if (found == cachedTokens_.end()) {
        return;
    }
    cachedTokenUsers_.erase(found->second->token());
    cachedTokens_.erase(found);
}

double ZADTokenDispenser::leastCachedLifespan() const {
    DCHECK_ON_QUEUE(tokenRequestQueue_);
    double least = std::numeric_limits<double>::infinity();
    for (const auto& [user, entry] : cachedTokens_) {
        least = std::min(least, entry->lifespanInSeconds());
    }
    return least;
}

void ZADTokenDispenser::refreshTokens() {
    DCHECK_ON_QUEUE(tokenRequestQueue_);
    if (cachedTokens_.empty()) {
        return;
    }
    const double smallest = leastCachedLifespan();
    const NSDate threshold = NSDate::date().dateByAddingTimeInterval(0.9 * minLifespan_);
    if (smallest > minLifespan_) {
        minLifespan_ = smallest;
        rescheduleRefreshes();
    }
    std::vector<std::shared_ptr<ZADSignedInUser>> due;
    for (const auto& [user, entry] : cachedTokens_) {
        if (entry->expiration().timeIntervalSinceDate(threshold) < 0) {
            due.push_back(user);
        }
    }
    for (const auto& user : due) {
        requestTokenForUser(user);
    }
}

void ZADTokenDispenser::rescheduleRefreshes() {
    // Decided by an operation queued behind the current one, so that the entry it may be
    // storing counts.
    tokenRequestQueue_->async([weak = weakSelf<ZADTokenDispenser>()] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // 0.8 of 0.9 of the shortest lifespan, with a quarter of that as tolerance.
        const double interval = self->cachedTokens_.empty() ? 0 : 0.72 * self->minLifespan_;
        dispatch_async(dispatch_get_main_queue(), [weak, interval] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (self->refreshTimer_) {
                self->refreshTimer_->invalidate();
                self->refreshTimer_.reset();
            }
            if (interval <= 0 || !std::isfinite(interval)) {
                return;
            }
            self->refreshTimer_ =
                ZADWeakTargetAdditions::zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
                    interval, true, interval / 4, [weak](const std::shared_ptr<NSTimer>&) {
                        if (auto dispenser = weak.lock()) {
                            dispenser->tokenRequestQueue_->async([weak] {
                                if (auto inner = weak.lock()) {
                                    inner->refreshTokens();
                                }
                            });
                        }
                    });
        });
    });
}

double ZADTokenDispenser::refreshInterval() const {
    DCHECK_ON_MAIN_THREAD();
    return refreshTimer_ && refreshTimer_->isValid() ? refreshTimer_->timeInterval() : 0;
}

void ZADTokenDispenser::saveCache() const {
    DCHECK_ON_QUEUE(tokenRequestQueue_);
    const std::string path = cacheFilePath();
    if (path.empty()) {
        return;
    }
    PlistValue::Array archive;
    for (const auto& [user, entry] : cachedTokens_) {
        archive.emplace_back(PlistValue::Dictionary{{"user", user->encodeWithCoder()},
                                                    {"entry", entry->encodeWithCoder()}});
    }
    if (auto bytes = NSPropertyListSerialization::dataWithPropertyList(
            PlistValue(std::move(archive)), NSPropertyListFormat::Binary, nullptr)) {
        // Only the user may read the tokens; a link or a pipe in the file's place is
        // replaced, never written through.
        if (!NSData::writeToFileAtomically(*bytes, path, NSData::Readers::OwnerOnly)) {
            ZADLogPrint("Cannot write the token cache %@", path);
        }
    }
}

void ZADTokenDispenser::loadCache() {
    DCHECK_ON_QUEUE(tokenRequestQueue_);
    const std::string path = cacheFilePath();
    if (path.empty()) {
        return;
    }
    AtomicWriteLeftovers::removeFor(path);
    const auto archive = NSPropertyListSerialization::propertyListWithContentsOfFile(
        path, nullptr, NSPropertyListSerialization::kMaxSettingsFileLength);
    if (!archive || !archive->array()) {
        return; // none yet, or unreadable: an empty cache
    }
    for (const auto& item : *archive->array()) {
        const auto* user = item["user"].dictionary();
        const auto* entry = item["entry"].dictionary();
        auto signedInUser = user ? ZADSignedInUser::initWithCoder(*user) : nullptr;
        auto cacheEntry = entry ? ZADTokenCacheEntry::initWithCoder(*entry) : nullptr;
        if (signedInUser && cacheEntry && !cacheEntry->token().empty()) {
            cachedTokens_[signedInUser] = cacheEntry;
        }
    }
    if (cachedTokens_.empty()) {
        return;
    }
    minLifespan_ = leastCachedLifespan();
    for (const auto& [user, entry] : cachedTokens_) {
        cachedTokenUsers_[entry->token()] = user;
    }
}

std::optional<std::string>
ZADTokenDispenser::cachedTokenForUser(const std::shared_ptr<ZADSignedInUser>& user) {
    std::optional<std::string> token;
    tokenRequestQueue_->sync([&] {
        if (auto found = cachedTokens_.find(user); found != cachedTokens_.end()) {
            token = found->second->token();
        }
    });
    return token;
}

double ZADTokenDispenser::minLifespan() {
    double value = 0;
    tokenRequestQueue_->sync([&] { value = minLifespan_; });
    return value;
}
