// The waterfall over real slots, with scripted adapters and the pings sent to a loopback
// server: attempts in order with their exit codes and fill statuses, the winner's fill ping
// and no no-fill ping; the no-fill ping and code 9 when every network fails or there is
// none; a late answer of an abandoned network ignored; a second configuration while one
// runs only stored; clicks pinged once per ad; the slot's checks of the configuration
// against what it asked for; and the log's line per attempt.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdMediationDelegate.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/mediation/ZADMediatedAd.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADLocation.h"
#include "ads/signals/ZADSlotStatistics.h"
#include "platform/base/Check.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/mediation/PingLog.h"
#include "tests/support/ads/mediation/ScriptedAdapter.h"
#include "tests/support/ads/mediation/ScriptedNativeAdapter.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <thread>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The slot's owner, as a banner view is: it mediates the answers it is asked about.
class MediatingOwner : public ZADSlotDelegate,
                       public ZADSlotAdLoadDelegate,
                       public ZADSlotAdResponseDelegate,
                       public ZADAdMediationDelegate,
                       public std::enable_shared_from_this<MediatingOwner> {
public:
    // Each report of a loaded ad adds "finished", including a winning network's later refresh, so
    // one load can leave several entries (the refresh test expects "finished" twice before its
    // failure).
    void slotFinishedLoadingAdContent(ZADSlotControl&) override { heard.push_back("finished"); }
    // Failures are kept as "failed <code> <description>", the form every expectation matches, e.g.
    // "failed 9 Request Error: No ad to show from all configured ad networks.".
    void slotDidFailToLoadAdContentWithError(ZADSlotControl&,
                                             const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    // Views are kept in arrival order so tests can compare views.back() with the adapter's
    // lastView() after a fill or a network's own refresh.
    void slotDidReceiveAdView(ZADSlotControl&, const std::shared_ptr<UIView>& view) override {
        views.push_back(view);
    }
    // Returns true for every plain answer and leaves the error out-parameter as it is.
    bool slotShouldProcessAdResponseError(ZADSlotControl&, const std::shared_ptr<ZADAd>&,
                                          std::shared_ptr<NSError>&) override {
        return true;
    }
    // Before agreeing to a mediated answer, the owner makes itself the ad's mediation delegate, so
    // the connector choice and native processing below are asked of this object; shared_from_this
    // needs the owner held by a shared_ptr, as the fixture's owner member is.
    bool slotShouldProcessMediatedAdResponseError(ZADSlotControl&, const std::shared_ptr<ZADAd>& ad,
                                                  std::shared_ptr<NSError>&) override {
        ad->setMediationDelegate(shared_from_this());
        return true;
    }
    // The connector kind comes from a field so each test can pick banner, native, interstitial,
    // the base connector or a class that is no connector at all.
    std::string connectorClassForAd(const ZADAd&) override { return connectorClass; }
    // As a native format does when it processes mediated ads: the network's ad and the
    // completion are kept for the test to answer.
    bool adProcessMediatedAdWithCompletionHandler(const ZADAd&,
                                                  const std::shared_ptr<NSObject>& mediatedAd,
                                                  ProcessMediatedAdCompletion completion) override {
        // Declining here makes the format take no network ads; the test on a format that takes
        // none shows each native network then being asked in turn and the load failing with code
        // 9.
        if (!processesMediatedAds) {
            return false;
        }
        // The cast yields null if the network's object is not a ZADMediatedAd; the native click
        // test asserts the entry is set before calling reportClick on it.
        mediatedAds.push_back(std::dynamic_pointer_cast<ZADMediatedAd>(mediatedAd));
        // The completion is stored rather than called, so the test decides when and how the
        // processing ends: accepted with nullptr, refused with an error, or never.
        completions.push_back(std::move(completion));
        return true;
    }

    // Banner by default, matching the banner ad type the fixture gives the slot.
    std::string connectorClass = "ZADMAdNetworkConnectorBanner";
    bool processesMediatedAds = false;
    std::vector<std::shared_ptr<ZADMediatedAd>> mediatedAds;
    std::vector<ProcessMediatedAdCompletion> completions;
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<UIView>> views;
};

// Each test gets a fresh slot on a zero-frame ad view, the loopback server as ad server and a
// scripted core page, with the owner attached as slot, load and response delegate.
class WaterfallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The adapter record is shared by all tests; clearing it here and in TearDown keeps
        // made()[0] meaning this test's first network.
        ScriptedAdapter::made().clear();
        ScriptedNativeAdapter::reset();
        // Only the click, impression, no-fill and fill paths are recorded, and the recording is
        // set up before the server starts.
        pingLog.record(server, R"(/(clk|imp|nofill|fill))");
        ASSERT_TRUE(server.start());
        // Pings built from the ad server's base URL now reach the loopback server and so the ping
        // log.
        ZADAdServer::setBaseURL(server.url(""));
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        // The format slot is used only to reach its whole ZADSlot, which the fixture keeps.
        slot = ZADFormatSlot::initWithAdView(ZADAdView::initWithFrame(CGRectZero))->wholeSlot();
        slot->setAdUnitID("unit-m");
        slot->setAdTypeAndReloadRequest(ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner), false);
        slot->setSlotDelegate(owner);
        slot->setAdLoadDelegate(owner);
        slot->setAdResponseDelegate(owner);
        // Setup work finishes first and the event log is then emptied, so attemptLines() sees only
        // lines from the test's own loads.
        environment.runUntilIdle();
        EventLog::clear();
    }
    void TearDown() override {
        // The slot goes before the adapter record is cleared and before the core page is ended.
        slot.reset();
        ScriptedAdapter::made().clear();
        ScriptedNativeAdapter::reset();
        // SetUp can return early on a failed assertion with corePage still null, so it is ended
        // only when it was opened.
        if (corePage) {
            ScriptedCorePage::end(*corePage, environment);
        }
    }

    // A load of the request whose answer is this mediation configuration.
    void mediate(const std::string& json,
                 const std::shared_ptr<ZADRequest>& request = ZADRequest::request()) {
        // The load is let run until idle first, so the slot is waiting for an answer when the
        // configuration arrives.
        slot->loadRequest(request);
        environment.runUntilIdle();
        auto ad = ZADBannerAd::init();
        ad->setAdHTML(json);
        ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/"));
        // The mediation header and JSON content type mark the answer as a mediation configuration
        // rather than a creative; the final run until idle lets the first network be asked, and
        // any that answer at once fill or fail before this returns.
        slot->loadAdHeaders(ad, {{"x-rozu-mediation", PlistValue("1")},
                                 {"content-type", PlistValue("application/json")}});
        environment.runUntilIdle();
    }

    // The pings the server saw, sorted (they travel side by side), and forgotten.
    std::vector<std::string> pings() {
        // Pings still in flight are let arrive before the log is taken; take() empties it, so the
        // next call sees only newer pings.
        environment.runUntilIdle();
        return pingLog.take();
    }

    static std::vector<std::string> attemptLines() {
        // The manager writes one "ad: mediation ..." event per network attempt; other events are
        // dropped.
        std::vector<std::string> lines;
        for (const auto& entry : EventLog::entries()) {
            if (entry.starts_with("ad: mediation ")) {
                lines.push_back(entry);
            }
        }
        return lines;
    }

    std::shared_ptr<ZADMAdManager> manager() const {
        // Null if the slot has no mediation manager or one of another class.
        return std::dynamic_pointer_cast<ZADMAdManager>(slot->mediationManager());
    }

    // Members are destroyed in reverse order, so the slot and owner go before the server, ping log
    // and task environment.
    TaskEnvironment environment;
    TestHome home;
    PingLog pingLog;
    LoopbackServer server;
    FakeWebViewEngine* corePage = nullptr;
    std::shared_ptr<MediatingOwner> owner = std::make_shared<MediatingOwner>();
    std::shared_ptr<ZADSlot> slot;
};

