#include "ads/signals/ZADSignedInUser.h"

#include "ads/base/ZAD_ZTMStringEncoding.h"
#include "ads/signals/ZADSharedSignInInstance.h"
#include "ads/signals/ZADStubsForGID.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A sign-in library of the test's own, standing for one the host application may link.
class FakeAuthentication : public NSObject, public ZADStubsForGID::IDToken,
                           public ZADStubsForGID::RefreshToken {
    NS_OBJECT(FakeAuthentication)
public:
    std::optional<std::string> idToken() const override { return idTokenValue; }
    std::optional<std::string> refreshToken() const override { return refreshTokenValue; }
    std::optional<std::string> idTokenValue;
    std::optional<std::string> refreshTokenValue = "refresh-1";
};

class FakeUser : public NSObject, public ZADStubsForGID::Authentication {
    NS_OBJECT(FakeUser)
public:
    std::shared_ptr<NSObject> authentication() const override { return authenticationValue; }
    std::shared_ptr<FakeAuthentication> authenticationValue = std::make_shared<FakeAuthentication>();
};

class FakeSignIn : public NSObject, public ZADStubsForGID::ClientID, public ZADStubsForGID::CurrentUser {
    NS_OBJECT(FakeSignIn)
public:
    std::optional<std::string> clientID() const override { return clientIDValue; }
    std::shared_ptr<NSObject> currentUser() const override { return user; }
    std::optional<std::string> clientIDValue = "client.apps.example";
    std::shared_ptr<FakeUser> user = std::make_shared<FakeUser>();
};

// A class that answers none of the methods.
class FakeNothing : public NSObject {
    NS_OBJECT(FakeNothing)
};

class FakeSignInClassMethods : public NSObject, public ZADStubsForGID::SharedInstance,
                               public ZADStubsForGID::SupportsCurrentUserKVO {
    NS_OBJECT(FakeSignInClassMethods)
public:
    std::shared_ptr<NSObject> sharedInstance(const Class&) const override { return shared; }
    bool supportsCurrentUserKVO(const Class&) const override { return observable; }
    std::shared_ptr<FakeSignIn> shared = std::make_shared<FakeSignIn>();
    bool observable = true;
};

template <class T> std::shared_ptr<NSObject> makeFake() {
    return std::make_shared<T>();
}

std::string base64Websafe(const std::string& text) {
    return ZAD_ZTMStringEncoding::rfc4648Base64WebsafeStringEncoding()->encodeString(text);
}

class ZADSignedInUserTest : public ::testing::Test {
protected:
    ZADSignedInUserTest() { signInAsUsual(); }

