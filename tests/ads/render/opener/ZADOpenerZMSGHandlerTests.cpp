// The page's click and open messages: which opener call each one becomes, with which
// orientations, custom close, fallback and purchase details, and which do nothing; and the
// caps on a page that floods them, with the errors a rich-media page hears.
#include "ads/core/ZADAd.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/opener/ZADOpenerZMSGHandler.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/AppOpeningLimiter.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/ads/render/MRAIDErrorRecorder.h"
#include "tests/support/ads/render/RecordingOpener.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <mutex>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// One row of the table: a message, its parameters, and the opener calls it must cause in
// RecordingOpener's string form. An empty list means the message opens nothing.
struct Case {
    const char* message;
    ZADZMSGHandler::Parameters parameters;
    std::vector<std::string> calls;
};

// Every test gets a handler wired to a recording opener and to an app-opening limiter. Time moves
// only when the test moves environment, so each period boundary is explicit.
class OpenerZMSGHandlerTest : public ::testing::Test {
protected:
    // Clears the opener's record first, so the returned list holds only this message's calls. It
    // requires handleNotificationAdView to return true for every message, including the ones that
    // open nothing.
    std::vector<std::string> send(const std::string& message,
                                  const ZADZMSGHandler::Parameters& parameters) {
        opener->calls.clear();
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(message, parameters), nullptr));
        return opener->calls;
    }

    // Declared first, so it is built before, and destroyed after, the members below.
    TaskEnvironment environment;
    std::shared_ptr<RecordingOpener> opener = RecordingOpener::init();
    // As an ad-view delegate's.
    std::shared_ptr<ZADRateLimiter> appOpeningLimiter = makeAppOpeningLimiter();
    // The handler shares the limiter held here, so the test's own admit() calls use up the same
    // budget as the page's openings.
    std::shared_ptr<ZADOpenerZMSGHandler> handler =
        ZADOpenerZMSGHandler::initWithOpenerAppOpeningLimiter(opener, appOpeningLimiter);
};

