// The methods the engine sends to an optional sign-in library's objects, each its own
// small interface so that a class can be asked whether it answers one of them. The engine
// never links that library: it finds the classes by name (ZADSharedSignInInstance) and
// reaches their methods only through these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSObject;
struct Class;

struct ZADStubsForGID {
    // Class methods of the sign-in class (its registered class methods adopt them).
    class SharedInstance {
    public:
        virtual ~SharedInstance() = default;
        virtual std::shared_ptr<NSObject> sharedInstance(const Class& receiver) const = 0;
    };
    class SupportsCurrentUserKVO {
    public:
        virtual ~SupportsCurrentUserKVO() = default;
        virtual bool supportsCurrentUserKVO(const Class& receiver) const = 0;
    };

    // Instance methods of the sign-in object.
    class ClientID {
    public:
        virtual ~ClientID() = default;
        virtual std::optional<std::string> clientID() const = 0;
    };
    class CurrentUser {
    public:
        virtual ~CurrentUser() = default;
        virtual std::shared_ptr<NSObject> currentUser() const = 0;
    };
    // Key-value observation of the sign-in object's "currentUser" and "clientID", which a
    // library that supports observing its current user offers: `observer` is called, on any
    // thread, after the property of `keyPath` changed; the token removes it.
    class KeyValueObserving {
    public:
        virtual ~KeyValueObserving() = default;
        virtual uint64_t addObserverForKeyPath(const std::string& keyPath,
                                               std::function<void()> observer) = 0;
        virtual void removeObserverForKeyPath(uint64_t token) = 0;
    };
    // Of the user.
    class Authentication {
    public:
        virtual ~Authentication() = default;
        virtual std::shared_ptr<NSObject> authentication() const = 0;
    };
    // Of the user's authentication.
    class IDToken {
    public:
        virtual ~IDToken() = default;
        virtual std::optional<std::string> idToken() const = 0;
    };
    class RefreshToken {
    public:
        virtual ~RefreshToken() = default;
        virtual std::optional<std::string> refreshToken() const = 0;
    };
};