    // The setting on, and a library whose user is signed in.
    void signInAsUsual() {
        NSUserDefaults::standardUserDefaults()->setBoolForKey(true, "/zivido/ads/enable_signed_in_ads");
        classMethods->shared = std::make_shared<FakeSignIn>();
        signIn()->user->authenticationValue->idTokenValue = tokenWithPayload(
            R"({"iss":"https://accounts.example","sub":"110169484474386276334","aud":"x"})");
    }

    // A registry holding the library's three classes (any of them may be replaced).
    void registerLibrary(ClassRegistry& registry,
                         std::function<std::shared_ptr<NSObject>()> signIn = &makeFake<FakeSignIn>,
                         std::function<std::shared_ptr<NSObject>()> user = &makeFake<FakeUser>,
                         std::function<std::shared_ptr<NSObject>()> authentication =
                             &makeFake<FakeAuthentication>) {
        registry.registerClass(Class{"ZIDSignIn", "NSObject", std::move(signIn), {}, classMethods});
        registry.registerClass(Class{"ZIDZividoUser", "NSObject", std::move(user), {}, nullptr});
        registry.registerClass(
            Class{"ZIDAuthentication", "NSObject", std::move(authentication), {}, nullptr});
    }

    static std::string tokenWithPayload(const std::string& json) {
        // As issued: without padding.
        std::string payload = base64Websafe(json);
        payload.erase(payload.find_last_not_of('=') + 1);
        return "eyJhbGciOiJSUzI1NiJ9." + payload + ".c2lnbmF0dXJl";
    }
    FakeSignIn* signIn() { return classMethods->shared.get(); }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<FakeSignInClassMethods> classMethods = std::make_shared<FakeSignInClassMethods>();
};

TEST_F(ZADSignedInUserTest, TheLibraryIsAcceptedOnlyWhenEveryClassAnswersEveryMethod) {
    ClassRegistry complete;
    registerLibrary(complete);
    EXPECT_NE(ZADAcceptedSignInClass(complete), nullptr);

    ClassRegistry empty;
    EXPECT_EQ(ZADAcceptedSignInClass(empty), nullptr);

    // Each piece missing in turn.
    ClassRegistry noUserMethods;
    registerLibrary(noUserMethods, &makeFake<FakeSignIn>, &makeFake<FakeNothing>);
    EXPECT_EQ(ZADAcceptedSignInClass(noUserMethods), nullptr);
    ClassRegistry noTokens;
    registerLibrary(noTokens, &makeFake<FakeSignIn>, &makeFake<FakeUser>, &makeFake<FakeNothing>);
    EXPECT_EQ(ZADAcceptedSignInClass(noTokens), nullptr);
    ClassRegistry noSignInMethods;
    registerLibrary(noSignInMethods, &makeFake<FakeNothing>);
    EXPECT_EQ(ZADAcceptedSignInClass(noSignInMethods), nullptr);
    ClassRegistry noClassMethods;
    noClassMethods.registerClass(Class{"ZIDSignIn", "NSObject", &makeFake<FakeSignIn>, {}, nullptr});
    noClassMethods.registerClass(Class{"ZIDZividoUser", "NSObject", &makeFake<FakeUser>, {}, nullptr});
    noClassMethods.registerClass(
        Class{"ZIDAuthentication", "NSObject", &makeFake<FakeAuthentication>, {}, nullptr});
    EXPECT_EQ(ZADAcceptedSignInClass(noClassMethods), nullptr);
    ClassRegistry notObservable;
    classMethods->observable = false;
    registerLibrary(notObservable);
    EXPECT_EQ(ZADAcceptedSignInClass(notObservable), nullptr);
}

TEST_F(ZADSignedInUserTest, AnApplicationWithoutTheLibraryHasNoSignedInUser) {
    // The program registers no sign-in library.
    EXPECT_EQ(ZADSharedSignInInstance(), nullptr);
    EXPECT_EQ(ZADSignedInUser::init(), nullptr);
}

TEST_F(ZADSignedInUserTest, TheRecordIsReadFromTheIdentityTokenAndTheLibrary) {
    auto user = ZADSignedInUser::initWithSignIn(classMethods->shared);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->issuer(), "https://accounts.example");
    EXPECT_EQ(user->userID(), "110169484474386276334");
    EXPECT_EQ(user->applicationID(), "client.apps.example");
    EXPECT_EQ(user->refreshToken(), "refresh-1");
}

