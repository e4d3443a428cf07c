/*
 * Drives the rating prompt's store lookup against a loopback store. For each kind of answer it
 * checks the request sent, the delegate calls and error held by the fixture's recorder, and the
 * store id, latest version, track name and genre the prompt keeps. A lookup started by
 * promptIfNetworkAvailable stays in progress until finishLookups runs its queued work. Further
 * tests cover answers nested too deep or too long to read, a store slower than the timeout, which
 * hosts plain http may reach, one lookup at a time, and the answer applied on the main thread. The
 * last tests cover the static valueForKeyInJSON over raw text and over parsed JSON.
 */
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "services/rateprompt/RatePromptStoreLookup.h"
#include "tests/services/RatePromptTestFixture.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
// The store's answers are what these tests look at: the prompt's rule holds, so a lookup
// that succeeds goes on to ask the delegate.
class RatePromptStoreLookupTest : public RatePromptTestFixture {
protected:
    void SetUp() override {
        // The fixture's own SetUp runs first, since it makes the prompt that is changed here.
        RatePromptTestFixture::SetUp();
        letTheRuleHold(*prompt);
    }
    // A fresh prompt per case keeps one case's store id, versions and flags out of the next.
    std::shared_ptr<RatePrompt> promptWhoseRuleHolds() {
        auto made = makePrompt();
        letTheRuleHold(*made);
        return made;
    }
    static void letTheRuleHold(RatePrompt& rating) {
        // Zero days and zero uses: the counts never block a prompt, so only the store's answer
        // decides.
        rating.setDaysUntilPrompt(0);
        rating.setUsesUntilPrompt(0);
    }
};

// The bundle id the installed app reports, as RatePromptTests reads it from the test bundle;
// answers carrying any other id are mismatches.
const char* kBundleID = "com.mixphotos.collage";
// The id configured in most cases. A configured id of 0 makes the lookup go by bundle id instead,
// as byBundle shows.
const uint64_t kStoreID = 1187402256;

