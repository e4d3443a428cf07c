#include "ads/signals/ZADSignedInUser.h"

#include "ads/base/ZAD_ZTMStringEncoding.h"
#include "ads/signals/ZADSharedSignInInstance.h"
#include "ads/signals/ZADStubsForGID.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/signals/FakeSignInLibrary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using FakeAuthentication = FakeSignInLibrary::Authentication;
using FakeUser = FakeSignInLibrary::User;
using FakeSignIn = FakeSignInLibrary::SignIn;
using FakeNothing = FakeSignInLibrary::Nothing;

template <class T> std::shared_ptr<NSObject> makeFake() {
    return FakeSignInLibrary::make<T>();
}

std::string base64Websafe(const std::string& text) {
    return ZAD_ZTMStringEncoding::rfc4648Base64WebsafeStringEncoding()->encodeString(text);
}

class ZADSignedInUserTest : public ::testing::Test {
protected:
    ZADSignedInUserTest() { library.signInAsUsual(); }

    static std::string tokenWithPayload(const std::string& json) {
        return FakeSignInLibrary::tokenWithPayload(json);
    }
    FakeSignIn* signIn() { return library.signIn(); }

    TaskEnvironment environment;
    TestHome home;
    FakeSignInLibrary library;
    std::shared_ptr<FakeSignInLibrary::ClassMethods>& classMethods = library.classMethods;
};

TEST_F(ZADSignedInUserTest, TheLibraryIsAcceptedOnlyWhenEveryClassAnswersEveryMethod) {
    ClassRegistry complete;
    library.registerIn(complete);
    EXPECT_NE(ZADAcceptedSignInClass(complete), nullptr);

    ClassRegistry empty;
    EXPECT_EQ(ZADAcceptedSignInClass(empty), nullptr);

    // Each piece missing in turn.
    ClassRegistry noUserMethods;
    library.registerIn(noUserMethods, &makeFake<FakeSignIn>, &makeFake<FakeNothing>);
    EXPECT_EQ(ZADAcceptedSignInClass(noUserMethods), nullptr);
    ClassRegistry noTokens;
    library.registerIn(noTokens, &makeFake<FakeSignIn>, &makeFake<FakeUser>,
                       &makeFake<FakeNothing>);
    EXPECT_EQ(ZADAcceptedSignInClass(noTokens), nullptr);
    ClassRegistry noSignInMethods;
    library.registerIn(noSignInMethods, &makeFake<FakeNothing>);
    EXPECT_EQ(ZADAcceptedSignInClass(noSignInMethods), nullptr);
    ClassRegistry noClassMethods;
    noClassMethods.registerClass(
        Class{"ZIDSignIn", "NSObject", &makeFake<FakeSignIn>, {}, nullptr});
    noClassMethods.registerClass(
        Class{"ZIDZividoUser", "NSObject", &makeFake<FakeUser>, {}, nullptr});
    noClassMethods.registerClass(
        Class{"ZIDAuthentication", "NSObject", &makeFake<FakeAuthentication>, {}, nullptr});
    EXPECT_EQ(ZADAcceptedSignInClass(noClassMethods), nullptr);
    ClassRegistry notObservable;
    classMethods->observable = false;
    library.registerIn(notObservable);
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
             NSUserDefaults::standardUserDefaults()->removeObjectForKey(
                 "/zivido/ads/enable_signed_in_ads");
         }},
        {"no client identifier", [](FakeSignIn& t) { t.clientIDValue.reset(); }},
        {"no user", [](FakeSignIn& t) { t.user = nullptr; }},
        {"no authentication", [](FakeSignIn& t) { t.user->authenticationValue = nullptr; }},
        {"no identity token",
         [](FakeSignIn& t) { t.user->authenticationValue->idTokenValue.reset(); }},
        {"two parts", [](FakeSignIn& t) { t.user->authenticationValue->idTokenValue = "a.b"; }},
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
        library.signInAsUsual();
        ASSERT_TRUE(ZADSignedInUser::initWithSignIn(classMethods->shared));
        c.change(*signIn());
        EXPECT_EQ(ZADSignedInUser::initWithSignIn(classMethods->shared), nullptr) << c.what;
    }
    EXPECT_EQ(ZADSignedInUser::initWithSignIn(nullptr), nullptr);
}

TEST_F(ZADSignedInUserTest, RecordsAreTheSameUserWhateverTheRefreshTokenAndSurviveTheirArchive) {
    auto user =
        ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken("iss", "sub", "app", "r1");
    auto renewed =
        ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken("iss", "sub", "app2", "r2");
    auto other =
        ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken("iss", "sub2", "app", "r1");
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
