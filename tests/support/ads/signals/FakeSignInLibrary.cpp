/*
 * Keeps one process-wide fake sign-in library whose classes are registered in the shared registry
 * on first use. At each signals reset stage, a registered reset signs everyone out and makes
 * current-user observation available again. Each sign-in object keeps a mutex-guarded table of
 * key-path observers, keyed by increasing tokens. A helper signs a user in with an unpadded token.
 */
#include "tests/support/ads/signals/FakeSignInLibrary.h"

#include "ads/base/ZAD_ZTMStringEncoding.h"
#include "ads/signals/ZADSignalsResetStage.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSUserDefaults.h"

#include <vector>

FakeSignInLibrary& FakeSignInLibrary::installed() {
    static FakeSignInLibrary library;
    // The comma expression registers once, inside a thread-safe static initialisation, and later
    // calls skip it.
    static const bool registered = (library.registerIn(ClassRegistry::shared()), true);
    (void)registered;
    // Clearing the shared object and restoring observable keeps one test's sign-in or disabled
    // observation from reaching the next test.
    static const ProcessResets::Registration signOut(kZADSignalsResetStage, [] {
        library.classMethods->shared = nullptr;
        library.classMethods->observable = true;
    });
    return library;
}

void FakeSignInLibrary::registerIn(ClassRegistry& registry, Factory signIn, Factory user,
                                   Factory authentication) {
    // Only the sign-in class carries the class-method object, so sharedInstance and
    // supportsCurrentUserKVO answer from this library's fields.
    registry.registerClass(Class{"ZIDSignIn", "NSObject", std::move(signIn), {}, classMethods});
    registry.registerClass(Class{"ZIDZividoUser", "NSObject", std::move(user), {}, nullptr});
    registry.registerClass(
        Class{"ZIDAuthentication", "NSObject", std::move(authentication), {}, nullptr});
}

uint64_t FakeSignInLibrary::SignIn::addObserverForKeyPath(const std::string& keyPath,
                                                          std::function<void()> observer) {
    std::lock_guard lock(mutex_);
    // Tokens start at 1 and only increase, so a removed token is never handed out again by the
    // same object.
    const uint64_t token = nextToken_++;
    observers_[token] = {keyPath, std::move(observer)};
    return token;
}

void FakeSignInLibrary::SignIn::removeObserverForKeyPath(uint64_t token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

void FakeSignInLibrary::SignIn::didChangeValueForKey(const std::string& keyPath) {
    // Matching observers are copied under the lock and called after it is released, so an observer
    // that adds or removes observers does not block on the non-recursive mutex.
    std::vector<std::function<void()>> told;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, observer] : observers_) {
            if (observer.first == keyPath) {
                told.push_back(observer.second);
            }
        }
    }
    for (const auto& observer : told) {
        observer();
    }
}

size_t FakeSignInLibrary::SignIn::observerCount() {
    std::lock_guard lock(mutex_);
    return observers_.size();
}

void FakeSignInLibrary::signInAsUsual() {
    NSUserDefaults::standardUserDefaults()->setBoolForKey(true, "/zivido/ads/enable_signed_in_ads");
    // Each call makes a fresh sign-in object, and observers added to the previous one stay on it.
    classMethods->shared = std::make_shared<SignIn>();
    signIn()->user->authenticationValue->idTokenValue = tokenWithPayload(
        R"({"iss":"https://accounts.example","sub":"110169484474386276334","aud":"x"})");
}

std::string FakeSignInLibrary::tokenWithPayload(const std::string& json) {
    // As issued: without padding.
    std::string payload =
        ZAD_ZTMStringEncoding::rfc4648Base64WebsafeStringEncoding()->encodeString(json);
    // Trailing '=' padding is stripped, so an encoding ending "fQ==" becomes "fQ".
    payload.erase(payload.find_last_not_of('=') + 1);
    return "eyJhbGciOiJSUzI1NiJ9." + payload + ".c2lnbmF0dXJl";
}
