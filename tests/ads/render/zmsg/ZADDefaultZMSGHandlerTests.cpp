// The general messages of ad pages: pings, log lines, touch reports, the question which
// URLs the device can open and closing a full-screen ad, with what a hostile page might put
// in them or how often it might send them.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/render/zmsg/ZADDefaultZMSGHandler.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenTest.h"
#include "tests/support/ads/render/PageCommands.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

#include <atomic>
#include <mutex>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Each test gets its own TaskEnvironment, scripted page and handler; members are built in
// declaration order, so the environment exists before the page and the handler and is destroyed
// after them.
class DefaultZMSGHandlerTest : public ::testing::Test {
protected:
    // Returns only whether the handler claimed the name. Work the message queues does not run
    // until the test calls runUntilIdle or fastForwardBy, so effects are checked after one of
    // those.
    bool send(const std::string& name, ZADNotification::Parameters parameters = {}) {
        return handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(name, std::move(parameters)), adView);
    }
    // One entry per answer the page's scripted engine received under the name "openableURLs", so a
    // single canOpenURLs should yield exactly one.
    std::vector<PlistValue> openableURLsAnswers() const {
        return messagesSentTo(*page.engine, "openableURLs");
    }

    TaskEnvironment environment;
    ScriptedAdView page;
    // A reference, not a copy: resetting it empties page.adView itself, which the gone-ad-view
    // test depends on.
    std::shared_ptr<ZADAdView>& adView = page.adView;
    std::shared_ptr<ZADDefaultZMSGHandler> handler = ZADDefaultZMSGHandler::init();
};

// Names match case-sensitively: "Log" differs from "log" only in case and is refused. Draining the
// queue lets whatever the accepted messages scheduled finish before teardown.
TEST_F(DefaultZMSGHandlerTest, KnowsTheGeneralMessagesOnly) {
    for (const char* name : {"httpTrack", "log", "touch", "vibrate", "canOpenURLs", "close"}) {
        EXPECT_TRUE(send(name)) << name;
    }
    EXPECT_FALSE(send("Log"));
    EXPECT_FALSE(send("open"));
    environment.runUntilIdle();
}

// Only a leading integer is read. Blanks before it are skipped ("  7" gives 7), and reading stops
// at the first non-digit ("12.5" gives 12, "4px" gives 4). A value with no digits ("abc", "", "-")
// or an absent key yields the default, -1 here.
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

// Control characters become backslash escapes, so a page cannot start a line of its own in the
// log. Format specifiers stay literal, and non-ASCII UTF-8 bytes pass through. Text over the limit
// is cut and followed by an ellipsis and the original byte count. For example, limit+10 'a's gives
// limit 'a's and then "… (limit+10 bytes)".
TEST_F(DefaultZMSGHandlerTest, APagesLogTextStaysOneLineOfBoundedLength) {
    const size_t limit = ZADDefaultZMSGHandler::kMaximumLogLength;
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"%@ %s %n", "%@ %s %n"},
        {"forged\n<Zivido> line\r", "forged\\n<Zivido> line\\r"},
        {std::string("bell\x07") + "del\x7f", "bell\\x07del\\x7f"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {std::string(limit + 10, 'a'),
         std::string(limit, 'a') + "\u2026 (" + std::to_string(limit + 10) + " bytes)"},
        {std::string(limit, '\n'),
         [] {
             // The cut counts escaped output, not input bytes. So limit newlines, escaped to two
             // characters each, keep only the escapes that fit the limit, while the count still
             // reports the limit input bytes.
             std::string escaped;
             while (escaped.size() < limit) {
                 escaped += "\\n";
             }
             return escaped + "\u2026 (" + std::to_string(limit) + " bytes)";
         }()},
    };
    for (const auto& [text, line] : cases) {
        EXPECT_EQ(ZADDefaultZMSGHandler::logLineForPageText(text), line) << text.substr(0, 20);
    }
}

// The line carries the "<Zivido> " prefix, and the page's %-sequences appear literally rather than
// being expanded.
TEST_F(DefaultZMSGHandlerTest, ALogMessageIsWrittenAsTextNeverAsAFormat) {
    CapturedLog log;
    send("log", {{"string", "%@ %s %d\nsecond"}});
    environment.runUntilIdle();
    EXPECT_THAT(log.lines(), ElementsAre("<Zivido> %@ %s %d\\nsecond"));
}

