// A sign-in library of the tests' own, standing for one the host application may link: its
// three classes answer every method the engine sends them (ZADStubsForGID), registered
// under the names the engine looks for, and its user is signed in until a test changes a
// piece of it.
#pragma once

#include "ads/signals/ZADStubsForGID.h"
#include "platform/base/NSObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class ClassRegistry;

class FakeSignInLibrary {
public:
    class Authentication : public NSObject,
                           public ZADStubsForGID::IDToken,
                           public ZADStubsForGID::RefreshToken {
        NS_OBJECT(Authentication)
    public:
        std::optional<std::string> idToken() const override { return idTokenValue; }
        std::optional<std::string> refreshToken() const override { return refreshTokenValue; }
        std::optional<std::string> idTokenValue;
        std::optional<std::string> refreshTokenValue = "refresh-1";
    };

    class User : public NSObject, public ZADStubsForGID::Authentication {
        NS_OBJECT(User)
    public:
        std::shared_ptr<NSObject> authentication() const override { return authenticationValue; }
        std::shared_ptr<FakeSignInLibrary::Authentication> authenticationValue =
            std::make_shared<FakeSignInLibrary::Authentication>();
    };

    class SignIn : public NSObject,
                   public ZADStubsForGID::ClientID,
                   public ZADStubsForGID::CurrentUser,
                   public ZADStubsForGID::KeyValueObserving {
        NS_OBJECT(SignIn)
    public:
        std::optional<std::string> clientID() const override { return clientIDValue; }
        std::shared_ptr<NSObject> currentUser() const override { return user; }
        uint64_t addObserverForKeyPath(const std::string& keyPath,
                                       std::function<void()> observer) override;
        void removeObserverForKeyPath(uint64_t token) override;
        // Tells the observers of `keyPath`, as the library does after it changed a value.
        void didChangeValueForKey(const std::string& keyPath);
        size_t observerCount();

        std::optional<std::string> clientIDValue = "client.apps.example";
        std::shared_ptr<User> user = std::make_shared<User>();

    private:
        std::mutex mutex_;
        uint64_t nextToken_ = 1;
        std::map<uint64_t, std::pair<std::string, std::function<void()>>> observers_;
    };

    // A class that answers none of the methods.
    class Nothing : public NSObject {
        NS_OBJECT(Nothing)
    };

    class ClassMethods : public NSObject,
                         public ZADStubsForGID::SharedInstance,
                         public ZADStubsForGID::SupportsCurrentUserKVO {
        NS_OBJECT(ClassMethods)
    public:
        std::shared_ptr<NSObject> sharedInstance(const Class&) const override { return shared; }
        bool supportsCurrentUserKVO(const Class&) const override { return observable; }
        std::shared_ptr<SignIn> shared;
        bool observable = true;
    };

    using Factory = std::function<std::shared_ptr<NSObject>()>;
    template <class T> static std::shared_ptr<NSObject> make() { return std::make_shared<T>(); }

    // The library in the program's own registry, registered on first use; nobody is signed
    // in to it (its sign-in object is null) until a test calls signInAsUsual, and again
    // after each test.
    static FakeSignInLibrary& installed();

    // The library's three classes in the registry, any of them replaced.
    void registerIn(ClassRegistry& registry, Factory signIn = &make<SignIn>,
                    Factory user = &make<User>, Factory authentication = &make<Authentication>);
    // A new sign-in object whose user is signed in (issuer "https://accounts.example",
    // subject "110169484474386276334", client "client.apps.example", refresh token
    // "refresh-1"), and the setting that lets the engine read it on.
    void signInAsUsual();
    // An identity token as the library issues one, with this JSON payload.
    static std::string tokenWithPayload(const std::string& json);
    SignIn* signIn() { return classMethods->shared.get(); }

    std::shared_ptr<ClassMethods> classMethods = std::make_shared<ClassMethods>();
};