TEST_F(OpenerZMSGHandlerTest, EachOpenActionBecomesItsOpenerCall) {
    // The opening cases run against a launched application; the store-lookup and click tests below
    // do without one.
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    // A plain web link. For "browser" it goes to the browser with the orientation mask read from
    // "o".
    const std::string u = "https://land.test/p";
    // Base of the store links: "/app/name/id42" yields product 42, while "id" with no digits,
    // "id4x2" or a 19-digit id go as a plain app link.
    const std::string store = "itms-apps://apps.store.example";
    // Reading the rows: "o" of "p" and "c" give one mask and "l" another, while an absent or
    // unknown "o" gives the same as none. "video" sends even a tel: link to the browser, where
    // "browser" routes it like a tap. "in_app_store" waits for the fetch unless "wait_for_fetch"
    // is given and is not exactly "true" ("TRUE" does not wait). A purchase needs both product and
    // quantity, and quantity 11 is refused. Report URLs are split on whitespace, with blank lines
    // dropped.
    const std::vector<Case> cases = {
        {"open", {{"a", "browser"}, {"u", u}}, {"browser/30 " + u}},
        {"open", {{"a", "browser"}, {"u", u}, {"o", "p"}}, {"browser/6 " + u}},
        {"open", {{"a", "browser"}, {"u", u}, {"o", "l"}}, {"browser/24 " + u}},
        {"open", {{"a", "browser"}, {"u", u}, {"o", "c"}}, {"browser/6 " + u}},
        {"open", {{"a", "browser"}, {"u", u}, {"o", "sideways"}}, {"browser/30 " + u}},
        {"open", {{"a", "video"}, {"u", u}}, {"browser/30 " + u}},
        {"open", {{"a", "browser"}}, {}},
        // A link that is no web page goes where the same link in the page would.
        {"open", {{"a", "browser"}, {"u", "tel:5551234"}, {"o", "p"}}, {"app tel:5551234"}},
        {"open", {{"a", "browser"}, {"u", "sms:5551234"}}, {"sms sms:5551234"}},
        {"open", {{"a", "browser"}, {"u", "MAILTO:a@b.test"}}, {"mail MAILTO:a@b.test"}},
        {"open",
         {{"a", "browser"}, {"u", store + "/app/name/id42?mt=8"}},
         {"store/42 " + store + "/app/name/id42?mt=8"}},
        {"open", {{"a", "browser"}, {"u", store + "/app/id"}}, {"app " + store + "/app/id"}},
        {"open", {{"a", "browser"}, {"u", store + "/app/id4x2"}}, {"app " + store + "/app/id4x2"}},
        {"open",
         {{"a", "browser"}, {"u", store + "/app/id1234567890123456789"}},
         {"app " + store + "/app/id1234567890123456789"}},
        {"open", {{"a", "browser"}, {"u", "myapp://id42"}}, {"app myapp://id42"}},
        // A deeplink+ link goes as the same link tapped in the page: to the app it names
        // (none here opens shop://, so to its fallback).
        {"open",
         {{"a", "browser"},
          {"u", "deeplink+://navigate?primaryUrl=shop%3A%2F%2Fitem&fallbackUrl=https%3A%2F%2Fland."
                "test%2Fitem"}},
         {"app https://land.test/item"}},
        {"open", {{"a", "video"}, {"u", "tel:5551234"}}, {"browser/30 tel:5551234"}},
        {"open", {{"a", "webapp"}, {"u", u}, {"custom_close", "1"}}, {"webapp/30/custom " + u}},
        {"open", {{"a", "webapp"}, {"html", "<b>x</b>"}, {"o", "l"}}, {"webapp/24 <b>x</b>"}},
        {"open", {{"a", "webapp"}, {"custom_close", "true"}}, {}},
        {"open", {{"a", "expand"}, {"o", "p"}, {"custom_close", "true"}}, {"expand/6"}},
        {"open", {{"a", "app"}, {"u", "tel:5551234"}}, {"app tel:5551234"}},
        {"open", {{"a", "call"}, {"u", "tel:5551234"}}, {"app tel:5551234"}},
        {"open", {{"a", "teleport"}, {"u", "myapp://x"}}, {"app myapp://x"}},
        {"open", {{"u", u}}, {"app " + u}},
        {"open", {{"a", "app"}}, {}},
        {"open", {{"a", "in_app_store"}, {"product_id", "42"}, {"u", u}}, {"store/42/wait " + u}},
        {"open",
         {{"a", "in_app_store"}, {"product_id", "42"}, {"wait_for_fetch", "false"}},
         {"store/42 (null)"}},
        {"open",
         {{"a", "in_app_store"}, {"product_id", "42"}, {"wait_for_fetch", "TRUE"}},
         {"store/42 (null)"}},
        {"open",
         {{"a", "in_app_store"}, {"product_id", "42"}, {"wait_for_fetch", "true"}},
         {"store/42/wait (null)"}},
        {"open", {{"a", "video"}}, {}},
        {"open", {{"a", "call"}}, {}},
        {"open", {{"a", "in_app_store"}, {"u", u}}, {}},
        {"open",
         {{"a", "in_app_purchase"},
          {"product_id", "gems"},
          {"quantity", "3"},
          {"report_urls", "https://r.test/a\n\n  https://r.test/b\n"}},
         {"purchase gems x3 https://r.test/a https://r.test/b"}},
        {"open", {{"a", "in_app_purchase"}, {"product_id", "gems"}, {"quantity", "11"}}, {}},
        {"open", {{"a", "in_app_purchase"}, {"product_id", "gems"}}, {}},
        {"open", {{"a", "in_app_purchase"}, {"quantity", "1"}}, {}},
        {"fetchAppStore", {{"product_id", "42"}}, {"fetch 42"}},
        {"fetchAppStore", {}, {}},
    };
    for (const auto& c : cases) {
        // The label names the message and every key=value pair, so a failing row can be told from
        // the others.
        std::string label = c.message;
        for (const auto& [key, value] : c.parameters) {
            label += " " + key + "=" + value;
        }
        EXPECT_EQ(send(c.message, c.parameters), c.calls) << label;
        // Each case in a period of its own: the cap on openings is tested below.
        environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
    }
}

