// The general messages of ad pages: pings, log lines, touch reports and the question which
// URLs the device can open, with what a hostile page might put in them.
#include "ads/render/ZADAdView.h"
#include "ads/render/ZADDefaultZMSGHandler.h"
#include "tests/platform/foundation/LoopbackServer.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/PageCommands.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

#include <mutex>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Each test gets a scripted ad page and a fresh handler. `adView` is a reference to the page's own
// pointer, so resetting it (as the last test does) drops the page's ad view itself, not a copy.
class DefaultZMSGHandlerTest : public ::testing::Test {
protected:
    // Returns whether the handler claimed the message name; true means the name is known, not that
    // the message's work succeeded.
    bool send(const std::string& name, ZADNotification::Parameters parameters = {}) {
        return handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(name, std::move(parameters)), adView);
    }
    // The handler's answers to `canOpenURLs`, read back as the messages the page's engine received
    // under the name `openableURLs`.
    std::vector<PlistValue> openableURLsAnswers() const {
        return messagesSentTo(*page.engine, "openableURLs");
    }

    // Declared first, so the environment is built before and destroyed after the page and the
    // handler.
    TaskEnvironment environment;
    ScriptedAdView page;
    std::shared_ptr<ZADAdView>& adView = page.adView;
    std::shared_ptr<ZADDefaultZMSGHandler> handler = ZADDefaultZMSGHandler::init();
};

// Names match exactly: "Log" differs from "log" only by case and is refused. `runUntilIdle` lets
// the work queued by the accepted messages run inside the test.
TEST_F(DefaultZMSGHandlerTest, KnowsTheGeneralMessagesOnly) {
    for (const char* name : {"httpTrack", "log", "touch", "vibrate", "canOpenURLs", "close"}) {
        EXPECT_TRUE(send(name)) << name;
    }
    EXPECT_FALSE(send("Log"));
    EXPECT_FALSE(send("open"));
    environment.runUntilIdle();
}

// Leading spaces are skipped and digits are read until the first non-digit, so "12.5" gives 12 and
// "4px" gives 4. A value without leading digits, a lone "-", an empty value or an absent key gives
// the default, -1 here.
TEST_F(DefaultZMSGHandlerTest, AnIntegerIsReadWhereTheValueStartsWithOne) {
    const ZADNotification::Parameters parameters = {
        {"plain", "12"}, {"negative", "-3"}, {"spaced", "  7"}, {"decimal", "12.5"},
        {"word", "abc"}, {"empty", ""},      {"sign", "-"},     {"trailing", "4px"},
    };
    const std::pair<const char*, int64_t> cases[] = {
        {"plain", 12}, {"negative", -3}, {"spaced", 7},   {"decimal", 12}, {"word", -1},
        {"empty", -1}, {"sign", -1},     {"trailing", 4}, {"absent", -1},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(
            ZADDefaultZMSGHandler::integerForKeyFromDictionaryWithDefaultValue(key, parameters, -1),
            expected)
            << key;
    }
}

// Format specifiers pass through unchanged. CR, LF and other control bytes become `\r`, `\n` or
// `\xNN`, while UTF-8 bytes are kept. Text over the limit is cut to `limit` characters plus "...".
TEST_F(DefaultZMSGHandlerTest, APagesLogTextStaysOneLineOfBoundedLength) {
    const size_t limit = ZADDefaultZMSGHandler::kMaximumLogLength;
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"%@ %s %n", "%@ %s %n"},
        {"forged\n<Zivido> line\r", "forged\\n<Zivido> line\\r"},
        {std::string("bell\x07") + "del\x7f", "bell\\x07del\\x7f"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {std::string(limit + 10, 'a'), std::string(limit, 'a') + "..."},
        {std::string(limit, '\n'),
         [limit] {
             // Each newline escapes to two characters, and the expected line keeps whole escapes.
             // For an odd limit it runs one past it: limit 5 gives three `\n` pairs, 6 characters,
             // then "...".
             std::string escaped;
             while (escaped.size() < limit) {
                 escaped += "\\n";
             }
             return escaped + "...";
         }()},
    };
    for (const auto& [text, line] : cases) {
        EXPECT_EQ(ZADDefaultZMSGHandler::logLineForPageText(text), line) << text.substr(0, 20);
    }
}