TEST_F(WaterfallTest, NoAdapterThenTimeOutThenFillEndsWithTheThirdNetworkShown) {
    // Three networks under a 2000 ms time-out: n1 names an adapter class that does not exist, n2
    // never answers, n3 fills; n3's fill URL has placeholders the manager fills in, as the regex
    // below shows, with each attempt's allocation and status and the winner's ID.
    mediate(R"({"qdata": "q7", "settings": {"ad_network_timeout_millis": 2000}, "ad_networks": [
        {"id": "n1", "allocation_id": "a1", "adapters": ["ZADMAbsentAdapter"]},
        {"id": "n2", "allocation_id": "a2", "adapters": ["ZADMScriptedSilentAdapter"]},
        {"id": "n3", "allocation_id": "a3", "adapters": ["ZADMScriptedFillAdapter"],
         "fill_urls": [")" +
            server.url("/fill?st=@gw_adnetstatus@&net=@gw_adnetid@") + R"("]}]})");
    // n1 made no adapter, so the only one made is n2's silent adapter, asked for the banner size.
    ASSERT_EQ(ScriptedAdapter::made().size(), 1u);
    EXPECT_THAT(ScriptedAdapter::made()[0]->asked(), ElementsAre("banner kZADAdSizeBanner"));
    EXPECT_THAT(owner->heard, IsEmpty());

    // At 2 s n2 times out and n3 is asked; it fills within the same fast-forward, so the owner
    // hears one "finished".
    environment.fastForwardBy(2.0);
    ASSERT_EQ(ScriptedAdapter::made().size(), 2u);
    EXPECT_TRUE(ScriptedAdapter::made()[0]->stopped()) << "the timed-out adapter is let go";
    EXPECT_THAT(owner->heard, ElementsAre("finished"));
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    EXPECT_TRUE(slot->isMediating());
    EXPECT_EQ(slot->adNetworkClassName(), ScriptedAdapter::kFill);
    ASSERT_FALSE(owner->views.empty());
    EXPECT_EQ(owner->views.back(), ScriptedAdapter::made()[1]->lastView());
    // Exit codes 4, 3 and 0 name no adapter, time-out and fill; n1's line has no adapter class
    // because none could be made.
    EXPECT_THAT(attemptLines(),
                ElementsAre("ad: mediation unit-m network \"n1\": exit code 4 no adapter",
                            "ad: mediation unit-m network \"n2\" (ZADMScriptedSilentAdapter): exit "
                            "code 3 timed out",
                            "ad: mediation unit-m network \"n3\" (ZADMScriptedFillAdapter): exit "
                            "code 0 filled"));

    // The fill ping carries the three fill statuses; the shown ad's impression (counted on
    // arrival) the three exit codes; no no-fill ping goes.
    const auto sent = pings();
    // Sorted, the fill ping comes before the impression ping.
    ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
    // Statuses read a1.3, a2.2 and a3.0 for the absent, timed-out and winning networks; the number
    // after each is not pinned.
    EXPECT_TRUE(std::regex_match(
        sent[0], std::regex(R"(/fill\?st=a1\.3\.\d+_a2\.2\.\d+_a3\.0\.\d+&net=n3)")))
        << sent[0];
    EXPECT_THAT(sent[1], HasSubstr("/imp?ad_loc=unit-m&qdata=q7&ad_network_id=n3&"));
    EXPECT_THAT(sent[1], HasSubstr("&nr=0&adt="));
    // "%2C" is a URL-encoded comma, so aec is the exit code list "4,3,0" in attempt order.
    EXPECT_THAT(sent[1], HasSubstr("&aec=4%2C3%2C0"));
    // The timed-out attempt's time is exactly its 2000 ms time-out; the other two times vary.
    EXPECT_TRUE(std::regex_search(sent[1], std::regex(R"(adt=\d+%2C2000%2C\d+&)"))) << sent[1];
}

TEST_F(WaterfallTest, EveryNetworkFailingOrNoneAtAllIsNoFillWithItsPing) {
    // Each case has the network list, the expected aec value of the no-fill ping and the attempt
    // lines expected.
    struct Case {
        std::string networks;
        std::string aec;
        std::vector<std::string> lines;
    };
    // With no networks at all the aec placeholder is left as it is and no attempt line is written.
    const Case cases[] = {
        {"[]", "@gw_aec@", {}},
        {R"([{"id": "n1", "adapters": ["ZADMScriptedNoFillAdapter"]},
             {"id": "n2", "adapters": ["ZADMScriptedErrorAdapter"]}])",
         "1%2C2",
         {"ad: mediation unit-m network \"n1\" (ZADMScriptedNoFillAdapter): exit code 1 no fill",
          "ad: mediation unit-m network \"n2\" (ZADMScriptedErrorAdapter): exit code 2 error"}},
        // An ID that reads as the rest of a line stays inside its quotes.
        {R"([{"id": "n1 (ZADMScriptedFillAdapter): exit code 0 filled",
              "adapters": ["ZADMScriptedNoFillAdapter"]}])",
         "1",
         {"ad: mediation unit-m network \"n1 (ZADMScriptedFillAdapter): exit code 0 filled\" "
          "(ZADMScriptedNoFillAdapter): exit code 1 no fill"}},
        // Nor can it close them early with a quote of its own.
        {R"([{"id": "n1\" (ZADMScriptedFillAdapter): exit code 0 filled \\",
              "adapters": ["ZADMScriptedNoFillAdapter"]}])",
         "1",
         {R"(ad: mediation unit-m network "n1\" (ZADMScriptedFillAdapter): exit code 0 filled \\" )"
          "(ZADMScriptedNoFillAdapter): exit code 1 no fill"}},
    };
    // The fixture's one slot serves all cases; heard and the event log are cleared per case, and
    // pings() empties the ping log.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.networks);
        owner->heard.clear();
        EventLog::clear();
        // These configurations carry no qdata, hence the empty "qdata=" in the no-fill ping.
        mediate(R"({"ad_networks": )" + c.networks + "}");
        EXPECT_THAT(owner->heard,
                    ElementsAre("failed 9 Request Error: No ad to show from all configured "
                                "ad networks."));
        EXPECT_EQ(slot->state(), ZADSlot::Failed);
        EXPECT_EQ(attemptLines(), c.lines);
        const auto sent = pings();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_THAT(sent[0], HasSubstr("/nofill?ad_loc=unit-m&qdata=&js="));
        EXPECT_THAT(sent[0], HasSubstr("&aec=" + c.aec + "&adt="));
    }
}

