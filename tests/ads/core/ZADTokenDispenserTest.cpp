// The token dispenser against a loopback token endpoint: the lifespans a token gets, the
// form a fetch sends, a token given at once (cached or none) while a fetch is under way,
// nothing at all under limited ad tracking, the sign-in library's user read again (and
// watched), the shortest lifespan followed, no token handed out once it ran out, a refused
// token fetched again (also when an ad answer clears it), refresh
// tokens sent only over https or to this machine, error answers that keep the cached token,
// the cache file only the user may read, and a relaunch that fetches again the tokens
// close to running out.
#include "ads/core/ZADTokenDispenser.h"

#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/signals/ZADSignedInUser.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLSession.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/core/RecordingFetcherDelegate.h"
#include "tests/support/ads/signals/FakeSignInLibrary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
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
        serveTokens(server);
        ASSERT_TRUE(server.start());
        ZADAdServer::setBaseURL(server.url(""));
        NSUserDefaults::standardUserDefaults()->setBoolForKey(true, ZADTokenDispenser::kEnabledKey);
    }

    // Answers every fetch with the next token, or with the error page set.
    void serveTokens(LoopbackServer& to) {
        to.server().Post("/oauth2/v3/token", [this, &to](const httplib::Request& request,
                                                         httplib::Response& response) {
            if (holdAnswers) {
                to.holdFor(std::chrono::seconds(30));
                ++heldAnswers;
            }
            std::lock_guard lock(mutex);
            bodies.push_back(request.body);
            if (errorStatus != 0) {
                response.status = errorStatus;
                response.set_content(errorBody, "application/json");
                return;
            }
            const std::string lifetime =
                expiresInText.empty() ? std::to_string(expiresIn) : '"' + expiresInText + '"';
            response.set_content(R"({"access_token":"token-)" + std::to_string(bodies.size()) +
                                     R"(","expires_in":)" + lifetime + "}",
                                 "application/json");
        });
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
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::atomic<int> expiresIn = 3600;
    // Answers wait for the server's release (or its end).
    std::atomic<bool> holdAnswers = false;
    std::atomic<int> heldAnswers = 0;
    int errorStatus = 0; // guarded by mutex
    std::string errorBody;
    std::string expiresInText; // guarded by mutex; when set, sent as text
    LoopbackServer server;
    std::shared_ptr<ZADSignedInUser> otherUser =
        ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken(
            "https://accounts.example", "43", "client.apps.example", "refresh-2");

    void answerWithError(int status) {
        std::lock_guard lock(mutex);
        errorStatus = status;
    }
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

TEST_F(TokenDispenserServerTest, ATokenIsGivenAtOnceCachedOrNotNeverAfterAFetch) {
    auto dispenser = ZADTokenDispenser::sharedInstance();
    dispenser->setCurrentUser(user);
    environment.runUntilIdle();
    ASSERT_EQ(dispenser->token(), "token-1");

    // The server keeps its answers back for longer than the test takes: waiting for one
    // would give a token instead of nothing.
    holdAnswers = true;
    auto other = ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken(
        "https://accounts.example", "7", "client.apps.example", "refresh-7");
    dispenser->setCurrentUser(other);
    EXPECT_EQ(dispenser->token(), std::nullopt);
    // A cached token comes while another user's fetch is under way.
    dispenser->setCurrentUser(user);
    EXPECT_EQ(dispenser->token(), "token-1");
    EXPECT_EQ(heldAnswers, 0) << "a token was given only once a fetch had its answer";

    server.release();
    environment.runUntilIdle();
    dispenser->setCurrentUser(other);
    EXPECT_TRUE(dispenser->token().has_value()) << "the held fetch ended in the cache";
}

