// The ad view's default delegate on the scripted page: how each navigation the page
// attempts is routed, and how its zmsg messages reach the handlers or become
// notifications, in order and within their caps.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/opener/ZADOpenerDeeplinkPlusAction.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/PageCommands.h"
#include "tests/support/ads/render/RecordingOpener.h"
#include "tests/support/ads/render/RecordingZMSGHandler.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <mutex>

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// The default delegate with a recording opener, a say on whether the slot's ad is a
// rich-media one, and a way to add handlers as the format delegates do.
class TestAdViewDelegate : public ZADAdViewDelegate {
public:
    // The opener is the fixture's recording one, passed to the base, so each test reads what the
    // delegate asked it to open.
    explicit TestAdViewDelegate(std::shared_ptr<ZADOpener> opener)
        : ZADAdViewDelegate(std::move(opener)) {}
    // Answers from the MRAID field, so a test can switch the ad's kind between navigations. The
    // routing table shows that a clicked web link goes to the opener only when this is true.
    bool slotIsMRAIDEnabled() const override { return MRAID; }
    using ZADAdViewDelegate::addZMSGHandler;

    // False by default: the ad is a plain one unless a test sets this.
    bool MRAID = false;
};

class AdViewDelegateTest : public ::testing::Test {
protected:
    // Every test drives the page through engine, so a missing engine ends the test here. The
    // journal is made after the delegate, but nothing writes to it until a test calls observe or
    // addRecorder, and those run only after SetUp.
    void SetUp() override {
        ASSERT_NE(engine, nullptr);
        delegate = std::make_shared<TestAdViewDelegate>(opener);
        adView->setDelegate(delegate);
        journal = std::make_shared<std::vector<std::string>>();
    }

    // Journals the notifications named `name` that the ad view posts, as "note:<name>" and
    // the user info as " key=value".
    void observe(const std::string& name) {
        // Only notifications whose object is this ad view are heard. The returned tokens stay in
        // observers for the fixture's life, and the block holds its own copy of the journal
        // pointer.
        observers.push_back(
            NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, adView, nullptr, [journal = journal](const NSNotification& note) {
                    std::string entry = "note:" + note.name();
                    // One " key=value" per user-info entry, in the order userInfo yields them. The
                    // unknown-message test expects js before k, so customThing with k=v and js=...
                    // is journaled as "note:customThing js=... k=v".
                    for (const auto& [key, value] : note.userInfo()) {
                        entry += " " + key + "=" + value.stringValue();
                    }
                    journal->push_back(entry);
                }));
    }
    std::shared_ptr<RecordingZMSGHandler> addRecorder(const std::string& tag,
                                                      std::vector<std::string> names) {
        // Handlers write to the same journal as the observers, so handled messages and
        // notifications land in one sequence. Each handler entry starts with its tag.
        auto handler = std::make_shared<RecordingZMSGHandler>(tag, std::move(names), journal);
        // Added after the delegate's own handlers, so a name those know, such as log, is not
        // offered to this one, as the first-handler test shows.
        delegate->addZMSGHandler(handler);
        return handler;
    }

    // Declared first, so it is built before every other member and destroyed after them.
    TaskEnvironment environment;
    std::shared_ptr<RecordingOpener> opener = RecordingOpener::init();
    ScriptedAdView page;
    // References into page: resetting adView ends the page's own pointer, and engine follows
    // whatever pointer page holds.
    std::shared_ptr<ZADAdView>& adView = page.adView;
    FakeWebViewEngine*& engine = page.engine;
    // Released at the end of the last test, to check that the opener forgets the ad once the
    // delegate ends.
    std::shared_ptr<TestAdViewDelegate> delegate;
    std::shared_ptr<std::vector<std::string>> journal;
    std::vector<std::shared_ptr<NSObject>> observers;
};