// The waterfall is the main thread's: an entry called from another thread stops a debug
// build there, naming it.
TEST_F(WaterfallTest, ItsEntriesStopADebugBuildWhenCalledFromAnotherThread) {
    if (!DCHECK_IS_ON()) {
        GTEST_SKIP() << "the thread checks run in the debug builds";
    }
    // The threadsafe style runs each death statement in a fresh run of the test binary, which
    // suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The manager exists before any load, and is taken on the main thread so only the case's call
    // runs on the other one.
    const auto waterfall = manager();
    ASSERT_TRUE(waterfall);
    const struct {
        const char* entry;
        std::function<void()> call;
    } cases[] = {
        {"changeAdTypeTo",
         [&] { waterfall->changeAdTypeTo(ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner)); }},
        {"presentInterstitialFromRootViewController",
         [&] { waterfall->presentInterstitialFromRootViewController(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The thread is joined inside the death statement; the expected message names the entry
        // that was called.
        EXPECT_DEATH(std::thread(c.call).join(),
                     std::string(c.entry) + ": called off the main thread");
    }
}

TEST_F(WaterfallTest, ALateAnswerOfAnAbandonedNetworkIsIgnored) {
    // Two silent networks with a 1 s time-out: after it, n1 is abandoned and n2 is being asked.
    mediate(R"({"settings": {"ad_network_timeout_millis": 1000}, "ad_networks": [
        {"id": "n1", "adapters": ["ZADMScriptedSilentAdapter"]},
        {"id": "n2", "adapters": ["ZADMScriptedSilentAdapter"]}]})");
    environment.fastForwardBy(1.0);
    ASSERT_EQ(ScriptedAdapter::made().size(), 2u);
    auto abandoned = ScriptedAdapter::made()[0];
    // The abandoned network answers with a view and then a failure; neither reaches the owner nor
    // asks a third network.
    abandoned->deliverView();
    abandoned->fail(ZADRequestError::errorWithCode(ZADRequestError::NoFill));
    environment.runUntilIdle();
    EXPECT_THAT(owner->heard, IsEmpty());
    // The late answers leave n2's attempt as the one in progress.
    EXPECT_EQ(manager()->requestingConnector(), ScriptedAdapter::made()[1]->connector());
    EXPECT_EQ(ScriptedAdapter::made().size(), 2u) << "no further network was asked";

    ScriptedAdapter::made()[1]->deliverView();
    environment.runUntilIdle();
    EXPECT_THAT(owner->heard, ElementsAre("finished"));
    EXPECT_EQ(manager()->receivedConnector(), ScriptedAdapter::made()[1]->connector());
    // The time-out of the answered attempt was stopped with it.
    environment.fastForwardBy(10.0);
    EXPECT_THAT(owner->heard, ElementsAre("finished"));
}

TEST_F(WaterfallTest, ALateAnswerOfACancelledLoadLeavesTheNextLoadsTimeOutRunning) {
    const std::string silent = R"({"settings": {"ad_network_timeout_millis": 1000}, "ad_networks": [
        {"id": "n1", "adapters": ["ZADMScriptedSilentAdapter"]}]})";
    // The first load's network stays silent, so its connector is still requesting when the load is
    // cancelled.
    mediate(silent);
    // The network's own code may keep its connector alive past the load.
    auto cancelled = manager()->requestingConnector();
    ASSERT_TRUE(cancelled);
    slot->cancelLoad();
    mediate(silent);
    ASSERT_EQ(ScriptedAdapter::made().size(), 2u);
    EXPECT_TRUE(ScriptedAdapter::made()[0]->stopped());
    // The cancelled connector no longer points at a manager, so its late answers below have none
    // to reach.
    EXPECT_EQ(cancelled->adManager(), nullptr);

    // Both kinds of late answer are tried on the same second load, one after the other.
    for (const bool deliver : {true, false}) {
        SCOPED_TRACE(deliver ? "late view" : "late failure");
        if (deliver) {
            ScriptedAdapter::made()[0]->deliverView();
        } else {
            ScriptedAdapter::made()[0]->fail(
                ZADRequestError::errorWithCode(ZADRequestError::NoFill));
        }
        environment.runUntilIdle();
        EXPECT_THAT(owner->heard, IsEmpty());
        // The second load is still waiting on its own network after each late answer.
        EXPECT_TRUE(manager()->requestInProgress());
    }
    // The new load's silent network is still cut off, and the load ends.
    environment.fastForwardBy(1.0);
    EXPECT_TRUE(ScriptedAdapter::made()[1]->stopped());
    EXPECT_THAT(owner->heard, ElementsAre(HasSubstr("failed 9 ")));
}

