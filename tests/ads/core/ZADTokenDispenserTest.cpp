// The token dispenser against a loopback token endpoint: the lifespans a token gets, the
// form a fetch sends, nothing at all under limited ad tracking, a refused token fetched
// again, the cache file only the user may read, and a relaunch that fetches again the
// tokens close to running out.
#include "ads/core/ZADTokenDispenser.h"

#include "ads/base/ZADAdServer.h"
#include "ads/signals/ZADSignedInUser.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(TokenDispenserTest, ATokensLifespanFollowsTheAnswerTheSettingAndTheOtherTokens) {
    struct Case {
        std::string name;
        std::optional<double> expiresIn;
        double minimumSetting;
        bool otherTokens;
        double expected;
    };
    const Case cases[] = {
        {"a short answer held to the default minimum", 30, 0, false, 60},
        {"a short answer held to the minimum setting", 30, 10, false, 30},
        {"a negative setting means the default", 30, -5, false, 60},
        {"a long answer as it is", 7200, 0, true, 7200},
        {"no answer, the only token", std::nullopt, 0, false, 3600},
        {"no answer beside other tokens: the shortest of them", std::nullopt, 0, true, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZADTokenDispenser::lifespanForExpiresInMinimumSettingOtherTokensMinLifespan(
                      c.expiresIn, c.minimumSetting, c.otherTokens, 600),
                  c.expected);
    }
}

TEST(TokenDispenserTest, TheFormListsItsFieldsInOrderWithEscapedValues) {
    auto user = ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken(
        "https://accounts.example", "42", "client.apps.example", "1/a&b=c d");
    EXPECT_EQ(
        ZADTokenDispenser::formBodyForUserScope(*user, "https://ads.example/auth/display_ads"),
        "client_id=client.apps.example&grant_type=refresh_token&"
        "refresh_token=1%2Fa%26b%3Dc%20d&"
        "scope=https%3A%2F%2Fads.example%2Fauth%2Fdisplay_ads");
}

class TokenDispenserServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Post("/oauth2/v3/token", [this](const httplib::Request& request,
                                                        httplib::Response& response) {
            std::lock_guard lock(mutex);
            bodies.push_back(request.body);
            response.set_content(R"({"access_token":"token-)" + std::to_string(bodies.size()) +
                                     R"(","expires_in":)" + std::to_string(expiresIn) + "}",
                                 "application/json");
        });
        ASSERT_TRUE(server.start());
        ZADAdServer::setBaseURL(server.url(""));
        NSUserDefaults::standardUserDefaults()->setBoolForKey(true, ZADTokenDispenser::kEnabledKey);
    }

    size_t fetches() {
        std::lock_guard lock(mutex);
        return bodies.size();
    }

    std::shared_ptr<ZADSignedInUser> user =
        ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken(
            "https://accounts.example", "42", "client.apps.example", "refresh-1");
    TaskEnvironment environment;
    TestHome home;
    LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::atomic<int> expiresIn = 3600;
};

TEST_F(TokenDispenserServerTest, LimitedAdTrackingGivesNoTokenAndFetchesNothing) {
    ASIdentifierManager::sharedManager()->setAdvertisingTrackingEnabled(false);
    auto dispenser = ZADTokenDispenser::sharedInstance();
    dispenser->setCurrentUser(user);
    environment.runUntilIdle();
    EXPECT_EQ(dispenser->token(), std::nullopt);
    environment.runUntilIdle();
    EXPECT_EQ(fetches(), 0u);
}

TEST_F(TokenDispenserServerTest, AUserGetsATokenAndARefusedOneIsFetchedAgain) {
    auto dispenser = ZADTokenDispenser::sharedInstance();
    // Asking before the user is known fetches nothing and waits for nothing.
    EXPECT_EQ(dispenser->token(), std::nullopt);
    dispenser->setCurrentUser(user);
    environment.runUntilIdle();
    ASSERT_EQ(fetches(), 1u);
    EXPECT_NE(bodies[0].find("refresh_token=refresh-1"), std::string::npos);
    EXPECT_EQ(dispenser->token(), "token-1");

    dispenser->refreshToken("someone else's");
    environment.runUntilIdle();
    EXPECT_EQ(fetches(), 1u);
    dispenser->refreshToken("token-1");
    environment.runUntilIdle();
    EXPECT_EQ(fetches(), 2u);
    EXPECT_EQ(dispenser->token(), "token-2");
}

TEST_F(TokenDispenserServerTest, TheCacheIsAFileOnlyTheUserMayReadAndNotThePreferences) {
    auto dispenser = ZADTokenDispenser::sharedInstance();
    dispenser->setCurrentUser(user);
    environment.runUntilIdle();
    ASSERT_EQ(dispenser->cachedTokenForUser(user), "token-1");
    struct stat info {};
    ASSERT_EQ(::stat(ZADTokenDispenser::cacheFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()
                    ->objectForKey("/zivido/ads/SignedInTokens")
                    .isNull());
}

// A relaunch at that many seconds after the fetch of a token living 100 s: the refresh
// pass fetches again what runs out within 0.9 of the shortest lifespan.
TEST_F(TokenDispenserServerTest, ARelaunchFetchesAgainTheTokensCloseToRunningOut) {
    struct Case {
        double secondsLater;
        size_t fetchesAfterRelaunch;
    };
    const Case cases[] = {{5, 0}, {15, 1}};
    NSUserDefaults::standardUserDefaults()->setDoubleForKey(10,
                                                            ZADTokenDispenser::kMinimumLifespanKey);
    expiresIn = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsLater);
        ::unlink(ZADTokenDispenser::cacheFilePath().c_str());
        ZADTokenDispenser::resetForTesting();
        auto dispenser = ZADTokenDispenser::sharedInstance();
        dispenser->setCurrentUser(user);
        environment.runUntilIdle();
        const size_t before = fetches();
        EXPECT_EQ(dispenser->minLifespan(), 100);
        dispenser.reset();
        ZADTokenDispenser::resetForTesting();
        environment.mockClock().advance(c.secondsLater);
        ZADTokenDispenser::sharedInstance();
        environment.runUntilIdle();
        EXPECT_EQ(fetches() - before, c.fetchesAfterRelaunch);
        // The refresh timer follows the shortest lifespan: 0.72 of it.
        EXPECT_DOUBLE_EQ(ZADTokenDispenser::sharedInstance()->refreshInterval(), 72);
    }
}

} // namespace