TEST_F(RatePromptStoreLookupTest, AnswersOfTheStore) {
    struct Case {
        const char* name;
        uint64_t configuredID;
        bool previewMode;
        LoopbackStore::Answer answer;
        const char* request;
        // The failure reported, or none.
        const char* domain;
        long code;
        const char* description;
        // Whether the waiting prompt went on (the delegate was asked).
        bool succeeded;
        uint64_t appStoreID;
        int64_t storedID;
        std::optional<std::string> latestVersion;
        std::optional<std::string> trackName;
    };
    // Requests take the US store path: by id when one is configured, by bundle id otherwise.
    const std::string byID = "/US/lookup?id=1187402256";
    const std::string byBundle = "/US/lookup?bundleId=com.mixphotos.collage";
    // An answer for the installed bundle at the installed version 1.9.
    const std::string found = LoopbackStore::appAnswer(kBundleID, "1.9");
    // Versions compare as numbers: 1.10 is newer than the installed 1.9 and fails the
    // latest-version check, while 1.8 passes. Preview mode turns "not found" and "newer version"
    // into success. storedID is set only when the id came from the answer, as 555 does with no
    // configured id. A 500 fails on its status even with a valid body.
    const Case cases[] = {
        {"found by id",
         kStoreID,
         false,
         {200, found},
         byID.c_str(),
         nullptr,
         0,
         nullptr,
         true,
         kStoreID,
         0,
         "1.9",
         "MixPhotos Collage"},
        {"found by bundle id",
         0,
         false,
         {200, LoopbackStore::appAnswer(kBundleID, "1.9", 555)},
         byBundle.c_str(),
         nullptr,
         0,
         nullptr,
         true,
         555,
         555,
         "1.9",
         "MixPhotos Collage"},
        {"an older store version",
         kStoreID,
         false,
         {200, LoopbackStore::appAnswer(kBundleID, "1.8")},
         byID.c_str(),
         nullptr,
         0,
         nullptr,
         true,
         kStoreID,
         0,
         "1.8",
         "MixPhotos Collage"},
        {"bundle id mismatch",
         kStoreID,
         false,
         {200, LoopbackStore::appAnswer("com.other.app", "1.9")},
         byID.c_str(),
         RatePromptErrorDomain,
         1,
         "Application bundle ID does not match expected value of "
         "com.other.app",
         false,
         kStoreID,
         0,
         std::nullopt,
         std::nullopt},
        {"not found",
         kStoreID,
         false,
         {200, R"({"resultCount":0})"},
         byID.c_str(),
         RatePromptErrorDomain,
         2,
         "The application could not be found on the App Store.",
         false,
         kStoreID,
         0,
         std::nullopt,
         std::nullopt},
        {"not found, preview",
         kStoreID,
         true,
         {200, R"({"resultCount":0})"},
         byID.c_str(),
         nullptr,
         0,
         nullptr,
         true,
         kStoreID,
         0,
         std::nullopt,
         std::nullopt},
        {"empty results",
         kStoreID,
         false,
         {200, R"({"resultCount":0,"results":[]})"},
         byID.c_str(),
         RatePromptErrorDomain,
         2,
         "The application could not be found on the App Store.",
         false,
         kStoreID,
         0,
         std::nullopt,
         std::nullopt},
        {"an answer that is no object",
         kStoreID,
         false,
         {200, "[1,2]"},
         byID.c_str(),
         RatePromptErrorDomain,
         2,
         "The application could not be found on the App Store.",
         false,
         kStoreID,
         0,
         std::nullopt,
         std::nullopt},
        // Not on the store and no id: nothing to rate, nothing reported.
        {"not found, no id",
         0,
         false,
         {200, R"({"results":[]})"},
         byBundle.c_str(),
         nullptr,
         0,
         nullptr,
         false,
         0,
         0,
         std::nullopt,
         std::nullopt},
        {"a newer store version",
         kStoreID,
         false,
         {200, LoopbackStore::appAnswer(kBundleID, "1.10")},
         byID.c_str(),
         RatePromptErrorDomain,
         3,
         "Installed app is not the latest version available",
         false,
         kStoreID,
         0,
         "1.10",
         "MixPhotos Collage"},
        {"a newer store version, preview",
         kStoreID,
         true,
         {200, LoopbackStore::appAnswer(kBundleID, "1.10")},
         byID.c_str(),
         nullptr,
         0,
         nullptr,
         true,
         kStoreID,
         0,
         "1.10",
         "MixPhotos Collage"},
        {"HTTP 404",
         kStoreID,
         false,
         {404, "gone"},
         byID.c_str(),
         HTTPResponseErrorDomain,
         404,
         "The server returned a 404 error",
         false,
         kStoreID,
         0,
         std::nullopt,
         std::nullopt},
        {"HTTP 500",
         0,
         false,
         {500, found},
         byBundle.c_str(),
         HTTPResponseErrorDomain,
         500,
         "The server returned a 500 error",
         false,
         0,
         0,
         std::nullopt,
         std::nullopt},
        {"malformed JSON",
         kStoreID,
         false,
         {200, R"({"results":[{"bundleId":)"},
         byID.c_str(),
         NSCocoaErrorDomain,
         3840,
         "The data couldn’t be read because it isn’t in the correct format.",
         false,
         kStoreID,
         0,
         std::nullopt,
         std::nullopt},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored id is removed first, so 555 from an earlier case cannot appear as a later
        // case's storedID.
        defaults->removeObjectForKey("RatePromptAppStoreID");
        // The recorder is shared by all cases and reset here. shouldPrompt false stops a
        // successful case at the "should prompt" call.
        recorder->calls.clear();
        recorder->error = nullptr;
        recorder->shouldPrompt = false;
        store.setAnswer(c.answer);
        size_t asked = store.requests().size();
        auto fresh = promptWhoseRuleHolds();
        fresh->setAppStoreID(c.configuredID);
        fresh->setPreviewMode(c.previewMode);
        fresh->promptIfNetworkAvailable();
        // The call starts the lookup at once; its work waits until finishLookups.
        EXPECT_TRUE(fresh->storeLookup()->isInProgress());
        finishLookups();

        // Each case sends exactly one request, however it ends.
        ASSERT_EQ(store.requests().size(), asked + 1);
        EXPECT_EQ(store.requests().back(), c.request);
        EXPECT_FALSE(fresh->storeLookup()->isInProgress());
        EXPECT_FALSE(fresh->checkingForPrompt());
        // Every failure, bundle mismatch and HTTP errors alike, reaches the delegate as the single
        // "could not connect" call with its error.
        if (c.domain) {
            EXPECT_EQ(recorder->calls, std::vector<std::string>{"could not connect"});
            ASSERT_TRUE(recorder->error);
            EXPECT_EQ(recorder->error->domain(), c.domain);
            EXPECT_EQ(recorder->error->code(), c.code);
            EXPECT_EQ(recorder->error->localizedDescription(), c.description);
        } else {
            // Without an error, a case either goes on to ask the delegate or, like "not found, no
            // id", ends without any call.
            EXPECT_EQ(recorder->calls, c.succeeded ? std::vector<std::string>{"should prompt"}
                                                   : std::vector<std::string>{});
        }
        EXPECT_EQ(fresh->appStoreID(), c.appStoreID);
        EXPECT_EQ(defaults->integerForKey("RatePromptAppStoreID"), c.storedID);
        EXPECT_EQ(fresh->latestVersion(), c.latestVersion);
        EXPECT_EQ(fresh->appStoreTrackName(), c.trackName);
        // Answers built by appAnswer carry genre 6008 unless another genre is passed; with no
        // parsed record the genre stays at 0.
        EXPECT_EQ(fresh->appStoreGenreID(), c.trackName ? 6008u : 0u);
    }
}