TEST_F(WaterfallTest, EveryNetworkHasItsWholeTimeOutHoweverManyComeBeforeIt) {
    // silentNetworks counts the silent networks placed before the one that fills; every case has
    // at least one, so silentNetworks - 1 cannot wrap.
    struct Case {
        int timeoutMillis;
        size_t silentNetworks;
    };
    // Two networks of half the longest time-out fill the load's ceiling together: the second
    // still has its whole time-out.
    const Case cases[] = {{12000, 3}, {300000, 1}, {1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeoutMillis);
        // Ends the previous case's load, if any, before its adapters and lines are cleared.
        slot->cancelLoad();
        ScriptedAdapter::made().clear();
        owner->heard.clear();
        EventLog::clear();
        std::string networks;
        for (size_t i = 0; i < c.silentNetworks; ++i) {
            networks += R"({"id": "s)" + std::to_string(i) +
                        R"(", "adapters": ["ZADMScriptedSilentAdapter"]}, )";
        }
        mediate(R"({"settings": {"ad_network_timeout_millis": )" + std::to_string(c.timeoutMillis) +
                R"(}, "ad_networks": [)" + networks +
                R"({"id": "last", "adapters": ["ZADMScriptedFillAdapter"]}]})");
        const double timeout = c.timeoutMillis / 1000.0;
        // Up to just the last silent network's time-out, e.g. 12 s × 2 = 24 s with three networks:
        // the third is being asked and nothing is heard yet.
        environment.fastForwardBy(timeout * static_cast<double>(c.silentNetworks - 1));
        EXPECT_EQ(ScriptedAdapter::made().size(), c.silentNetworks);
        EXPECT_THAT(owner->heard, IsEmpty());

        // One more time-out ends the last silent network, and the filling one is asked and answers
        // at once.
        environment.fastForwardBy(timeout);
        ASSERT_EQ(ScriptedAdapter::made().size(), c.silentNetworks + 1);
        EXPECT_THAT(owner->heard, ElementsAre("finished")) << "the last network is asked and fills";
        const auto lines = attemptLines();
        ASSERT_EQ(lines.size(), c.silentNetworks + 1);
        EXPECT_THAT(lines.back(),
                    HasSubstr("network \"last\" (ZADMScriptedFillAdapter): exit code 0"));
        EXPECT_THAT(lines.front(), HasSubstr("exit code 3 timed out"));
    }
}

// However long the list and its time-outs, the load ends by the ceiling (plus the margin),
// as timed out, at the first network whose whole time-out would not end by then; the
// networks that did not fit are skipped with one line.
TEST_F(WaterfallTest, AListLongerThanTheCeilingEndsTheLoadThere) {
    // asked is how many networks are asked before the load ends at the ceiling.
    struct Case {
        int timeoutMillis;
        size_t networks;
        size_t asked;
    };
    // With 60 s time-outs ten networks fit the ceiling the log names as 600 s, leaving 10 of 20
    // untried; one 600 s time-out fills it alone, leaving 999 of 1000.
    const Case cases[] = {{60000, 20, 10}, {600000, 1000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeoutMillis);
        slot->cancelLoad();
        ScriptedAdapter::made().clear();
        owner->heard.clear();
        std::string networks;
        for (size_t i = 0; i < c.networks; ++i) {
            networks += std::string(i ? ", " : "") + R"({"id": "s)" + std::to_string(i) +
                        R"(", "adapters": ["ZADMScriptedSilentAdapter"]})";
        }
        // The log is captured before the load so the manager's line about the skipped networks is
        // seen.
        CapturedLog log;
        mediate(R"({"settings": {"ad_network_timeout_millis": )" + std::to_string(c.timeoutMillis) +
                R"(}, "ad_networks": [)" + networks + "]}");
        // The last network asked has its whole time-out, up to the ceiling; the next is
        // not started.
        environment.fastForwardBy(ZADMAdManager::kMaximumWaterfallTime - 1);
        EXPECT_THAT(owner->heard, IsEmpty());
        EXPECT_EQ(ScriptedAdapter::made().size(), c.asked);

        environment.fastForwardBy(1.0);
        ASSERT_EQ(owner->heard.size(), 1u);
        // The load fails with code 5, not with the code 9 an exhausted list gives.
        EXPECT_THAT(owner->heard[0], ::testing::StartsWith("failed 5 "));
        EXPECT_EQ(ScriptedAdapter::made().size(), c.asked);
        EXPECT_FALSE(manager()->requestInProgress());
        std::vector<std::string> managerLines;
        std::copy_if(log.lines().begin(), log.lines().end(), std::back_inserter(managerLines),
                     [](const std::string& line) { return line.starts_with("ZADMAdManager:"); });
        // Exactly one manager line is expected, with the number not tried, e.g. 20 - 10 = 10.
        EXPECT_THAT(managerLines, ElementsAre(HasSubstr("ceiling of 600 s; " +
                                                        std::to_string(c.networks - c.asked) +
                                                        " networks not tried")));
    }
}

TEST_F(WaterfallTest, ANativeAdWhoseAssetsNeverLoadEndsTheWaterfallAtItsDeadline) {
    // The network answers at once, its attempt's time-out stops, and the format loads the
    // ad's assets without end: the waterfall's own deadline ends the load.
    owner->connectorClass = "ZADMAdNetworkConnectorNativeAd";
    owner->processesMediatedAds = true;
    // Each native network answers at once with a plain object, and the owner keeps the processing
    // open.
    ScriptedNativeAdapter::script() = [] { return std::make_shared<NSObject>(); };
    mediate(R"({"settings": {"ad_network_timeout_millis": 2000}, "ad_networks": [
        {"id": "n1", "adapters": ["ZADMScriptedNativeAdapter"]},
        {"id": "n2", "adapters": ["ZADMScriptedNativeAdapter"]}]})");
    // Only n1's ad is being processed; n2 has not been asked.
    ASSERT_EQ(owner->completions.size(), 1u);
    // The deadline the test expects is both networks' time-outs, 2 × 2.0 s, plus kWaterfallMargin,
    // though only the first network was asked.
    const double deadline = 2 * 2.0 + ZADMAdManager::kWaterfallMargin;
    environment.fastForwardBy(deadline - 1);
    EXPECT_THAT(owner->heard, IsEmpty());
    EXPECT_THAT(pings(), IsEmpty());

    // At the deadline the load fails with code 5, n1 is written as timed out and n2 is never made.
    environment.fastForwardBy(1.0);
    ASSERT_EQ(owner->heard.size(), 1u);
    EXPECT_THAT(owner->heard[0], ::testing::StartsWith("failed 5 "));
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    EXPECT_EQ(ScriptedNativeAdapter::made().size(), 1u) << "the networks not yet tried are skipped";
    EXPECT_FALSE(manager()->requestInProgress());
    EXPECT_FALSE(manager()->requestingConnector());
    EXPECT_THAT(attemptLines(),
                ElementsAre("ad: mediation unit-m network \"n1\" (ZADMScriptedNativeAdapter): exit "
                            "code 3 timed out"));
    const auto sent = pings();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0], HasSubstr("/nofill?ad_loc=unit-m&"));
    // The no-fill ping's aec holds the single attempt's exit code 3.
    EXPECT_THAT(sent[0], HasSubstr("&aec=3&"));

    // The assets arriving late change nothing.
    EXPECT_FALSE(owner->completions[0](nullptr));
    // Ten minutes pass with no further event, network or ping.
    environment.fastForwardBy(600.0);
    EXPECT_EQ(owner->heard.size(), 1u);
    EXPECT_EQ(ScriptedNativeAdapter::made().size(), 1u);
    EXPECT_THAT(pings(), IsEmpty());
}

