// The methods the engine sends to an optional sign-in library's objects, each its own
// small interface so that a class can be asked whether it answers one of them. The engine
// never links that library: it finds the classes by name (ZADSharedSignInInstance) and
// reaches their methods only through these.
#pragma once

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