// A hostile or broken service nests its answer 100,000 deep (200 KB): the lookup fails
// like any unreadable answer, on every launch, instead of overflowing a pool thread's stack.
TEST_F(RatePromptStoreLookupTest, DeeplyNestedAnswersFailTheLookup) {
    // 100,000 opening and 100,000 closing brackets. The second answer wraps the same nesting in a
    // results member, so it fails after the outer object has begun to parse.
    const size_t levels = 100000;
    const std::string nested = std::string(levels, '[') + std::string(levels, ']');
    const std::string answers[] = {nested, R"({"resultCount":1,"results":)" + nested + "}"};
    for (const auto& answer : answers) {
        recorder->calls.clear();
        recorder->error = nullptr;
        store.setAnswer({200, answer});
        auto fresh = promptWhoseRuleHolds();
        fresh->setAppStoreID(kStoreID);
        fresh->promptIfNetworkAvailable();
        finishLookups();

        EXPECT_FALSE(fresh->storeLookup()->isInProgress());
        EXPECT_EQ(recorder->calls, std::vector<std::string>{"could not connect"});
        ASSERT_TRUE(recorder->error);
        // Both fail as corrupt data in the Cocoa domain, the same way whether the nesting starts
        // at the top or inside results.
        EXPECT_EQ(recorder->error->domain(), NSCocoaErrorDomain);
        EXPECT_EQ(recorder->error->code(), NSPropertyListReadCorruptError);
        EXPECT_FALSE(fresh->latestVersion().has_value());
    }
}

// An answer longer than the parser takes is not downloaded whole to be refused: the load
// stops at the parser's limit and fails as too long.
TEST_F(RatePromptStoreLookupTest, AnAnswerLongerThanTheParserTakesIsNotReadToItsEnd) {
    // A valid JSON object whose padding alone is kMaxLength long, so the whole body exceeds the
    // parser's limit by the object's other characters.
    std::string answer = R"({"resultCount":0,"results":[],"padding":")";
    answer.append(NSJSONSerialization::kMaxLength, ' ');
    answer += "\"}";
    store.setAnswer({200, answer});
    prompt->setAppStoreID(kStoreID);
    prompt->promptIfNetworkAvailable();
    finishLookups();
    ASSERT_TRUE(recorder->error);
    // A URL-domain length error, not a parse error, shows the load itself stopped at the limit.
    EXPECT_EQ(recorder->error->domain(), NSURLErrorDomain);
    EXPECT_EQ(recorder->error->code(), NSURLErrorDataLengthExceedsMaximum);
    EXPECT_FALSE(prompt->latestVersion().has_value());
    EXPECT_FALSE(prompt->checkingForPrompt());
}

TEST_F(RatePromptStoreLookupTest, ASlowStoreTimesOut) {
    // The third field holds the answer back. The lookup's default wait of 60 seconds is lowered to
    // 0.2, so finishLookups sees the timeout.
    store.setAnswer({200, LoopbackStore::appAnswer(kBundleID, "1.9"), true});
    prompt->setAppStoreID(kStoreID);
    EXPECT_EQ(prompt->storeLookup()->timeoutInterval(), 60.0);
    prompt->storeLookup()->setTimeoutInterval(0.2);
    prompt->promptIfNetworkAvailable();
    // The store holds its answer far longer than the lookup waits.
    finishLookups();
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->domain(), NSURLErrorDomain);
    EXPECT_EQ(recorder->error->code(), NSURLErrorTimedOut);
    EXPECT_FALSE(prompt->latestVersion().has_value());
    EXPECT_FALSE(prompt->checkingForPrompt());
}