// The sign-in library is read again each time the server's constants arrive: a user who
// signed in meanwhile, or another one, gets a token of its own.
TEST_F(TokenDispenserServerTest, TheSignInLibrarysUserIsReadAgainAndGetsAToken) {
    FakeSignInLibrary& library = FakeSignInLibrary::installed();
    auto dispenser = ZADTokenDispenser::sharedInstance();
    environment.runUntilIdle();
    EXPECT_EQ(dispenser->token(), std::nullopt); // nobody signed in yet
    environment.runUntilIdle();
    EXPECT_EQ(fetches(), 0u);

    library.signInAsUsual();
    dispenser->refreshSignedInUser();
    environment.runUntilIdle();
    ASSERT_EQ(fetches(), 1u);
    EXPECT_EQ(bodies[0].rfind("client_id=client.apps.example&grant_type=refresh_token&"
                              "refresh_token=refresh-1&",
                              0),
              0u);
    EXPECT_EQ(dispenser->token(), "token-1");

    auto& authentication = *library.signIn()->user->authenticationValue;
    authentication.idTokenValue =
        FakeSignInLibrary::tokenWithPayload(R"({"iss":"https://accounts.example","sub":"7"})");
    authentication.refreshTokenValue = "refresh-7";
    dispenser->refreshSignedInUser();
    environment.runUntilIdle();
    ASSERT_EQ(fetches(), 2u);
    EXPECT_NE(bodies[1].find("refresh_token=refresh-7&"), std::string::npos);
    EXPECT_EQ(dispenser->token(), "token-2");
}

// The library tells of a sign-in, another user and a sign-out as they happen; the
// dispenser does not wait for the server's next settings to read them.
TEST_F(TokenDispenserServerTest, TheSignInLibrarysChangesAreSeenAsTheyHappen) {
    FakeSignInLibrary& library = FakeSignInLibrary::installed();
    library.signInAsUsual();
    auto dispenser = ZADTokenDispenser::sharedInstance();
    environment.runUntilIdle();
    ASSERT_EQ(fetches(), 1u);
    EXPECT_EQ(dispenser->token(), "token-1");

    auto& authentication = *library.signIn()->user->authenticationValue;
    authentication.idTokenValue =
        FakeSignInLibrary::tokenWithPayload(R"({"iss":"https://accounts.example","sub":"7"})");
    authentication.refreshTokenValue = "refresh-7";
    library.signIn()->didChangeValueForKey("currentUser");
    environment.runUntilIdle();
    ASSERT_EQ(fetches(), 2u);
    EXPECT_NE(bodies[1].find("refresh_token=refresh-7&"), std::string::npos);
    EXPECT_EQ(dispenser->token(), "token-2");

    const auto signedIn = library.signIn()->user;
    library.signIn()->user = nullptr;
    library.signIn()->didChangeValueForKey("currentUser");
    environment.runUntilIdle();
    EXPECT_EQ(dispenser->token(), std::nullopt);

    // Back, as another user of another client of the library.
    library.signIn()->user = signedIn;
    authentication.idTokenValue =
        FakeSignInLibrary::tokenWithPayload(R"({"iss":"https://accounts.example","sub":"9"})");
    library.signIn()->clientIDValue = "other.apps.example";
    library.signIn()->didChangeValueForKey("clientID");
    environment.runUntilIdle();
    ASSERT_EQ(fetches(), 3u);
    EXPECT_EQ(bodies[2].rfind("client_id=other.apps.example&", 0), 0u);
    EXPECT_EQ(dispenser->token(), "token-3");

    // A dispenser that goes stops watching.
    dispenser.reset();
    ZADTokenDispenser::resetForTesting();
    environment.runUntilIdle();
    EXPECT_EQ(library.signIn()->observerCount(), 0u);
}

// A token living 100 s cached beside one living two hours: the refresh timer keeps to the
// shorter, which is fetched again before it runs out.
TEST_F(TokenDispenserServerTest, TheRefreshFollowsTheShortestCachedLifespan) {
    NSUserDefaults::standardUserDefaults()->setDoubleForKey(10,
                                                            ZADTokenDispenser::kMinimumLifespanKey);
    auto dispenser = ZADTokenDispenser::sharedInstance();
    expiresIn = 100;
    dispenser->setCurrentUser(user);
    environment.runUntilIdle();
    expiresIn = 7200;
    dispenser->setCurrentUser(otherUser);
    environment.runUntilIdle();
    ASSERT_EQ(fetches(), 2u);
    EXPECT_EQ(dispenser->minLifespan(), 100);
    EXPECT_DOUBLE_EQ(dispenser->refreshInterval(), 72);
    environment.fastForwardBy(90);
    EXPECT_EQ(fetches(), 3u);
    EXPECT_EQ(dispenser->cachedTokenForUser(user), "token-3");
    EXPECT_EQ(dispenser->cachedTokenForUser(otherUser), "token-2");
}

// A cached token whose refresh keeps failing is kept, but not handed out once it ran out:
// its user gets a new one as soon as the server gives it. An answer's lifetime without end
// is no lifetime: such a token runs out after the hour a token gets without one.
TEST_F(TokenDispenserServerTest, ATokenThatRanOutIsNeverHandedOut) {
    struct Case {
        std::string expiresIn;
        double lifespan;
    };
    const Case cases[] = {{"", 100}, {"1e999", 3600}};
    NSUserDefaults::standardUserDefaults()->setDoubleForKey(10,
                                                            ZADTokenDispenser::kMinimumLifespanKey);
    expiresIn = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiresIn);
        ::unlink(ZADTokenDispenser::cacheFilePath().c_str());
        ZADTokenDispenser::resetForTesting();
        answerWithError(0);
        {
            std::lock_guard lock(mutex);
            expiresInText = c.expiresIn;
        }
        auto dispenser = ZADTokenDispenser::sharedInstance();
        dispenser->setCurrentUser(user);
        environment.runUntilIdle();
        const auto fetched = dispenser->token();
        ASSERT_TRUE(fetched);
        answerWithError(500);
        environment.fastForwardBy(c.lifespan - 1);
        EXPECT_EQ(dispenser->token(), fetched);
        environment.fastForwardBy(2);
        EXPECT_EQ(dispenser->token(), std::nullopt);
        environment.runUntilIdle();
        EXPECT_EQ(dispenser->cachedTokenForUser(user), fetched);
        answerWithError(0);
        const size_t before = fetches();
        EXPECT_EQ(dispenser->token(), std::nullopt);
        environment.runUntilIdle();
        EXPECT_EQ(fetches() - before, 1u);
        EXPECT_TRUE(dispenser->token());
        EXPECT_NE(dispenser->token(), fetched);
    }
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

// The cache is written as a new file put in place whole: a link at its name, or at the name
// of an older run's temporary, is replaced and its target (outside the home) left as it was.
TEST_F(TokenDispenserServerTest, TheCacheNeverWritesThroughALink) {
    const std::string cache = ZADTokenDispenser::cacheFilePath();
    const TempFolder outside;
    for (const std::string& linked : {cache, cache + ".new"}) {
        SCOPED_TRACE(linked);
        ZADTokenDispenser::resetForTesting();
        std::filesystem::remove(cache);
        std::filesystem::remove(cache + ".new");
        outside.write("target", "not ours");
        std::filesystem::create_directories(std::filesystem::path(cache).parent_path());
        std::filesystem::create_symlink(outside.file("target"), linked);
        auto dispenser = ZADTokenDispenser::sharedInstance();
        dispenser->setCurrentUser(user);
        environment.runUntilIdle();
        ASSERT_TRUE(dispenser->cachedTokenForUser(user));
        EXPECT_EQ(TempFolder::read(outside.file("target")), "not ours");
        struct stat info {};
        ASSERT_EQ(::lstat(cache.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        dispenser->setCurrentUser(nullptr);
        environment.runUntilIdle();
    }
}

// A named pipe at the name an older cache write used for its temporary holds up neither
// the write nor the end, in a child of this program's own that then ends. It tells its
// parent what the home holds then.
void cacheATokenBesideAPipe(const std::vector<std::string>& arguments, int writeFd) {
    TaskEnvironment environment;
    TestHome home;
    LoopbackServer server;
    server.server().Post("/oauth2/v3/token", [](const httplib::Request&,
                                                httplib::Response& answer) {
        answer.set_content(R"({"access_token":"token-1","expires_in":3600})", "application/json");
    });
    if (!server.start()) {
        _exit(5);
    }
    ZADAdServer::setBaseURL(server.url(""));
    NSUserDefaults::standardUserDefaults()->setBoolForKey(true, ZADTokenDispenser::kEnabledKey);
    const std::string cache = ZADTokenDispenser::cacheFilePath();
    std::filesystem::create_directories(std::filesystem::path(cache).parent_path());
    if (::mkfifo((cache + ".new").c_str(), 0600) != 0) {
        _exit(6);
    }
    auto dispenser = ZADTokenDispenser::sharedInstance();
    dispenser->setCurrentUser(ZADSignedInUser::initWithIssuerUserIDApplicationIDRefreshToken(
        "https://accounts.example", "42", "client.apps.example", "refresh-1"));
    environment.runUntilIdle();
    struct stat pipe {};
    struct stat written {};
    const std::string seen =
        std::string(::lstat((cache + ".new").c_str(), &pipe) == 0 && S_ISFIFO(pipe.st_mode)
                        ? "pipe kept"
                        : "pipe gone") +
        (::lstat(cache.c_str(), &written) == 0 && S_ISREG(written.st_mode) ? ", cache written"
                                                                           : ", no cache");
    if (::write(writeFd, seen.data(), seen.size()) < 0) {
        _exit(7);
    }
}
const ChildProcess::Registration kCacheATokenBesideAPipe("cache-a-token-beside-a-pipe",
                                                         &cacheATokenBesideAPipe);

TEST(TokenDispenserEndTest, APipeWhereTheCacheWasWrittenHoldsNothingUp) {
    const auto result =
        ChildProcess::run("cache-a-token-beside-a-pipe", {}, std::chrono::seconds(30));
    ASSERT_TRUE(result.ended) << "the cache write or the end waited on the pipe";
    ASSERT_TRUE(WIFEXITED(result.status)) << result.status;
    EXPECT_EQ(WEXITSTATUS(result.status), 0);
    EXPECT_EQ(result.written, "pipe kept, cache written");
}

// A refresh token goes out only over https, or in clear to this machine's loopback names
// (our ad server on loopback); to any other http host nothing is sent, and one line says
// so however often a token is asked for. 0.0.0.0 is no loopback name, yet Linux connects
// it to this machine, so the test sees what would have gone out.
TEST_F(TokenDispenserServerTest, ARefreshTokenGoesOnlyOverHTTPSOrToThisMachine) {
    LoopbackServer secure(LoopbackServer::Scheme::HTTPS);
    serveTokens(secure);
    ASSERT_TRUE(secure.start());
    NSURLSession::setAdditionalTrustedCertificatesFile(
        LoopbackServer::fixture("loopback-cert.pem"));
    NSURLSession::setLoopbackOnly(false);
    struct Case {
        std::string baseURL;
        size_t fetches;
        size_t logLines;
    };
    const Case cases[] = {
        {secure.url(""), 1, 0},
        {server.url(""), 1, 0},
        {server.url("", "localhost"), 1, 0},
        {server.url("", "0.0.0.0"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseURL);
        ::unlink(ZADTokenDispenser::cacheFilePath().c_str());
        ZADTokenDispenser::resetForTesting();
        ZADAdServer::setBaseURL(c.baseURL);
        const size_t before = fetches();
        CapturedLog log;
        auto dispenser = ZADTokenDispenser::sharedInstance();
        dispenser->setCurrentUser(user);
        environment.runUntilIdle();
        dispenser->token();
        environment.runUntilIdle();
        EXPECT_EQ(fetches() - before, c.fetches);
        EXPECT_EQ(dispenser->token().has_value(), c.fetches > 0);
        environment.runUntilIdle();
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [](const std::string& line) {
                                    return line.find("neither https nor on this machine") !=
                                           std::string::npos;
                                }),
                  c.logLines);
    }
}

// An ad answer that says the token was refused ("clear") has the fetcher hand that token
// back, and its user gets a new one.
TEST_F(TokenDispenserServerTest, AnAdAnswerClearingTheTokenHasItFetchedAgain) {
    auto dispenser = ZADTokenDispenser::sharedInstance();
    dispenser->setCurrentUser(user);
    environment.runUntilIdle();
    ASSERT_EQ(dispenser->token(), "token-1");
    NSUserDefaults::standardUserDefaults()->setObjectForKey(
        PlistValue(PlistValue::Array{PlistValue("ads.test")}),
        ZADAdFetcher::kWhitelistedDomainsKey);
    auto fetcher = ZADAdFetcher::init();
    const auto headers =
        fetcher->requestHeadersForURL(NSURL::URLWithString("https://ads.test/ads"));
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->at("Authorization"), "Bearer token-1");

    auto ad = ZADAd::init();
    ad->setAdHTML("<p>ad</p>");
    auto delegate = std::make_shared<RecordingFetcherDelegate>();
    ASSERT_TRUE(fetcher->fetchRemainingContentForAdHeadersDelegateError(
        ad, PlistValue::Dictionary{{"X-Rozu-OAuth-Token-Status", PlistValue("Clear")}}, delegate,
        nullptr));
    environment.runUntilIdle();
    EXPECT_EQ(delegate->told, 1);
    EXPECT_EQ(fetches(), 2u);
    EXPECT_EQ(dispenser->token(), "token-2");
}

// An error page is a failed fetch: the token fetched again keeps its old one, whatever
// the page says.
TEST_F(TokenDispenserServerTest, AnErrorAnswerKeepsTheCachedToken) {
    struct Case {
        int status;
        std::string body;
    };
    const Case cases[] = {
        {401, R"({"error":"invalid_grant"})"},
        {500, R"({"access_token":"from-an-error-page","expires_in":3600})"},
    };
    NSUserDefaults::standardUserDefaults()->setDoubleForKey(10,
                                                            ZADTokenDispenser::kMinimumLifespanKey);
    expiresIn = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        {
            std::lock_guard lock(mutex);
            errorStatus = 0;
        }
        ::unlink(ZADTokenDispenser::cacheFilePath().c_str());
        ZADTokenDispenser::resetForTesting();
        auto dispenser = ZADTokenDispenser::sharedInstance();
        dispenser->setCurrentUser(user);
        environment.runUntilIdle();
        const auto token = dispenser->cachedTokenForUser(user);
        ASSERT_TRUE(token);
        {
            std::lock_guard lock(mutex);
            errorStatus = c.status;
            errorBody = c.body;
        }
        // A relaunch close to its end: the refresh pass at start fetches it again.
        dispenser.reset();
        ZADTokenDispenser::resetForTesting();
        environment.mockClock().advance(15);
        const size_t before = fetches();
        dispenser = ZADTokenDispenser::sharedInstance();
        environment.runUntilIdle();
        ASSERT_EQ(fetches() - before, 1u);
        EXPECT_EQ(dispenser->cachedTokenForUser(user), token);
    }
}

// The first token of a run starts the refresh timer, whatever its lifespan, and the timer
// fetches it again before it runs out.
TEST_F(TokenDispenserServerTest, TheFirstTokenOfARunIsRefreshedBeforeItRunsOut) {
    struct Case {
        int expiresIn;
        double interval;
    };
    const Case cases[] = {{100, 72}, {3600, 2592}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiresIn);
        ::unlink(ZADTokenDispenser::cacheFilePath().c_str());
        ZADTokenDispenser::resetForTesting();
        expiresIn = c.expiresIn;
        auto dispenser = ZADTokenDispenser::sharedInstance();
        dispenser->setCurrentUser(user);
        environment.runUntilIdle();
        const size_t before = fetches();
        ASSERT_EQ(dispenser->cachedTokenForUser(user).has_value(), true);
        EXPECT_DOUBLE_EQ(dispenser->refreshInterval(), c.interval);
        environment.fastForwardBy(c.interval);
        EXPECT_EQ(fetches() - before, 1u) << "not fetched again before running out";
        EXPECT_EQ(dispenser->cachedTokenForUser(user), "token-" + std::to_string(before + 1));
    }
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