TEST_F(OpenerZMSGHandlerTest, AFloodOfOpensIsCappedWithTheDelegatesOtherOpenings) {
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    // The cap comes from the delegate, not the handler: the page's openings and the delegate's own
    // draw on one budget.
    const size_t cap = ZADAdViewDelegate::kMaximumAppOpeningsPerPeriod;
    const std::string u = "https://land.test/p";
    // Each row repeats one kind of opening three times the cap within a single period.
    const struct {
        ZADZMSGHandler::Parameters parameters;
        bool capped;
    } cases[] = {
        {{{"a", "app"}, {"u", u}}, true},
        {{{"a", "call"}, {"u", "tel:5551234"}}, true},
        {{{"a", "teleport"}, {"u", "myapp://x"}}, true},
        {{{"u", u}}, true},
        {{{"a", "browser"}, {"u", u}}, true},
        {{{"a", "video"}, {"u", u}}, true},
        {{{"a", "webapp"}, {"u", u}}, true},
        {{{"a", "in_app_store"}, {"product_id", "42"}}, true},
        {{{"a", "in_app_purchase"}, {"product_id", "gems"}, {"quantity", "1"}}, true},
        // An expanded ad is a screen over this one: expand and close cannot loop.
        {{{"a", "expand"}}, true},
    };
    for (const auto& c : cases) {
        // Labels the row by its first parameter's value: the action, or the URL for the row that
        // has none.
        SCOPED_TRACE(c.parameters.begin()->second);
        // Moved first, so every row starts in a fresh period, untouched by the previous row's
        // flood.
        environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
        // Captured per row, so only this row's refusals are counted.
        CapturedLog log;
        size_t calls = 0;
        for (size_t i = 0; i < cap * 3; ++i) {
            calls += send("open", c.parameters).size();
        }
        // Every send after the cap yields no call. Three times the cap sent gives exactly the cap
        // opened.
        EXPECT_EQ(calls, c.capped ? cap : cap * 3);
        const auto refusals =
            std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
                return line.find("refused: already") != std::string::npos;
            });
        // However many sends are refused in a period, the refusal is logged once.
        EXPECT_EQ(refusals, c.capped ? 1 : 0);
    }
    // The cap is the delegate's: its own openings use up what the page may open.
    environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
    // Uses up the whole period on the delegate's side. ASSERT stops the test if the limiter
    // refuses before reaching the cap.
    for (size_t i = 0; i < cap; ++i) {
        ASSERT_TRUE(appOpeningLimiter->admit());
    }
    // Refused, because the delegate's admits took everything the page could have opened.
    EXPECT_THAT(send("open", {{"a", "browser"}, {"u", u}}), IsEmpty());
    environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
    // In the next period the same message opens again, with the default mask.
    EXPECT_THAT(send("open", {{"a", "browser"}, {"u", u}}), ElementsAre("browser/30 " + u));
}