// Each row sets the ad's kind, navigates once, and checks whether the engine may load the URL and
// the exact lines the opener recorded. Schemes match without regard to case, as the HTTP: and SMS:
// rows show.
TEST_F(AdViewDelegateTest, EachNavigationIsRoutedByItsSchemeItsTypeAndTheAdsKind) {
    const auto click = UIWebViewNavigationType::LinkClicked;
    const auto script = UIWebViewNavigationType::Other;
    struct Case {
        const char* url;
        UIWebViewNavigationType type;
        bool MRAID;
        bool loads;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        // Web links load in the view, unless a rich-media ad's is clicked.
        {"https://ads.test/landing", click, false, true, {}},
        {"https://ads.test/landing", click, true, false, {"browser/30 https://ads.test/landing"}},
        {"HTTP://ads.test/landing", click, true, false, {"browser/30 HTTP://ads.test/landing"}},
        {"https://ads.test/landing", script, true, true, {}},
        {"http://ads.test/landing", UIWebViewNavigationType::FormSubmitted, true, true, {}},
        // Composers, app links and what never or always loads, whatever the kind of ad.
        {"mailto:a@ads.test?subject=hi",
         click,
         false,
         false,
         {"mail mailto:a@ads.test?subject=hi"}},
        {"SMS:123", script, true, false, {"sms SMS:123"}},
        {"tel:123", click, true, false, {"app tel:123"}},
        {"market://details?id=x", script, false, false, {"app market://details?id=x"}},
        {"file:///etc/passwd", click, false, false, {}},
        {"file:///etc/passwd", script, true, false, {}},
        {"about:blank", click, true, true, {}},
        {"about:blank", script, false, true, {}},
        // A message is never a page, and opens nothing.
        {"zmsg://ad/nothingKnown", click, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each row, so opened is compared with this row's calls only.
        opener->calls.clear();
        delegate->MRAID = c.MRAID;
        EXPECT_EQ(engine->navigate(c.url, c.type), c.loads);
        EXPECT_EQ(opener->calls, c.opened);
        // Rows that open nothing, such as file: or zmsg:, still hand the opener the navigation's
        // URL and the ad view.
        EXPECT_EQ(opener->navigationURL(), c.url);
        EXPECT_EQ(opener->adView(), adView);
    }
    // Runs what the rows left posted, such as the zmsg row's message, before teardown.
    environment.runUntilIdle();
}

// Only a web page that loads becomes the view's URL. about:blank also loads, yet the URL stays the
// landing page.
TEST_F(AdViewDelegateTest, AWebPageThatLoadsBecomesTheViewsRegisteredURL) {
    ASSERT_TRUE(engine->navigate("https://ads.test/landing", UIWebViewNavigationType::LinkClicked));
    ASSERT_NE(adView->URL(), nullptr);
    EXPECT_EQ(adView->URL()->absoluteString(), "https://ads.test/landing");
    ASSERT_TRUE(engine->navigate("about:blank", UIWebViewNavigationType::Other));
    EXPECT_EQ(adView->URL()->absoluteString(), "https://ads.test/landing");
}

TEST_F(AdViewDelegateTest, AClickedJumpWithinThePageShownIsRefusedAScriptedOneLoads) {
    // The scripted load makes page#intro the page shown. Clicked jumps to #top or to an empty
    // fragment on that page are refused, while the same jump by script, or a click to another
    // path, loads.
    ASSERT_TRUE(engine->navigate("https://ads.test/page#intro", UIWebViewNavigationType::Other));
    EXPECT_FALSE(
        engine->navigate("https://ads.test/page#top", UIWebViewNavigationType::LinkClicked));
    EXPECT_FALSE(engine->navigate("https://ads.test/page#", UIWebViewNavigationType::LinkClicked));
    EXPECT_TRUE(engine->navigate("https://ads.test/page#top", UIWebViewNavigationType::Other));
    EXPECT_TRUE(
        engine->navigate("https://ads.test/other#top", UIWebViewNavigationType::LinkClicked));
    // None of these navigations is handed to the opener for opening.
    EXPECT_THAT(opener->calls, IsEmpty());
}

TEST_F(AdViewDelegateTest, AMessageNoHandlerKnowsIsPostedWithItsParametersAsData) {
    observe("customThing");
    observe("log");
    // The value travels percent-encoded in the URL. The journal shows it decoded to the page's
    // text and passed on with no further change.
    const bool loads = engine->navigate("zmsg://ad/customThing?k=v&js=%22%29%3Balert(1)%2F%2F",
                                        UIWebViewNavigationType::Other);
    // The message is not loaded as a page.
    EXPECT_FALSE(loads);
    // The message is handled on a later task, so the journal is read only after the environment
    // has run.
    environment.runUntilIdle();
    // The value stays the text the page sent; a known message is no notification.
    EXPECT_THAT(*journal, ElementsAre("note:customThing js=\");alert(1)// k=v"));
}

TEST_F(AdViewDelegateTest, TheFirstHandlerThatKnowsAMessageTakesIt) {
    // first and second both know shared, so the order in which they were added decides. theirs is
    // known only to second, and mine only to first.
    addRecorder("first", {"shared", "mine"});
    addRecorder("second", {"shared", "theirs"});
    // A name a default handler knows never reaches the handlers added after them.
    addRecorder("late", {"log"});
    for (const char* name : {"shared", "theirs", "mine", "log"}) {
        engine->navigate(std::string("zmsg://ad/") + name + "?a=1", UIWebViewNavigationType::Other);
    }
    environment.runUntilIdle();
    // The log message makes no entry, because a default handler took it before late could.
    EXPECT_THAT(*journal, ElementsAre("first:shared a=1", "second:theirs a=1", "first:mine a=1"));
}

TEST_F(AdViewDelegateTest, HandlersAddedAfterAMessageWasSentDoNotSeeIt) {
    // The message is sent before any handler knows later, so the recorder added next is not
    // consulted. The observer is added after the send, yet it still hears the notification,
    // because posting happens only when the environment runs.
    engine->navigate("zmsg://ad/later?a=1", UIWebViewNavigationType::Other);
    addRecorder("added", {"later"});
    observe("later");
    environment.runUntilIdle();
    EXPECT_THAT(*journal, ElementsAre("note:later a=1"));
}

TEST_F(AdViewDelegateTest, APagesMessagesAreHandledAndPostedInTheOrderItSentThem) {
    addRecorder("handler", {"known"});
    observe("unknown");
    // Messages of very different lengths, parsed on worker threads, known ones and
    // notifications interleaved.
    std::vector<std::string> expected;
    // Every third message (i = 0, 3, 6 ...) is unknown and becomes a notification, and the rest go
    // to the handler. Every seventh carries 60000 x's instead of one. So i = 0 is journaled as
    // note:unknown with a long p, i = 1 as "handler:known i=1 p=x", and the journal must follow
    // this send order exactly.
    for (int i = 0; i < 200; ++i) {
        const std::string name = i % 3 == 0 ? "unknown" : "known";
        const std::string padding(i % 7 == 0 ? 60000 : 1, 'x');
        engine->navigate("zmsg://ad/" + name + "?i=" + std::to_string(i) + "&p=" + padding,
                         UIWebViewNavigationType::Other);
        expected.push_back((name == "known" ? "handler:" : "note:") + name +
                           " i=" + std::to_string(i) + " p=" + padding);
    }
    environment.runUntilIdle();
    EXPECT_EQ(*journal, expected);
}

TEST_F(AdViewDelegateTest, AFloodOfMessagesIsCappedLoggedAndLetThroughAgainOnceHandled) {
    CapturedLog log;
    addRecorder("handler", {"m"});
    struct Case {
        const char* name;
        size_t messages;
        size_t length; // of the padding
        size_t handled;
    };
    // Eight messages of big x's plus their 14-character prefix come to more than the byte cap, so
    // the test expects seven to wait and the eighth and ninth to be dropped. The summary then
    // counts 9 - 7 = 2.
    const size_t big = ZADAdViewDelegate::kMaximumPendingZMSGBytes / 8;
    // For the count row, cap + 5 one-x messages give cap handled and a summary of 5. For the last
    // row, the padding alone reaches the URL length cap, so the message is dropped and no backlog
    // is left to summarise.
    const Case cases[] = {
        {"more messages than may wait", ZADAdViewDelegate::kMaximumPendingZMSGMessages + 5, 1,
         ZADAdViewDelegate::kMaximumPendingZMSGMessages},
        {"more bytes than may wait", 9, big, 7},
        {"one message too long", 1, ZADAdViewDelegate::kMaximumZMSGURLLength, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal->clear();
        // The captured log grows across rows, so each row reads only the lines added after this
        // count.
        const size_t linesBefore = log.lines().size();
        // Sent in one go, before any of them is handled.
        for (size_t i = 0; i < c.messages; ++i) {
            engine->navigate("zmsg://ad/m?p=" + std::string(c.length, 'x'),
                             UIWebViewNavigationType::Other);
        }
        environment.runUntilIdle();
        EXPECT_EQ(journal->size(), c.handled);
        std::vector<std::string> lines(log.lines().begin() + linesBefore, log.lines().end());
        // One line marks the first drop. A second, summary line with the dropped count appears
        // only when something waited and was handled.
        ASSERT_EQ(lines.size(), c.handled == 0 ? 1u : 2u);
        EXPECT_THAT(lines[0], HasSubstr("dropped a message of the ad page"));
        if (c.handled > 0) {
            EXPECT_THAT(lines[1], HasSubstr(std::to_string(c.messages - c.handled) +
                                            " messages of the ad page were dropped"));
        }
        // Once the backlog has gone, the page is heard again.
        journal->clear();
        // After the run the backlog is empty, so the caps no longer refuse the page.
        engine->navigate("zmsg://ad/m?p=again", UIWebViewNavigationType::Other);
        environment.runUntilIdle();
        EXPECT_THAT(*journal, ElementsAre("handler:m p=again"));
    }
}

TEST_F(AdViewDelegateTest, TooLongMessagesSentOneAtATimeAreLoggedAFewTimesAPeriod) {
    CapturedLog log;
    addRecorder("handler", {"m"});
    const size_t limit = ZADAdViewDelegate::kMaximumIdleDropLinesPerPeriod;
    const std::string tooLong =
        "zmsg://ad/m?p=" + std::string(ZADAdViewDelegate::kMaximumZMSGURLLength, 'x');
    // Each is dropped while nothing waits, so there is no backlog to sum them up.
    for (size_t i = 0; i < limit + 20; ++i) {
        // Running the environment after each send keeps the queue empty, so every drop is an idle
        // one and counts against the per-period line limit.
        engine->navigate(tooLong, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    }
    EXPECT_TRUE(journal->empty());
    const auto dropLines = [&] {
        return std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
            return line.find("dropped a message of the ad page") != std::string::npos;
        });
    };
    // Exactly limit drop lines, and at most one other line in all.
    EXPECT_EQ(dropLines(), static_cast<long>(limit));
    EXPECT_LE(log.lines().size(), limit + 1);
    // The next period hears of the drops again, and of how many were left out.
    environment.fastForwardBy(ZADAdViewDelegate::kIdleDropPeriod + 1);
    engine->navigate(tooLong, UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    EXPECT_EQ(dropLines(), static_cast<long>(limit + 1));
    EXPECT_THAT(log.lines(), Contains(HasSubstr("20 were refused")));
}

TEST_F(AdViewDelegateTest, MovingToAPlacementHandsOverTheMessagesHeldForIt) {
    bool placed = false;
    auto handler = addRecorder("held", {"m"});
    // While holdBack returns true the handler keeps the message, and it does so until placed is
    // set.
    handler->holdBack = [&placed](const ZADNotification&) { return !placed; };
    observe("m");
    engine->navigate("zmsg://ad/m?i=1", UIWebViewNavigationType::Other);
    engine->navigate("zmsg://ad/m?i=2", UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    // Held messages are taken: they become no notification.
    EXPECT_THAT(*journal, IsEmpty());
    // Moving to no placement hands nothing over.
    delegate->adViewDidMoveToPlacement(*adView, nullptr);
    environment.runUntilIdle();
    EXPECT_THAT(*journal, IsEmpty());
    placed = true;
    // With placed set and a placement given, the held messages are offered again, in the order
    // they were sent.
    delegate->adViewDidMoveToPlacement(*adView, adView);
    // On a later step: the ad's owner places it while it is still setting itself up.
    EXPECT_THAT(*journal, IsEmpty());
    environment.runUntilIdle();
    EXPECT_THAT(*journal, ElementsAre("held:m i=1", "held:m i=2"));
}

TEST_F(AdViewDelegateTest, HandlersAddedWhileHeldMessagesAreHandedOverDoNotUpsetTheHandOver) {
    bool placed = false;
    auto handler = addRecorder("held", {"m"});
    // Once placed, each call adds 64 handlers that know only other, so the handler list grows
    // during the hand-over. The journal still shows the held message exactly once.
    handler->holdBack = [&](const ZADNotification&) {
        // Enough new handlers that the list must grow while it is being walked.
        for (int i = 0; placed && i < 64; ++i) {
            addRecorder("late", {"other"});
        }
        return !placed;
    };
    engine->navigate("zmsg://ad/m?i=1", UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    placed = true;
    delegate->adViewDidMoveToPlacement(*adView, adView);
    environment.runUntilIdle();
    EXPECT_THAT(*journal, ElementsAre("held:m i=1"));
}

TEST_F(AdViewDelegateTest, ADeeplinkPlusLinkOpensItsPrimaryOrFallbackAppAndPingsItsTracking) {
    std::vector<std::string> hits;
    std::mutex hitsMutex;
    LoopbackServer server;
    // The server records the word after /t/ of each tracking hit. hits is guarded because the
    // handler runs on the server's threads while the test reads it.
    server.server().Get(R"(/t/(\w+))", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(hitsMutex);
        hits.push_back(request.matches[1]);
    });
    ASSERT_TRUE(server.start());
    // Three fallback trackers, the last a file URL. Only f1 and f2 are ever expected to be hit.
    const std::string fallbackTracking = "&fallbackTrackingUrl=" + server.url("/t/f1") +
                                         "&fallbackTrackingUrl=" + server.url("/t/f2") +
                                         "&fallbackTrackingUrl=file:///etc/passwd";
    // Used only in the first row, where the primary app does not open, so p1 is not pinged.
    const std::string primaryTracking = "&primaryTrackingUrl=" + server.url("/t/p1");
    struct Case {
        const char* name;
        PlistValue setting;
        std::string url;
        std::vector<std::string> opened;
        std::vector<std::string> pinged;
    };
    const std::string link = "deeplink+://navigate?primaryUrl=shop%3A%2F%2Fitem";
    // When the setting is absent or true and the primary cannot open, the fallback is opened as an
    // app. When it is false, as a bool or as the string "false", the whole deeplink+ URL goes to
    // the opener. Another host, or a missing primaryUrl, opens nothing.
    const Case cases[] = {
        // No application here opens shop://, so the fallback serves.
        {"the fallback of an app not installed",
         PlistValue(),
         link + "&fallbackUrl=https%3A%2F%2Fads.test%2Fitem" + primaryTracking + fallbackTracking,
         {"app https://ads.test/item"},
         {"f1", "f2"}},
        {"switched on",
         PlistValue(true),
         link + "&fallbackUrl=https%3A%2F%2Fads.test%2Fitem",
         {"app https://ads.test/item"},
         {}},
        // Nothing opens, so nothing is pinged: no click was made.
        {"no fallback", PlistValue(), link + fallbackTracking, {}, {}},
        {"switched off",
         PlistValue(false),
         link + "&fallbackUrl=x%3A%2F%2Fy",
         {"app " + link + "&fallbackUrl=x%3A%2F%2Fy"},
         {}},
        {"switched off in the server's words", PlistValue("false"), link, {"app " + link}, {}},
        {"another host",
         PlistValue(),
         "deeplink+://other?primaryUrl=a%3A%2F%2Fb&fallbackUrl=c%3A%2F%2Fd",
         {},
         {}},
        {"no primary URL",
         PlistValue(),
         "deeplink+://navigate?fallbackUrl=c%3A%2F%2Fd" + fallbackTracking,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opener->calls.clear();
        hits.clear();
        // Each row writes its own setting, so no row inherits the one before.
        NSUserDefaults::standardUserDefaults()->setObjectForKey(
            c.setting, ZADOpenerDeeplinkPlusAction::kDeeplinkPlusEnabledKey);
        // Every row expects the link not to load in the view.
        EXPECT_FALSE(engine->navigate(c.url, UIWebViewNavigationType::LinkClicked));
        // Each case in a period of its own, so that none meets the cap on links.
        environment.fastForwardBy(ZADOpenerDeeplinkPlusAction::kDeeplinkPlusPeriod);
        EXPECT_EQ(opener->calls, c.opened);
        std::lock_guard lock(hitsMutex);
        // Pings arrive in no fixed order, so hits are sorted before the comparison.
        std::sort(hits.begin(), hits.end());
        EXPECT_EQ(hits, c.pinged);
    }
}

TEST_F(AdViewDelegateTest, APageCannotHaveDeeplinkPlusLinksFollowedWithoutEnd) {
    CapturedLog log;
    const std::string link = "deeplink+://navigate?primaryUrl=shop%3A%2F%2Fitem&fallbackUrl=";
    const size_t cap = ZADOpenerDeeplinkPlusAction::kMaximumDeeplinkPlusLinksPerPeriod;
    // cap + 3 links, each with its own fallback, are sent with no time passing. Only cap of them
    // reach the opener, and they do so without the environment running.
    for (size_t i = 0; i < cap + 3; ++i) {
        engine->navigate(link + "x" + std::to_string(i) + "%3A%2F%2Fy",
                         UIWebViewNavigationType::Other);
    }
    EXPECT_EQ(opener->calls.size(), cap);
    // The flood is logged once, not once a link.
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("deeplink+ links: refused")));
    // A link of another host does not count.
    engine->navigate("deeplink+://other", UIWebViewNavigationType::Other);
    environment.fastForwardBy(ZADOpenerDeeplinkPlusAction::kDeeplinkPlusPeriod);
    engine->navigate(link + "later%3A%2F%2Fy", UIWebViewNavigationType::Other);
    EXPECT_EQ(opener->calls.back(), "app later://y");
    EXPECT_EQ(opener->calls.size(), cap + 1);
}

TEST_F(AdViewDelegateTest, APageCannotLeaveForOtherApplicationsWithoutEnd) {
    CapturedLog log;
    // Rich media, so a clicked https link leaves for the browser and counts like the other ways.
    delegate->MRAID = true;
    const size_t cap = ZADAdViewDelegate::kMaximumAppOpeningsPerPeriod;
    // Every way out of the application counts against one cap, confirmations included.
    const char* ways[] = {"tel:1", "mailto:a@ads.test", "sms:2", "market://x",
                          "https://ads.test/b"};
    // cap × 3 clicks cycle through the five ways. Only the first cap are opened, and a single line
    // logs the refusals.
    for (size_t i = 0; i < cap * 3; ++i) {
        EXPECT_FALSE(
            engine->navigate(ways[i % std::size(ways)], UIWebViewNavigationType::LinkClicked));
    }
    EXPECT_EQ(opener->calls.size(), cap);
    EXPECT_THAT(log.lines(),
                ElementsAre(HasSubstr("navigations into other applications: refused")));
    // Pages of its own still load.
    EXPECT_TRUE(engine->navigate("https://ads.test/b", UIWebViewNavigationType::Other));

    // A new period lets tel:9 through: one call more than the cap.
    environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
    engine->navigate("tel:9", UIWebViewNavigationType::LinkClicked);
    EXPECT_EQ(opener->calls.back(), "app tel:9");
    EXPECT_EQ(opener->calls.size(), cap + 1);
}

TEST_F(AdViewDelegateTest, AFinishedLoadIsRememberedAndTellsThePageItsOrientation) {
    EXPECT_FALSE(delegate->hasLoadedAtLeastOnce());
    engine->navigate("https://ads.test/page", UIWebViewNavigationType::Other);
    engine->finishLoad();
    environment.runUntilIdle();
    // Becomes true once finishLoad and the tasks it posted have run.
    EXPECT_TRUE(delegate->hasLoadedAtLeastOnce());
    // The application's orientation, with the event a page listens for.
    EXPECT_EQ(adView->orientation(),
              static_cast<int64_t>(UIApplication::sharedApplication()->statusBarOrientation()));
    // Exactly one command carries the orientation: the getter, followed by the orientationchange
    // event.
    EXPECT_THAT(commandsRunIn(*engine, /*withOrientation=*/true),
                ElementsAre(AllOf(StartsWith("window.__defineGetter__('orientation',"),
                                  HasSubstr("initEvent('orientationchange'"))));
}

TEST_F(AdViewDelegateTest, TheOpenerForgetsTheAdWhenTheDelegateEnds) {
    engine->navigate("about:blank", UIWebViewNavigationType::Other);
    // The opener learned the view from this navigation.
    ASSERT_EQ(opener->adView(), adView);
    delegate.reset();
    // Releasing the fixture's pointer ends the delegate, and with it the opener's reference to the
    // view.
    EXPECT_EQ(opener->adView(), nullptr);
}

} // namespace