TEST_F(DefaultZMSGHandlerTest, ALongLogMessageIsAShortExcerptThatTellsItsLength) {
    CapturedLog log;
    // 1 << 20 is 1048576 bytes, the number the excerpt must report.
    send("log", {{"string", std::string(1 << 20, 'a')}});
    environment.runUntilIdle();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_LT(log.lines()[0].size(), 200u);
    EXPECT_THAT(log.lines()[0], EndsWith("\u2026 (1048576 bytes)"));
}

TEST_F(DefaultZMSGHandlerTest, ATouchReportTakesMinusOneForWhatIsMissing) {
    CapturedLog log;
    // tx parses to 12. ty is absent and "fast" for td has no digits, so both fall back to -1.
    send("touch", {{"tx", "12"}, {"td", "fast"}});
    environment.runUntilIdle();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], HasSubstr("touch at (12, -1) of -1 ms"));
}

// The server runs its handlers on its own thread, hence the mutex around hits. Of the five pings,
// only the loopback http URL is fetched. The other four are a non-web scheme, a script scheme,
// unparsable text and a missing u, and each writes one log line.
TEST_F(DefaultZMSGHandlerTest, OnlyWebURLsArePingedForHTTPTrack) {
    std::vector<std::string> hits;
    std::mutex hitsMutex;
    LoopbackServer server;
    server.server().Get("/track", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(hitsMutex);
        hits.push_back(request.get_param_value("n"));
    });
    ASSERT_TRUE(server.start());
    CapturedLog log;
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