// The ad's own expanded screen is not a navigation into another application: a page that
// used up those still expands, under a cap of its own. A rich-media call refused by either
// cap is heard by the page; an opening of another kind is only logged.
TEST_F(OpenerZMSGHandlerTest, AnExpandHasACapOfItsOwnAndARefusedCallIsHeard) {
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    auto stage = std::make_shared<FullScreenStage>();
    // The opener gets the ready ad's slot, so a refused rich-media call reaches the ad's MRAID
    // handler, which the recorder replaces.
    stage->loadReadyAd(environment);
    opener->setSlot(stage->slot->adViewEvents());
    auto recorder = std::make_shared<MRAIDErrorRecorder>();
    stage->slot->ad()->setMRAIDEventHandler(recorder);
    // Drains the shared limiter until it refuses, so every opening below starts over the
    // app-opening cap.
    while (appOpeningLimiter->admit()) {
    }
    const std::string u = "https://land.test/p";
    // Each heard error is the MRAID call's name, then ": " and kTooManyOpeningsMessage.
    const std::string refused = std::string(": ") + ZADOpener::kTooManyOpeningsMessage;
    // "browser" is heard as a refused "open" and "video" as a refused "playVideo"; "app" and
    // "in_app_store" are refused silently.
    const struct {
        ZADZMSGHandler::Parameters parameters;
        std::vector<std::string> errors;
    } cases[] = {
        {{{"a", "browser"}, {"u", u}}, {"open" + refused}},
        {{{"a", "video"}, {"u", u}}, {"playVideo" + refused}},
        {{{"a", "app"}, {"u", u}}, {}},
        {{{"a", "in_app_store"}, {"product_id", "42"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters.begin()->second);
        // Cleared per row, so each row's errors stand alone.
        recorder->errors.clear();
        EXPECT_THAT(send("open", c.parameters), IsEmpty());
        EXPECT_EQ(recorder->errors, c.errors);
    }
    recorder->errors.clear();
    size_t expands = 0;
    // Even i opens a webapp, odd i an expand. Both pass although the app-opening cap is spent, and
    // both count against the expand cap, so the last two sends are refused.
    for (size_t i = 0; i < ZADOpenerZMSGHandler::kMaximumExpandsPerPeriod + 2; ++i) {
        expands += send("open", {{"a", i % 2 ? "expand" : "webapp"}, {"u", u}}).size();
    }
    EXPECT_EQ(expands, ZADOpenerZMSGHandler::kMaximumExpandsPerPeriod);
    // Both refusals are heard as "expand", including a webapp one when the count is even.
    EXPECT_EQ(recorder->errors, std::vector<std::string>(2, "expand" + refused));
}

// A page asking for store lookups ahead without end, a new product every 10 ms for 30 s,
// gets only so many in each period, the refusals logged.
TEST_F(OpenerZMSGHandlerTest, AFloodOfStoreLookupsIsCappedPerPeriod) {
    CapturedLog log;
    size_t fetches = 0;
    // 3000 sends 10 ms apart span 30 s. The expected total of three caps holds only if that span
    // covers three fetch periods and each period sees at least its cap of requests.
    for (int i = 0; i < 3000; ++i) {
        fetches += send("fetchAppStore", {{"product_id", std::to_string(i)}}).size();
        // Advances by seconds, as with the period constants elsewhere, so 0.01 is the 10 ms step.
        environment.fastForwardBy(0.01);
    }
    EXPECT_EQ(fetches, 3 * ZADOpenerZMSGHandler::kMaximumStoreFetchesPerPeriod);
    // The refused lookups are logged at least once.
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find("store lookups ahead: refused") != std::string::npos;
    }));
}

TEST_F(OpenerZMSGHandlerTest, AClickIsPingedOnlyForAWebURLAndOpensNothing) {
    // The server answers on its own thread, so the recorded targets are guarded by this mutex.
    std::mutex mutex;
    std::vector<std::string> pinged;
    LoopbackServer server;
    server.server().Get("/click", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex);
        pinged.push_back(request.target);
    });
    ASSERT_TRUE(server.start());
    // A click opens nothing through the opener; its ping goes out later, hence runUntilIdle before
    // checking.
    EXPECT_THAT(send("click", {{"u", server.url("/click?id=7")}}), IsEmpty());
    environment.runUntilIdle();
    {
        std::lock_guard lock(mutex);
        // The ping carries the path and query exactly as given.
        EXPECT_THAT(pinged, ElementsAre("/click?id=7"));
    }

    CapturedLog log;
    // A file: URL is not pinged, and this is the only log line the click produces.
    EXPECT_THAT(send("click", {{"u", "file:///etc/passwd"}}), IsEmpty());
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("not a web URL is not pinged")));
    // A click with no URL also opens nothing.
    EXPECT_THAT(send("click", {}), IsEmpty());
}

TEST_F(OpenerZMSGHandlerTest, AFloodOfClicksPingsOnlySoManyInAPeriod) {
    // Incremented on the server's thread, so it is atomic.
    std::atomic<size_t> hits = 0;
    LoopbackServer server;
    server.server().Get("/click", [&](const httplib::Request&, httplib::Response&) { ++hits; });
    ASSERT_TRUE(server.start());
    const size_t cap = ZADOpenerZMSGHandler::kMaximumClickPingsPerPeriod;
    CapturedLog log;
    // Four times the cap, all within one period, since no time passes between sends.
    for (size_t i = 0; i < cap * 4; ++i) {
        send("click", {{"u", server.url("/click")}});
    }
    environment.runUntilIdle();
    // Exactly the cap reaches the server.
    EXPECT_EQ(hits, cap);
    // One log line covers every refused ping.
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("click pings: refused")));
    // A new click period admits one more ping.
    environment.fastForwardBy(ZADOpenerZMSGHandler::kClickPingPeriod);
    send("click", {{"u", server.url("/click")}});
    environment.runUntilIdle();
    EXPECT_EQ(hits, cap + 1);
}

} // namespace