TEST_F(RatePromptStoreLookupTest, PlainHttpOnlyForLoopbackHosts) {
    // The default base uses https; every case below uses plain http or no usable scheme.
    EXPECT_EQ(RatePromptStoreLookup::init()->baseURL(), "https://lookup.apps.store.example");
    const std::string port = std::to_string(LoopbackServer::closedPort());
    struct Case {
        std::string base;
        bool refused;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + port, false},
        {"http://127.1.2.3:" + port, false},
        {"http://localhost:" + port, false},
        {"http://LOCALHOST:" + port, false},
        {"http://[::1]:" + port, false},
        {"http://10.0.0.1:" + port, true},
        {"http://128.0.0.1:" + port, true},
        {"http://store.example:" + port, true},
        {"http://localhost.example", true},
        {"ftp://127.0.0.1:" + port, true},
        {"not a url", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        recorder->error = nullptr;
        auto fresh = promptWhoseRuleHolds();
        fresh->setAppStoreID(kStoreID);
        fresh->storeLookup()->setBaseURL(c.base);
        CapturedLog log;
        fresh->promptIfNetworkAvailable();
        finishLookups();
        ASSERT_TRUE(recorder->error);
        EXPECT_EQ(recorder->error->domain(), NSURLErrorDomain);
        // Comparing "code is unsupported URL" with the flag makes each allowed host fail some
        // other way.
        EXPECT_EQ(recorder->error->code() == NSURLErrorUnsupportedURL, c.refused)
            << recorder->error->description();
        if (c.refused) {
            // Said plainly, even when nobody waits for the lookup.
            EXPECT_NE(log.lines().front().find("RatePrompt"), std::string::npos);
            EXPECT_NE(log.lines().front().find(c.base), std::string::npos);
        }
        // A refused or failed lookup leaves no prompt check running.
        EXPECT_FALSE(fresh->checkingForPrompt());
    }
    // No case reached the loopback store; every base pointed elsewhere.
    EXPECT_TRUE(store.requests().empty());
}

TEST_F(RatePromptStoreLookupTest, OneLookupAtATime) {
    // Two background checks, then a prompt while the first lookup waits, queue a single pool task.
    // The prompt is served by that same lookup, so one request brings both "should prompt" and
    // "did prompt".
    store.setAnswer({200, LoopbackStore::appAnswer(kBundleID, "1.9")});
    prompt->setAppStoreID(kStoreID);
    prompt->checkForConnectivityInBackground();
    prompt->checkForConnectivityInBackground();
    prompt->promptIfNetworkAvailable();
    EXPECT_EQ(GlobalThreadPool::shared().pendingTaskCount(), 1u);
    finishLookups();
    EXPECT_EQ(store.requests().size(), 1u);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should prompt", "did prompt"}));
    ASSERT_TRUE(shownAlert());
    // Answering the alert ends the attempt; only then does a background check send a second
    // request.
    EXPECT_TRUE(shownAlert()->tapButtonWithTitle("No, Thanks"));
    // Done: the next lookup runs.
    prompt->checkForConnectivityInBackground();
    finishLookups();
    EXPECT_EQ(store.requests().size(), 2u);
}

TEST_F(RatePromptStoreLookupTest, AnswerComesBackOnTheMainThreadFromAPoolThread) {
    // The pool's own threads, as in the program.
    GlobalThreadPool::shared().setManualStepping(false);
    // An answer with store id 555, version 1.10 and genre 6014. A configured id of 0 lets the
    // answer's id be taken, and turning off onlyPromptIfLatestVersion keeps the newer version from
    // failing the check.
    store.setAnswer({200, LoopbackStore::appAnswer(kBundleID, "1.10", 555, 6014)});
    recorder->shouldPrompt = false;
    prompt->setAppStoreID(0);
    prompt->setOnlyPromptIfLatestVersion(false);
    prompt->promptIfNetworkAvailable();
    // Reading what the answer sets while the lookup runs: under ThreadSanitizer a write
    // from the pool's thread would show up here as a race.
    EXPECT_TRUE(prompt->checkingForPrompt());
    EXPECT_FALSE(prompt->latestVersion().has_value());
    EXPECT_FALSE(prompt->appStoreTrackName().has_value());
    EXPECT_EQ(prompt->appStoreGenreID(), 0u);
    // The values are set only after the answer comes back on the main thread.
    environment.runUntilIdle();
    EXPECT_FALSE(prompt->checkingForPrompt());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"should prompt"});
    EXPECT_EQ(prompt->appStoreID(), 555u);
    EXPECT_EQ(prompt->appStoreGenreID(), 6014u);
    EXPECT_EQ(prompt->latestVersion(), "1.10");
    // rfind at position 0 checks a prefix: genre 6014 switches the default message to the
    // "playing" wording.
    EXPECT_EQ(prompt->message().rfind("If you enjoy playing", 0), 0u);
    EXPECT_FALSE(prompt->storeLookup()->isInProgress());
}