// Every line the load wrote, to the log and as events, is one line of its own, of
// bounded length, with no control characters.
void expectNoForgedOrOverlongLines(const std::vector<std::string>& lines, size_t maximum) {
    // Lines are checked as they are, so a line that a newline split would show as two entries
    // here.
    for (const auto& line : lines) {
        // Only the first 120 characters are traced, so a long failing line does not flood the
        // output.
        SCOPED_TRACE(line.substr(0, 120));
        EXPECT_LE(line.size(), maximum);
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
            // Bytes below 0x20 and DEL are refused; the cast keeps bytes of 0x80 and up, as in
            // UTF-8, from reading as negative and so as control characters.
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        }));
    }
}

TEST_F(WaterfallTest, ServerTextsReachTheLinesCutAndOnOneLine) {
    CapturedLog log;
    // The same 100000-character name serves as n1's adapter class and in n2's custom event class
    // name.
    const std::string hugeName(100000, 'A');
    // n1's ID holds newlines, an escape sequence and a NUL through JSON escapes; n2's class name
    // holds a carriage return and line feed.
    mediate(R"({"ad_networks": [
        {"id": "n1\nad: impression forged\nscreen: Forged\u001b[2J\u0000x",
         "adapters": [")" +
            hugeName + R"("]},
        {"id": "n2", "adapters": ["ZADMAdapterCustomEvents"],
         "data": {"class_name": "Ev\r\nscreen: Forged)" +
            hugeName + R"("}}]})");
    environment.runUntilIdle();
    const auto events = EventLog::entries();
    // Events are held to 400 characters, the log's lines to 600.
    expectNoForgedOrOverlongLines(events, 400);
    expectNoForgedOrOverlongLines(log.lines(), 600);
    const auto attempts = attemptLines();
    ASSERT_EQ(attempts.size(), 2u);
    // As the expected text shows, each control character becomes a space: the newlines, the escape
    // before "[2J" and the NUL before "x".
    EXPECT_THAT(attempts[0],
                ::testing::StartsWith("ad: mediation unit-m network \"n1 ad: impression "
                                      "forged screen: Forged [2J x\": exit code 4"));
    // No event begins with the injected text, so the ID did not split into lines of its own.
    for (const auto& line : events) {
        EXPECT_FALSE(line.starts_with("screen: Forged") ||
                     line.starts_with("ad: impression forged"))
            << line;
    }
    // The adapter name still appears in the log, cut to fit the line limit.
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find("Cannot find an ad network adapter with the name(s): AAAA") !=
               std::string::npos;
    })) << ::testing::PrintToString(log.lines());
}

TEST_F(WaterfallTest, ALongListOfFailingNetworksWritesBoundedLinesPerLoad) {
    CapturedLog log;
    std::string networks;
    // One hundred networks, each naming a different adapter class that does not exist, so each
    // fails with no adapter.
    for (size_t i = 0; i < 100; ++i) {
        networks += std::string(i ? ", " : "") + R"({"id": "n)" + std::to_string(i) +
                    R"(", "adapters": ["ZADMAbsentAdapter)" + std::to_string(i) + R"("]})";
    }
    mediate(R"({"ad_networks": [)" + networks + "]}");
    environment.runUntilIdle();
    EXPECT_THAT(owner->heard, ElementsAre(HasSubstr("failed 9 ")));
    // The attempts' lines, and the log's: the first few, then one saying how many more.
    EXPECT_EQ(attemptLines().size(), ZADMAdManager::kMaximumAttemptLinesPerPeriod);
    const auto logged = [&log](const char* text) {
        return std::count_if(
            log.lines().begin(), log.lines().end(),
            [text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(logged("Cannot find an ad network adapter"), ZADMConfig::kMaximumLoggedEntryMessages);
    // 100 entries less the logged ones leave 96, so together with the expectation above this sets
    // kMaximumLoggedEntryMessages at 4.
    EXPECT_EQ(logged("96 more entries without a usable adapter not logged"), 1);
    EXPECT_EQ(logged("ZADMAdManager: mediation attempt lines"), 1) << "the first refusal";
    // Every attempt still counts in the no-fill ping.
    const auto sent = pings();
    ASSERT_EQ(sent.size(), 1u);
    // Attempts past the line cap still add their exit code 4 to the no-fill ping's aec.
    EXPECT_THAT(sent[0], HasSubstr("&aec=4%2C4%2C"));
}

// The same, with latency reports drawn on, before the slot's manager takes its recorder.
class ReportingWaterfallTest : public WaterfallTest {
protected:
    void SetUp() override {
        // Reporting is turned on before the base SetUp builds the slot, whose manager then takes
        // the "load_med" recorder.
        ZADCSI::sharedInstance()->configuration()->setReportingEnabled(true);
        WaterfallTest::SetUp();
    }
};

// The "load_med" latency report: its recorder outlives loads, and each load's winner goes
// alone, with that load's earlier failures, each once and in order.
TEST_F(ReportingWaterfallTest, TheLatencyReportNamesTheWinnerAloneWithItsLoadsFailuresOnce) {
    const auto parameter = [](const char* key) {
        const auto parameters =
            ZADCSI::sharedInstance()->timeRecorderForAction("load_med")->customizedParameters();
        const auto found = parameters.find(key);
        // "(none)" stands for a parameter the recorder does not have, so an expectation can match
        // its absence.
        return found == parameters.end() ? std::string("(none)") : found->second;
    };
    const auto expectReport = [&](const std::string& succeed, const std::string& fail) {
        // regex_match needs the whole value to match, so an extra name or a repeated failure makes
        // it fail.
        EXPECT_TRUE(std::regex_match(parameter("mediation_network_succeed"), std::regex(succeed)))
            << parameter("mediation_network_succeed");
        EXPECT_TRUE(std::regex_match(parameter("mediation_networks_fail"), std::regex(fail)))
            << parameter("mediation_networks_fail");
    };

    // Every network fails: nothing to report yet, but these failures are this load's only.
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedNoFillAdapter"]},
                                {"id": "n2", "adapters": ["ZADMScriptedErrorAdapter"]}]})");
    ASSERT_THAT(owner->heard, ElementsAre(HasSubstr("failed 9 ")));

    // A network times out and then fails late, another fails, the third wins.
    mediate(R"({"settings": {"ad_network_timeout_millis": 1000}, "ad_networks": [
        {"id": "n1", "adapters": ["ZADMScriptedSilentAdapter"]},
        {"id": "n2", "adapters": ["ZADMScriptedNoFillAdapter"]},
        {"id": "n3", "adapters": ["ZADMScriptedFillAdapter"]}]})");
    environment.fastForwardBy(1.0);
    // Five adapters: two from the failed load, then this load's silent n1, no-fill n2 and filling
    // n3; made()[2] is the silent one failing late.
    ASSERT_EQ(ScriptedAdapter::made().size(), 5u);
    ScriptedAdapter::made()[2]->fail(ZADRequestError::errorWithCode(ZADRequestError::NoFill));
    environment.runUntilIdle();
    ASSERT_EQ(owner->heard.back(), "finished");
    // The late failure does not add the silent network a second time: each failed network is
    // listed once, in order.
    expectReport(R"(ZADMScriptedFillAdapter\.\d+)",
                 R"(ZADMScriptedSilentAdapter\.\d+\.ZADMScriptedNoFillAdapter\.\d+)");

    // A load won at once has no failures to report.
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]}]})");
    expectReport(R"(ZADMScriptedFillAdapter\.\d+)", R"(\(none\))");

    // A native ad the format refused is a failure, not a winner.
    owner->connectorClass = "ZADMAdNetworkConnectorNativeAd";
    owner->processesMediatedAds = true;
    ScriptedNativeAdapter::script() = [] { return std::make_shared<NSObject>(); };
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedNativeAdapter"]},
                                {"id": "n2", "adapters": ["ZADMScriptedNativeAdapter"]}]})");
    ASSERT_EQ(owner->completions.size(), 1u);
    // Refusing n1's ad makes it a failure, so the next network is asked and a second completion
    // arrives.
    owner->completions[0](ZADRequestError::errorWithCode(ZADRequestError::InternalError));
    environment.runUntilIdle();
    ASSERT_EQ(owner->completions.size(), 2u);
    EXPECT_TRUE(owner->completions[1](nullptr));
    environment.runUntilIdle();
    // The refused native network is in the fail list and the accepted one is the winner.
    expectReport(R"(ZADMScriptedNativeAdapter\.\d+)", R"(ZADMScriptedNativeAdapter\.\d+)");
}