// The answer maps each asked URL to a bool. Keys come back in sorted order, so the expected list
// is sorted before comparing.
TEST_F(DefaultZMSGHandlerTest, ThePageHearsWhichURLsCanBeOpenedAsJSONData) {
    struct Case {
        const char* name;
        ZADNotification::Parameters parameters;
        std::vector<std::string> asked;
    };
    std::string many;
    std::vector<std::string> firstMany;
    // Builds cap+6 URLs, each followed by a comma; only the first cap should be asked about.
    // Sorting matters here because "app10" sorts before "app2".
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
        // Clears the engine's record so each case counts only its own answer.
        page.engine->scripts.clear();
        send("canOpenURLs", c.parameters);
        environment.runUntilIdle();
        auto answers = openableURLsAnswers();
        ASSERT_EQ(answers.size(), 1u);
        // Even with nothing asked, the answer is a dictionary, an empty one.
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

TEST_F(DefaultZMSGHandlerTest, AnAnswerForAnAdViewThatHasGoneIsNotSent) {
    send("canOpenURLs", {{"urls", "a"}});
    // The page itself stays, to show what it was sent.
    auto webView = adView->webView();
    // The answer is only queued when the ad view goes, so it finds no ad view to send to when it
    // runs.
    adView.reset();
    environment.runUntilIdle();
    EXPECT_THAT(openableURLsAnswers(), IsEmpty());
}

// All cap*4 pings are sent before anything runs. The shared collection takes cap trackers and the
// rest are dropped.
TEST_F(DefaultZMSGHandlerTest, AFloodOfPingsRunsOnlySoManyClickTrackersAtOnce) {
    std::atomic<size_t> hits = 0;
    LoopbackServer server;
    server.server().Get("/track", [&](const httplib::Request&, httplib::Response&) { ++hits; });
    ASSERT_TRUE(server.start());
    const size_t cap = ZADDefaultZMSGHandler::kMaximumRunningClickTrackers;
    auto trackers = ZADClickTrackerCollection::sharedInstance();
    CapturedLog log;
    for (size_t i = 0; i < cap * 4; ++i) {
        send("httpTrack", {{"u", server.url("/track")}});
    }
    EXPECT_EQ(trackers->trackers().size(), cap);
    EXPECT_THAT(log.lines(), Contains(HasSubstr("httpTrack dropped")));
    // The test expects the 3*cap drop lines to overflow the per-period log cap: that many lines
    // plus one line saying the rest were refused.
    EXPECT_EQ(log.lines().size(), ZADDefaultZMSGHandler::kMaximumLogLinesPerPeriod + 1);
    environment.runUntilIdle();
    EXPECT_EQ(hits, cap);
    // Once they have finished, pings run again.
    ASSERT_TRUE(trackers->trackers().empty());
    send("httpTrack", {{"u", server.url("/track")}});
    environment.runUntilIdle();
    EXPECT_EQ(hits, cap + 1);
}

// Trackers whose background time ran out no longer count as running: pings go on after
// a whole cap of them expired.
TEST_F(DefaultZMSGHandlerTest, PingsGoOnAfterTheBackgroundTimeOfAFullCapOfTrackersRanOut) {
    LoopbackServer server;
    // hold() keeps every /held response pending until release(), so these trackers stay running.
    server.server().Get("/held",
                        [&](const httplib::Request&, httplib::Response&) { server.hold(); });
    std::atomic<size_t> later = 0;
    server.server().Get("/later", [&](const httplib::Request&, httplib::Response&) { ++later; });
    ASSERT_TRUE(server.start());
    for (size_t i = 0; i < ZADDefaultZMSGHandler::kMaximumRunningClickTrackers; ++i) {
        send("httpTrack", {{"u", server.url("/held")}});
    }
    auto application = UIApplication::sharedApplication();
    // Backgrounding and then fast-forwarding the main loop by the whole allowance makes each held
    // tracker's background time run out.
    application->enterBackground();
    environment.fastForwardMainLoopBy(UIApplication::kBackgroundTimeAllowance);
    application->enterForeground();
    EXPECT_TRUE(ZADClickTrackerCollection::sharedInstance()->trackers().empty());

    CapturedLog log;
    send("httpTrack", {{"u", server.url("/later")}});
    // The held requests are released only after the new ping was sent, so its acceptance cannot
    // come from them finishing.
    server.release();
    environment.runUntilIdle();
    EXPECT_EQ(later, 1u);
    EXPECT_THAT(log.lines(), Not(Contains(HasSubstr("httpTrack dropped"))));
}

// Each message kind gets a fresh handler, so each flood starts with a full log budget. Of cap*10
// messages, cap are written and cap*9 refused.
TEST_F(DefaultZMSGHandlerTest, AFloodOfMessagesWritesOnlySoManyLogLines) {
    const size_t cap = ZADDefaultZMSGHandler::kMaximumLogLinesPerPeriod;
    const std::pair<const char*, ZADNotification::Parameters> floods[] = {
        {"log", {{"string", "spam"}}},
        {"touch", {{"tx", "1"}}},
        {"vibrate", {}},
        {"httpTrack", {{"u", "file:///etc/passwd"}}},
    };
    for (const auto& [name, parameters] : floods) {
        SCOPED_TRACE(name);
        auto flooded = ZADDefaultZMSGHandler::init();
        CapturedLog log;
        for (size_t i = 0; i < cap * 10; ++i) {
            flooded->handleNotificationAdView(
                ZADNotification::initWithNameParameters(name, parameters), adView);
        }
        environment.runUntilIdle();
        // The page's lines, and one that says the rest were refused.
        ASSERT_EQ(log.lines().size(), cap + 1);
        EXPECT_THAT(log.lines(), Contains(HasSubstr("log lines of the ad page: refused")));
        // The next period writes again, first telling how many were refused.
        environment.fastForwardBy(ZADDefaultZMSGHandler::kLogPeriod);
        flooded->handleNotificationAdView(ZADNotification::initWithNameParameters(name, parameters),
                                          adView);
        environment.runUntilIdle();
        // After the period, the single message writes two lines: the count of refused lines and
        // then its own line.
        EXPECT_EQ(log.lines().size(), cap + 3);
        EXPECT_THAT(log.lines()[cap + 1], HasSubstr(std::to_string(cap * 9) + " were refused"));
    }
}

// "close" from the page of a full-screen ad and from a banner's.
using DefaultZMSGHandlerCloseTest = FullScreenTest<ZADAdAppViewController>;

// Presenting the screen makes it own itself; dismissing it ends that.
TEST_F(DefaultZMSGHandlerCloseTest, AFullScreenAdClosesABannerDoesNot) {
    auto handler = ZADDefaultZMSGHandler::init();
    const auto close = [&](const std::shared_ptr<ZADAdView>& adView) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("close", {}), adView));
        environment.fastForwardBy(1);
    };
    // No ad view is passed in here. The final close uses whatever screen->adView() returns.
    screen = ZADAdAppViewController::initWithAdView(nullptr);
    screen->setSlot(stage->slot->adViewEvents());
    ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, nullptr));
    environment.fastForwardBy(1);
    ASSERT_TRUE(screen->ownsItself());

    ScriptedAdView banner;
    banner.adView->setViewController(stage->root);
    // The banner's view controller is the root, not the full-screen screen, so its close changes
    // nothing. A null ad view is still claimed but also closes nothing.
    close(banner.adView);
    close(nullptr);
    EXPECT_TRUE(screen->ownsItself());
    EXPECT_EQ(stage->root->presentedViewController(), screen);

    close(screen->adView());
    // fastForwardBy(1) inside close lets the dismissal run before these checks.
    EXPECT_FALSE(screen->ownsItself());
    EXPECT_EQ(stage->root->presentedViewController(), nullptr);
}

} // namespace