TEST(RatePromptStoreLookup, KeyScanner) {
    struct Case {
        const char* name;
        const char* key;
        std::string json;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"a string", "version", R"({"version": "1.9", "x": 1})", "1.9"},
        {"a number comes back as text", "trackId", R"({"trackId": 1187402256, "x": 1})",
         "1187402256"},
        {"white space and line ends", "trackId", "{\"trackId\" :\n\t 42 \r\n, \"x\": 1}", "42"},
        {"a missing key", "version", R"({"versions": "1.9", "x": 1})", std::nullopt},
        {"the last member", "version", R"({"x": 1, "version": "1.9"})", std::nullopt},
        {"nested objects: the first occurrence", "bundleId",
         R"({"results":[{"bundleId":"com.mixphotos.collage","trackId":1}],"bundleId":"outer",)",
         "com.mixphotos.collage"},
        {"a value holding commas", "trackName", R"({"trackName": "Photos, Collage, More", "x": 1})",
         "Photos, Collage, More"},
        {"escaped quotes", "trackName", R"({"trackName": "The \"Best\" App", "x": 1})",
         R"(The "Best" App)"},
        {"an escaped quote before a comma", "trackName",
         R"({"trackName": "say \"hi\", then go", "x": 1})", R"(say "hi", then go)"},
        {"an escaped backslash ends the string", "path", R"({"path": "C:\\", "x": 1})", "C:\\"},
        {"unicode escapes", "trackName", R"({"trackName": "Caf\u00e9 \u6f22 \u20AC", "x": 1})",
         "Café 漢 €"},
        {"a surrogate pair", "trackName", R"({"trackName": "\ud83d\ude00!", "x": 1})", "😀!"},
        {"a lone surrogate", "trackName", R"({"trackName": "\ud83d!", "x": 1})", "\xEF\xBF\xBD!"},
        {"digits that are not hexadecimal", "t", R"({"t": "a\u12G4b", "x": 1})",
         std::string("a\0b", 3)},
        {"a short unicode tail stays", "t", R"({"t": "a\u12", "x": 1})", "a\\u12"},
        {"simple escapes", "t", R"({"t": "a\/b\n\r\t\f\b", "x": 1})", "a/b\n\r\t\f\b"},
        // Each escape is decoded once: an escaped backslash never starts another escape.
        {"an escaped backslash before n", "t", R"({"t": "C:\\new", "x": 1})", "C:\\new"},
        {"an escaped backslash before u", "t", R"({"t": "\\u0041", "x": 1})", "\\u0041"},
        {"an escaped backslash before a quote", "t", R"({"t": "\\\"", "x": 1})", "\\\""},
        {"an unterminated string stops at the last comma", "t", R"({"t": "open, "x": 1)", "open"},
        {"no colon", "t", R"({"t")", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RatePromptStoreLookup::valueForKeyInJSON(c.key, c.json), c.value) << c.name;
    }
}

// The overload over parsed JSON returns the member as JSON. A missing member, a null member and a
// value that is not an object all give null.
TEST(RatePromptStoreLookup, ParsedDictionary) {
    auto json = nlohmann::json::parse(R"({"results":[{"trackId":42}],"n":null})");
    EXPECT_EQ(RatePromptStoreLookup::valueForKeyInJSON("results", json)[0]["trackId"], 42);
    EXPECT_TRUE(RatePromptStoreLookup::valueForKeyInJSON("missing", json).is_null());
    EXPECT_TRUE(RatePromptStoreLookup::valueForKeyInJSON("n", json).is_null());
    EXPECT_TRUE(RatePromptStoreLookup::valueForKeyInJSON("x", nlohmann::json::array()).is_null());
    EXPECT_TRUE(RatePromptStoreLookup::valueForKeyInJSON("x", nlohmann::json("text")).is_null());
}
} // namespace