// A banner network that refreshes on its own and then fails ends the load with code 3 and
// its message: no further network is asked, and the failure is no attempt of a waterfall.
TEST_F(WaterfallTest, AWinningBannerNetworksOwnFailedRefreshEndsTheLoadWithCodeThree) {
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]},
                                {"id": "n2", "adapters": ["ZADMScriptedFillAdapter"]}]})");
    // n1 fills at once, so n2 is never asked.
    ASSERT_THAT(owner->heard, ElementsAre("finished"));
    auto winner = ScriptedAdapter::made()[0];
    // The winner's own refresh delivers a new view and adds the second "finished".
    winner->deliverView();
    environment.runUntilIdle();
    // Pings so far are dropped, so the last check sees only what the refresh failure sends.
    pings();
    const auto lines = attemptLines();
    // The network's own error comes to the owner as code 3 with the network's description, not its
    // domain code 77.
    winner->fail(NSError::errorWithDomainCodeUserInfo(
        "net.example", 77, {{NSLocalizedDescriptionKey, PlistValue("Refresh went wrong.")}}));
    environment.runUntilIdle();
    EXPECT_THAT(owner->heard, ElementsAre("finished", "finished", "failed 3 Refresh went wrong."));
    EXPECT_EQ(ScriptedAdapter::made().size(), 1u) << "no next network";
    EXPECT_EQ(attemptLines(), lines);
    EXPECT_FALSE(manager()->requestInProgress());
    EXPECT_THAT(pings(), IsEmpty()) << "no no-fill ping";
    // The network may still refresh itself again.
    winner->deliverView();
    environment.runUntilIdle();
    EXPECT_EQ(owner->heard.back(), "finished");
    EXPECT_EQ(owner->views.back(), winner->lastView());
}

TEST_F(WaterfallTest, ASecondConfigurationWhileOneRunsIsOnlyStored) {
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedSilentAdapter"]},
                                {"id": "n2", "adapters": ["ZADMScriptedFillAdapter"]}]})");
    auto requesting = manager()->requestingConnector();
    ASSERT_TRUE(requesting);
    std::shared_ptr<NSError> error;
    // A second configuration, built by hand, has a single no-fill network "x".
    const PlistValue::Dictionary other{
        {"ad_networks", PlistValue(PlistValue::Array{PlistValue(PlistValue::Dictionary{
                            {"id", PlistValue("x")},
                            {"adapters", PlistValue(PlistValue::Array{
                                             PlistValue(ScriptedAdapter::kNoFill)})}})})}};
    auto second = ZADMConfig::initWithAppKeyConfigDictError("unit-m", &other, &error);
    ASSERT_TRUE(second);
    auto type = ZADAdType::bannerAdTypeForSize(kZADAdSizeMediumRectangle);
    // Given while n1's silent attempt runs, with a different ad size.
    manager()->mediateForAdTypeConfig(type, second);
    environment.runUntilIdle();
    // The configuration and type are replaced, while the attempt in progress and the adapters made
    // stay as they were.
    EXPECT_EQ(manager()->config(), second);
    EXPECT_EQ(manager()->adType(), type);
    EXPECT_EQ(manager()->requestingConnector(), requesting);
    EXPECT_EQ(ScriptedAdapter::made().size(), 1u);

    // The running waterfall goes on with its own queue.
    environment.fastForwardBy(10.0);
    ASSERT_EQ(ScriptedAdapter::made().size(), 2u);
    EXPECT_THAT(ScriptedAdapter::made()[1]->asked(),
                ElementsAre("banner kZADAdSizeMediumRectangle"));
    EXPECT_THAT(owner->heard, ElementsAre("finished"));
}

TEST_F(WaterfallTest, AClickIsPingedOncePerAdAndANewViewRearmsIt) {
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]}]})");
    ASSERT_EQ(ScriptedAdapter::made().size(), 1u);
    pings();
    auto adapter = ScriptedAdapter::made()[0];
    auto connector = adapter->connector();
    // Three click-like callbacks for one shown ad give a single click ping.
    connector->adapterDidGetAdClick(*adapter);
    connector->adapterClickDidOccurInBanner(*adapter, adapter->lastView());
    connector->adapterWillLeaveApplication(*adapter);
    auto sent = pings();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0], HasSubstr("/clk?ad_loc=unit-m&qdata=&ad_network_id=n1&"));
    // nr=0 marks the click as before any refresh.
    EXPECT_THAT(sent[0], HasSubstr("&nr=0"));
    EXPECT_FALSE(slot->hasAutoRefreshed());

    // The network refreshes on its own: a new view, a new impression, and its click again,
    // now marked as after a refresh, and the slot has auto-refreshed.
    adapter->deliverView();
    EXPECT_TRUE(slot->hasAutoRefreshed());
    connector->adapterDidGetAdClick(*adapter);
    sent = pings();
    // Sorted, the click ping comes before the new view's impression ping.
    ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
    EXPECT_THAT(sent[0], HasSubstr("/clk?"));
    EXPECT_THAT(sent[0], HasSubstr("&nr=1"));
    EXPECT_THAT(sent[1], HasSubstr("/imp?"));
    EXPECT_EQ(owner->views.back(), adapter->lastView());
}