// The format characters reach the log verbatim behind the "<Zivido> " prefix, and the embedded
// newline is escaped, so the message stays one line.
TEST_F(DefaultZMSGHandlerTest, ALogMessageIsWrittenAsTextNeverAsAFormat) {
    CapturedLog log;
    send("log", {{"string", "%@ %s %d\nsecond"}});
    environment.runUntilIdle();
    EXPECT_THAT(log.lines(), ElementsAre("<Zivido> %@ %s %d\\nsecond"));
}

// `ty` is absent and `td` is "fast", which has no leading digits, so both fall back to -1; only
// `tx` is read as 12.
TEST_F(DefaultZMSGHandlerTest, ATouchReportTakesMinusOneForWhatIsMissing) {
    CapturedLog log;
    send("touch", {{"tx", "12"}, {"td", "fast"}});
    environment.runUntilIdle();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], HasSubstr("touch at (12, -1) of -1 ms"));
}

// Only the loopback http URL is fetched. The file:, javascript:, unparsable and absent URLs each
// write one log line, which makes four. `hits` is guarded because the server's handler runs on its
// own thread.
TEST_F(DefaultZMSGHandlerTest, OnlyWebURLsArePingedForHTTPTrack) {
    LoopbackServer server;
    std::vector<std::string> hits;
    std::mutex hitsMutex;
    server.server().Get("/track", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(hitsMutex);
        hits.push_back(request.get_param_value("n"));
    });
    ASSERT_TRUE(server.start());
    CapturedLog log;
    // The `n` query parameter tells which ping reached the server.
    send("httpTrack", {{"u", server.url("/track?n=1")}});
    send("httpTrack", {{"u", "file:///etc/passwd"}});
    send("httpTrack", {{"u", "javascript:alert(1)"}});
    send("httpTrack", {{"u", "not a url"}});
    send("httpTrack");
    environment.runUntilIdle();
    std::lock_guard lock(hitsMutex);
    EXPECT_THAT(hits, ElementsAre("1"));
    EXPECT_EQ(log.lines().size(), 4u);
}

// Each case must produce exactly one `openableURLs` message whose dictionary keys are the asked
// URLs. The expected list is sorted before comparing, so the keys must come back in sorted order.
TEST_F(DefaultZMSGHandlerTest, ThePageHearsWhichURLsCanBeOpenedAsJSONData) {
    struct Case {
        const char* name;
        ZADNotification::Parameters parameters;
        std::vector<std::string> asked;
    };
    std::string many;
    std::vector<std::string> firstMany;
    // Builds kMaximumOpenableURLQueries + 6 comma-terminated URLs; only the first
    // kMaximumOpenableURLQueries are expected in the answer.
    for (size_t i = 0; i < ZADDefaultZMSGHandler::kMaximumOpenableURLQueries + 6; ++i) {
        many += "app" + std::to_string(i) + "://x,";
        if (i < ZADDefaultZMSGHandler::kMaximumOpenableURLQueries) {
            firstMany.push_back("app" + std::to_string(i) + "://x");
        }
    }
    const Case cases[] = {
        {"two", {{"urls", "a,b"}}, {"a", "b"}},
        {"none asked", {}, {}},
        {"empty pieces", {{"urls", ",,a,"}}, {"a"}},
        {"script in a URL",
         {{"urls", "x://');alert(1)//</script>\xE2\x80\xA8\\"}},
         {"x://');alert(1)//</script>\xE2\x80\xA8\\"}},
        {"too many", {{"urls", many}}, firstMany},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the recorded scripts makes each case see only its own answer.
        page.engine->scripts.clear();
        send("canOpenURLs", c.parameters);
        environment.runUntilIdle();
        auto answers = openableURLsAnswers();
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_NE(answers[0].dictionary(), nullptr);
        std::vector<std::string> keys;
        for (const auto& [url, opens] : *answers[0].dictionary()) {
            keys.push_back(url);
            // Nothing on this machine opens another application's links.
            EXPECT_EQ(opens, PlistValue(false));
        }
        auto asked = c.asked;
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(keys, asked);
    }
}

// The answer is queued, not sent at once. Dropping the last reference to the ad view before
// `runUntilIdle` means no `openableURLs` message reaches the web view kept alive below.
TEST_F(DefaultZMSGHandlerTest, AnAnswerForAnAdViewThatHasGoneIsNotSent) {
    send("canOpenURLs", {{"urls", "a"}});
    // The page itself stays, to show what it was sent.
    auto webView = adView->webView();
    adView.reset();
    environment.runUntilIdle();
    EXPECT_THAT(openableURLsAnswers(), IsEmpty());
}

} // namespace