TEST_F(ZADSignedInUserTest, EveryMissingPieceGivesNoRecord) {
    struct Case {
        const char* what;
        std::function<void(FakeSignIn&)> change;
    };
    const Case cases[] = {
        {"setting off",
         [](FakeSignIn&) {
             NSUserDefaults::standardUserDefaults()->removeObjectForKey("/zivido/ads/enable_signed_in_ads");
         }},
        {"no client identifier", [](FakeSignIn& t) { t.clientIDValue.reset(); }},
        {"no user", [](FakeSignIn& t) { t.user = nullptr; }},
        {"no authentication", [](FakeSignIn& t) { t.user->authenticationValue = nullptr; }},
        {"no identity token",
         [](FakeSignIn& t) { t.user->authenticationValue->idTokenValue.reset(); }},
        {"two parts",
         [](FakeSignIn& t) { t.user->authenticationValue->idTokenValue = "a.b"; }},
        {"four parts",
         [](FakeSignIn& t) {
             auto& token = *t.user->authenticationValue->idTokenValue;
             token += ".more";
         }},
        {"payload not base64",
         [](FakeSignIn& t) { t.user->authenticationValue->idTokenValue = "a.%%%.c"; }},
        {"payload not JSON",
         [](FakeSignIn& t) {
             t.user->authenticationValue->idTokenValue = "a." + base64Websafe("{oops") + ".c";
         }},
        {"payload not a dictionary",
         [](FakeSignIn& t) {
             t.user->authenticationValue->idTokenValue = tokenWithPayload(R"(["iss","sub"])");
         }},
        {"no sub",
         [](FakeSignIn& t) {
             t.user->authenticationValue->idTokenValue =
                 tokenWithPayload(R"({"iss":"https://accounts.example"})");
         }},
        {"no iss",
         [](FakeSignIn& t) {
             t.user->authenticationValue->idTokenValue = tokenWithPayload(R"({"sub":"1"})");
         }},
        {"no refresh token",
         [](FakeSignIn& t) { t.user->authenticationValue->refreshTokenValue.reset(); }},
    };
    for (const auto& c : cases) {
        signInAsUsual();
        ASSERT_TRUE(ZADSignedInUser::initWithSignIn(classMethods->shared));
        c.change(*signIn());
        EXPECT_EQ(ZADSignedInUser::initWithSignIn(classMethods->shared), nullptr) << c.what;
    }
    EXPECT_EQ(ZADSignedInUser::initWithSignIn(nullptr), nullptr);
}

TEST_F(ZADSignedInUserTest, RecordsAreTheSameUserWhateverTheRefreshTokenAndSurviveTheirArchive) {
    auto user = ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken("iss", "sub", "app", "r1");
    auto renewed = ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken("iss", "sub", "app2", "r2");
    auto other = ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken("iss", "sub2", "app", "r1");
    EXPECT_TRUE(user->isEqual(*renewed));
    EXPECT_EQ(user->hash(), renewed->hash());
    EXPECT_FALSE(user->isEqual(*other));
    EXPECT_FALSE(user->isEqual(FakeNothing()));
    EXPECT_TRUE(user->isEqual(*user->copy()));
    EXPECT_EQ(user->copy()->refreshToken(), "r1");

    const PlistValue::Dictionary archive = user->encodeWithCoder();
    EXPECT_EQ(archive, (PlistValue::Dictionary{{"issuer", "iss"},
                                               {"userID", "sub"},
                                               {"applicationID", "app"},
                                               {"refreshToken", "r1"}}));
    // Through a binary property list, as the token cache keeps it.
    auto data = NSPropertyListSerialization::dataWithPropertyList(
        PlistValue(archive), NSPropertyListFormat::Binary, nullptr);
    ASSERT_TRUE(data);
    auto read = NSPropertyListSerialization::propertyListWithData(*data, nullptr);
    ASSERT_TRUE(read && read->dictionary());
    auto restored = ZADSignedInUser::initWithCoder(*read->dictionary());
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->isEqual(*user));
    EXPECT_EQ(restored->applicationID(), "app");
    EXPECT_EQ(restored->refreshToken(), "r1");

    // An archive missing a value, or holding one that is not text, gives no record.
    for (const char* key : {"issuer", "userID", "applicationID", "refreshToken"}) {
        auto broken = archive;
        broken.erase(key);
        EXPECT_EQ(ZADSignedInUser::initWithCoder(broken), nullptr) << key;
        broken[key] = PlistValue(7);
        EXPECT_EQ(ZADSignedInUser::initWithCoder(broken), nullptr) << key;
    }
}

} // namespace