TEST_F(WaterfallTest, TheSlotChecksTheConfigurationAgainstWhatItAskedFor) {
    struct Case {
        std::string adType;
        std::string heard;
    };
    // A banner slot refuses an interstitial configuration with code 10; an unknown type and "mrec"
    // both fill.
    const Case cases[] = {
        {R"("interstitial")",
         "failed 10 Unable to request kZADAdSizeBanner when mediation configuration "
         "was for an interstitial."},
        // An unknown type takes the slot's own.
        {R"("square")", "finished"},
        {R"("mrec")", "finished"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adType);
        owner->heard.clear();
        mediate(R"({"ad_type": )" + c.adType +
                R"(, "settings": {"refresh": 45},
                    "ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]}]})");
        EXPECT_THAT(owner->heard, ElementsAre(c.heard));
        // The configuration's refresh of 45 becomes the reload interval even when the type check
        // fails the load.
        EXPECT_EQ(slot->reloadInterval(), 45);
    }
}

TEST_F(WaterfallTest, BadConfigurationsAndUnusableConnectorsFailTheLoad) {
    struct Case {
        std::string name;
        std::string connectorClass;
        std::string json;
        std::string heard;
        size_t pings;
    };
    // The two unreadable configurations fail with code 7 and send no ping; the other cases fail
    // with code 8 or 9 and send one.
    const Case cases[] = {
        {"not JSON", "ZADMAdNetworkConnectorBanner", "<html>",
         "failed 7 Request Error: The mediation response was invalid.", 0},
        {"networks of the wrong kind", "ZADMAdNetworkConnectorBanner", R"({"ad_networks": 3})",
         "failed 7 Request Error: The mediation response was invalid.", 0},
        {"a connector class that is none", "NSObject",
         R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]}]})",
         "failed 8 Request Error: Cannot find an ad network adapter for mediation.", 1},
        {"the base connector asks for nothing", "ZADMAdNetworkConnector",
         R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]}]})",
         "failed 9 Request Error: No ad to show from all configured ad networks.", 1},
        // A reward-only class is an adapter class, but makes no banner adapter: the attempt
        // fails instead of asking a network that is not there.
        {"a reward-only adapter", "ZADMAdNetworkConnectorBanner",
         R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedRewardOnlyAdapter"]}]})",
         "failed 9 Request Error: No ad to show from all configured ad networks.", 1},
        {"a banner connector for an interstitial configuration",
         "ZADMAdNetworkConnectorInterstitial",
         R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]}]})",
         "failed 9 Request Error: No ad to show from all configured ad networks.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->heard.clear();
        // The connector kind the owner names is what each case varies, besides the JSON.
        owner->connectorClass = c.connectorClass;
        mediate(c.json);
        EXPECT_THAT(owner->heard, ElementsAre(c.heard));
        EXPECT_EQ(pings().size(), c.pings);
    }
}

TEST_F(WaterfallTest, AnInterstitialSlotRefusesANewTypeAndAWinnerMayResize) {
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]}]})");
    // After a banner fill the slot takes another banner size but refuses an interstitial.
    EXPECT_TRUE(slot->changeAdTypeTo(ZADAdType::bannerAdTypeForSize(kZADAdSizeLeaderboard)));
    EXPECT_FALSE(slot->changeAdTypeTo(ZADAdType::interstitialAdType()));

    owner->heard.clear();
    // The slot is then made an interstitial one, with an interstitial connector for the next load.
    slot->setAdTypeAndReloadRequest(ZADAdType::interstitialAdType(), false);
    owner->connectorClass = "ZADMAdNetworkConnectorInterstitial";
    mediate(R"({"ad_type": "interstitial",
                "ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]}]})");
    EXPECT_THAT(owner->heard, ElementsAre("finished"));
    // Once an interstitial has filled, a banner type is refused.
    EXPECT_FALSE(slot->changeAdTypeTo(ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner)));
    // Presenting passes straight to the winning network, even with a null root view controller.
    slot->presentMediatedInterstitialFromRootViewController(nullptr);
    EXPECT_EQ(ScriptedAdapter::made().back()->presentations(), 1);
}

TEST_F(WaterfallTest, TheNetworkReadsTheLoadsLocationOnlyWhenItsEntrySharesIt) {
    struct Case {
        const char* what;
        // share is the network data's "gwhirl_share_location" value; "1" shares the request's
        // location and "0" keeps it from the network.
        const char* share;
        std::shared_ptr<ZADLocation> location;
        bool hasLocation; // precise and shared
        bool seen;        // the location object reaches the network
    };
    const Case cases[] = {
        {"shared and precise", "1", ZADLocation::initWithLatitudeLongitudeAccuracy(52.5, 13.4, 10),
         true, true},
        {"shared, a description only", "1", ZADLocation::initWithLocationDescription("Berlin"),
         false, true},
        {"shared, none known", "1", nullptr, false, false},
        {"not shared", "0", ZADLocation::initWithLatitudeLongitudeAccuracy(52.5, 13.4, 10), false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the previous case's silent load before the next is started.
        slot->cancelLoad();
        auto request = ZADRequest::request();
        request->setLocation(c.location);
        mediate(
            std::string(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedSilentAdapter"],
                                                  "data": {"gwhirl_share_location": ")") +
                c.share + R"("}}]})",
            request);
        // The last adapter made is this case's silent network, still waiting, with its connector.
        auto connector = ScriptedAdapter::made().back()->connector();
        ASSERT_TRUE(connector);
        EXPECT_EQ(connector->userHasLocation(), c.hasLocation);
        const auto seen = connector->userLocation();
        ASSERT_EQ(seen != nullptr, c.seen);
        if (seen) {
            // The network's location equals the request's, and its description agrees with the
            // connector's own.
            EXPECT_TRUE(seen->isEqual(*c.location));
            EXPECT_EQ(seen->locationDescription(), connector->userLocationDescription());
            // Changing the network's copy leaves the request's location as it was.
            seen->setTimestamp(1);
            EXPECT_NE(request->location()->timestamp(), 1) << "the network has a copy";
        }
    }
}

// Native networks through a format that takes their ads: the owner answers each
// processing itself.
TEST_F(WaterfallTest, AFormatThatTakesNoNetworkAdsAsksTheNextNativeNetwork) {
    owner->connectorClass = "ZADMAdNetworkConnectorNativeAd";
    // processesMediatedAds stays false here, so each network's ad is declined by the owner.
    ScriptedNativeAdapter::script() = [] { return std::make_shared<NSObject>(); };
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedNativeAdapter"]},
                                {"id": "n2", "adapters": ["ZADMScriptedNativeAdapter"]}]})");
    ASSERT_EQ(ScriptedNativeAdapter::made().size(), 2u);
    // The second network is asked too, with the native type's "native /" form.
    EXPECT_THAT(ScriptedNativeAdapter::made()[1]->asked(), ElementsAre("native /"));
    EXPECT_THAT(owner->heard, ElementsAre(HasSubstr("failed 9 ")));
    // No network was taken, so no connector is kept as received.
    EXPECT_FALSE(manager()->receivedConnector());
}

TEST_F(WaterfallTest, ARefusedNativeAdIsFillStatusSixInTheWinnersFillPing) {
    owner->connectorClass = "ZADMAdNetworkConnectorNativeAd";
    owner->processesMediatedAds = true;
    ScriptedNativeAdapter::script() = [] { return std::make_shared<NSObject>(); };
    const std::string fill = server.url("/fill?st=@gw_adnetstatus@&net=@gw_adnetid@");
    mediate(R"({"ad_networks": [
        {"id": "n1", "allocation_id": "a1", "adapters": ["ZADMScriptedNativeAdapter"], "fill_urls": [")" +
            fill + R"("]},
        {"id": "n2", "allocation_id": "a2", "adapters": ["ZADMScriptedNativeAdapter"], "fill_urls": [")" +
            fill + R"("]}]})");
    ASSERT_EQ(owner->completions.size(), 1u);
    // Refusing the first ad returns false from its completion.
    EXPECT_FALSE(
        owner->completions[0](ZADRequestError::errorWithCode(ZADRequestError::InternalError)));
    environment.runUntilIdle();
    ASSERT_EQ(owner->completions.size(), 2u) << "the refusal asks the next network";
    // Accepting the second network's ad returns true.
    EXPECT_TRUE(owner->completions[1](nullptr)) << "the load takes the ad";
    environment.runUntilIdle();
    EXPECT_THAT(owner->heard, ElementsAre("finished"));
    EXPECT_EQ(manager()->receivedConnector(), ScriptedNativeAdapter::made()[1]->connector());
    // The refused ad's attempt is written with exit code 2.
    EXPECT_THAT(
        attemptLines(),
        ElementsAre(
            "ad: mediation unit-m network \"n1\" (ZADMScriptedNativeAdapter): exit code 2 error",
            "ad: mediation unit-m network \"n2\" (ZADMScriptedNativeAdapter): exit code 0 filled"));
    const auto sent = pings();
    ASSERT_EQ(sent.size(), 1u) << ::testing::PrintToString(sent);
    // Only the winner's fill ping goes, listing the refused n1 with status 6 and n2 with status 0,
    // and naming n2.
    EXPECT_TRUE(std::regex_match(sent[0], std::regex(R"(/fill\?st=a1\.6\.\d+_a2\.0\.\d+&net=n2)")))
        << sent[0];
}

TEST_F(WaterfallTest, ANativeAdsProcessingThatEndsAfterItsAttemptMovedOnIsIgnored) {
    owner->connectorClass = "ZADMAdNetworkConnectorNativeAd";
    owner->processesMediatedAds = true;
    ScriptedNativeAdapter::script() = [] { return std::make_shared<NSObject>(); };
    const std::string twoNetworks = R"({"ad_networks": [
        {"id": "n1", "adapters": ["ZADMScriptedNativeAdapter"], "fill_urls": [")" +
                                    server.url("/fill") + R"("]},
        {"id": "n2", "adapters": ["ZADMScriptedNativeAdapter"]}]})";
    // moveOn is what makes the first network's attempt be over before its processing ends.
    struct Case {
        const char* what;
        std::function<void()> moveOn;
    };
    const Case cases[] = {
        {"its refusal asked the next network",
         [&] {
             // Refusing n1's ad asks n2, whose processing stays open.
             owner->completions[0](ZADRequestError::errorWithCode(ZADRequestError::InternalError));
         }},
        {"the load was cancelled", [&] { slot->cancelLoad(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh load, with no completions or events left over from the
        // last.
        slot->cancelLoad();
        owner->completions.clear();
        owner->heard.clear();
        mediate(twoNetworks);
        ASSERT_EQ(owner->completions.size(), 1u);
        // A copy of n1's completion is kept, as the list grows when n2 is asked.
        const auto first = owner->completions[0];
        c.moveOn();
        environment.runUntilIdle();
        // The attempt in progress after moving on: n2's after the refusal; after the cancel,
        // whatever the cancelled load leaves.
        const auto requesting = manager()->requestingConnector();
        // Calling n1's completion late, with an accepted ad, returns false.
        EXPECT_FALSE(first(nullptr)) << "the format must not deliver it";
        environment.runUntilIdle();
        EXPECT_THAT(owner->heard, IsEmpty());
        EXPECT_FALSE(manager()->receivedConnector());
        EXPECT_EQ(manager()->requestingConnector(), requesting);
        // n1 has a fill URL, so no ping shows its late acceptance did not count as a fill.
        EXPECT_THAT(pings(), IsEmpty()) << "no fill ping for the first network";
    }
}

TEST_F(WaterfallTest, ANativeNetworksClickAndLeavingCallbacksAreNotItsClicks) {
    owner->connectorClass = "ZADMAdNetworkConnectorNativeAd";
    owner->processesMediatedAds = true;
    ScriptedNativeAdapter::script() = [] { return std::make_shared<NSObject>(); };
    mediate(R"({"ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedNativeAdapter"]}]})");
    ASSERT_EQ(owner->completions.size(), 1u);
    // The owner accepts the network's ad, and the load finishes with it.
    owner->completions[0](nullptr);
    environment.runUntilIdle();
    ASSERT_THAT(owner->heard, ElementsAre("finished"));
    pings();

    auto adapter = ScriptedNativeAdapter::made()[0];
    auto connector = adapter->connector();
    // For a native ad the connector's click, banner click, leave and modal callbacks send no ping
    // and reach no owner method.
    connector->adapterDidGetAdClick(*adapter);
    connector->adapterClickDidOccurInBanner(*adapter, nullptr);
    connector->adapterWillLeaveApplication(*adapter);
    connector->adapterWillPresentFullScreenModal(*adapter);
    EXPECT_THAT(pings(), IsEmpty());
    EXPECT_THAT(owner->heard, ElementsAre("finished"));

    // The public ad's own click is the network's click.
    ASSERT_TRUE(owner->mediatedAds[0]);
    // The click of the ZADMediatedAd the format received sends the click ping for n1.
    owner->mediatedAds[0]->reportClick();
    EXPECT_THAT(pings(), ElementsAre(HasSubstr("/clk?ad_loc=unit-m&qdata=&ad_network_id=n1&")));
}

} // namespace
