// The rewarded video ad's own waterfall over scripted reward adapters, its pings sent to a
// loopback server: a network still setting up is asked within its turn's time, a late
// time-out changes nothing and one attempt's time-out never ends the next attempt of the
// same connector; entries of one adapter class share a connector yet each is asked with its
// own credentials; stale set-ups are let go; every way a network fails ends in the no-fill
// ping and code 9; answers the waterfall cannot use fail with their codes; the response's
// reward wins over the adapter's; the ad on screen keeps its network, callbacks and reward
// through the next load; and the winner's pings and events.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAd.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/public/ZADRewardBasedVideoAd.h"
#include "ads/formats/public/ZADRewardBasedVideoAdDelegate.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkConnector.h"
#include "ads/render/public/ZADAdReward.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/mediation/PingLog.h"
#include "tests/support/ads/mediation/ScriptedRewardAdapter.h"

#include <gmock/gmock.h>

#include <optional>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class RecordingMediatedRewardDelegate : public ZADRewardBasedVideoAdDelegate {
public:
    void rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd&) override {
        heard.push_back("received");
    }
    void rewardBasedVideoAdDidFailToLoadWithError(ZADRewardBasedVideoAd&,
                                                  const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    void rewardBasedVideoAdDidOpen(ZADRewardBasedVideoAd&) override { heard.push_back("open"); }
    void rewardBasedVideoAdDidStartPlaying(ZADRewardBasedVideoAd&) override {
        heard.push_back("start");
    }
    void rewardBasedVideoAdDidClose(ZADRewardBasedVideoAd&) override { heard.push_back("close"); }
    void rewardBasedVideoAdWillLeaveApplication(ZADRewardBasedVideoAd&) override {
        heard.push_back("leave");
    }
    void
    rewardBasedVideoAdDidRewardUserWithReward(ZADRewardBasedVideoAd&,
                                              const std::shared_ptr<ZADAdReward>& reward) override {
        std::ostringstream text;
        text << "reward " << reward->type() << " " << reward->amount();
        heard.push_back(text.str());
    }

    std::vector<std::string> heard;
};

class RewardMediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ScriptedRewardAdapter::made() is a static registry that outlives each test, so it is
        // cleared both here and in TearDown; otherwise made().size() and made()[0] would see
        // adapters from an earlier test.
        ScriptedRewardAdapter::made().clear();
        // Only requests whose path matches one of these six endpoints are logged, so pings()
        // returns just the mediation pings and nothing else the server receives.
        pingLog.record(server, R"(/(clk|imp|nofill|fill|start|done))");
        ASSERT_TRUE(server.start());
        // Built-in ping templates, such as the no-fill ping and the click ping without an entry
        // template, are resolved against this base URL, so they reach the loopback server and show
        // up in pings().
        ZADAdServer::setBaseURL(server.url(""));
        // The delegate is set here only for the fixture's first ad; startOver() sets it again on
        // each new ad.
        ad->setDelegate(delegate);
    }
    void TearDown() override { ScriptedRewardAdapter::made().clear(); }

    // A new ad, with no adapters made and nothing heard yet.
    void startOver() {
        // The adapter registry, the recorded callbacks and the ad itself are all replaced, so a
        // case in a loop starts with no connectors, no readiness and no shown network left over
        // from the case before.
        ScriptedRewardAdapter::made().clear();
        delegate->heard.clear();
        ad = ZADRewardBasedVideoAd::init();
        ad->setDelegate(delegate);
    }

    // A load whose answer is this mediation response (taken from the request's extras, so
    // no core page is asked).
    void mediate(const std::string& json) {
        auto extras = ZADExtras::init();
        // The body goes in as ad_html, and both headers are needed: the refused-answer test shows
        // that an answer without "x-rozu-mediation" set to "1", or without a JSON content type,
        // fails with code 13 before any adapter is made.
        extras->setAdditionalParameters(PlistValue::Dictionary{
            {"_ad", PlistValue::Dictionary{{"ad_html", json}, {"ad_base_url", server.url("/")}}},
            {"_adHeaders",
             PlistValue::Dictionary{{"x-rozu-mediation", PlistValue("1")},
                                    {"content-type", PlistValue("application/json")}}}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        ad->loadRequestWithAdUnitID(request, "unit-r");
        // Running until idle lets the load and every adapter set-up it starts finish, so callers
        // can check made() and heard straight after; time-outs scheduled here fire only on a later
        // fastForwardBy.
        environment.runUntilIdle();
    }
    // A rewarded-video response with these settings and entries.
    static std::string response(const std::string& networks, const std::string& settings = "") {
        // For example, response("[]", R"("rewards": [])") gives {"ad_type": "interstitial",
        // "qdata": "q1", "settings": {"ad_network_timeout_millis": 2000, "rewards": []},
        // "ad_networks": []}; each entry's turn is 2 s, and "q1" appears in the no-fill, click and
        // video-complete ping checks.
        return R"({"ad_type": "interstitial", "qdata": "q1", "settings": {)" +
               std::string(R"("ad_network_timeout_millis": 2000)") +
               (settings.empty() ? "" : ", " + settings) + R"(}, "ad_networks": )" + networks + "}";
    }

    // The pings the server saw, sorted (they travel side by side), and forgotten.
    std::vector<std::string> pings() {
        // Pings already sent but not yet handled by the server are drained first, so none slips
        // into the next call.
        environment.runUntilIdle();
        return pingLog.take();
    }
    // Gives an absolute loopback URL to embed in fill_urls and similar fields; pings() reports
    // only the path and query, as in "/fill?n=n1&a=al1".
    std::string ping(const std::string& path) const { return server.url(path); }

    // The clock is fake: fastForwardBy advances it and runs the timers that fall due, so time-outs
    // happen only when a test moves time on.
    TaskEnvironment environment;
    TestHome home;
    PingLog pingLog;
    LoopbackServer server;
    // The delegate and the ad are declared last, so they are destroyed before the server and the
    // environment they depend on.
    std::shared_ptr<RecordingMediatedRewardDelegate> delegate =
        std::make_shared<RecordingMediatedRewardDelegate>();
    std::shared_ptr<ZADRewardBasedVideoAd> ad = ZADRewardBasedVideoAd::init();
};

TEST_F(RewardMediationTest, ANetworkStillSettingUpIsAskedOnceSetUpWithinItsTurnsTime) {
    struct Case {
        const char* what;
        std::optional<double> setUpAfter; // nothing: never
        std::string winner;
        std::string settledAt; // when the load ends, seconds after it began
    };
    // With the 2 s turn, a set-up finishing at 1.5 s is asked and wins, so the load ends at 1.5 s;
    // if it never finishes, the turn runs out at 2 s and the fast entry is asked and fills.
    const Case cases[] = {
        {"set up within the time", 1.5, ScriptedRewardAdapter::kSlowSetUp, "1.5"},
        {"never set up", std::nullopt, ScriptedRewardAdapter::kFill, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        mediate(response(R"([{"id": "slow", "adapters": ["ZADMScriptedRewardSlowSetUpAdapter"]},
                             {"id": "fast", "adapters": ["ZADMScriptedRewardFillAdapter"]}])"));
        // Every adapter is set up before the first request.
        ASSERT_EQ(ScriptedRewardAdapter::made().size(), 2u);
        // Each scripted adapter class is looked up by its kind; both were made during mediate(),
        // before any network was asked.
        const auto slow = ScriptedRewardAdapter::madeOf(ScriptedRewardAdapter::kSlowSetUp);
        const auto fast = ScriptedRewardAdapter::madeOf(ScriptedRewardAdapter::kFill);
        EXPECT_EQ(slow->setUps(), 1);
        EXPECT_EQ(fast->setUps(), 1);
        EXPECT_THAT(slow->askedWith(), IsEmpty()) << "asked before its set-up finished";

        // At 1.5 s the slow entry's 2 s turn is still open.
        environment.fastForwardBy(1.5);
        if (c.setUpAfter) {
            // Finishing the set-up now lets the waterfall ask the slow adapter, which fills, so
            // the fast entry never gets a turn.
            slow->finishSetUp();
            environment.runUntilIdle();
            EXPECT_EQ(slow->askedWith().size(), 1u);
        } else {
            EXPECT_THAT(delegate->heard, IsEmpty()) << "timed out early";
            // This reaches the 2 s mark, so the slow entry's turn ends and the fast entry is
            // asked.
            environment.fastForwardBy(0.5);
        }
        EXPECT_THAT(delegate->heard, ElementsAre("received"));
        EXPECT_EQ(ad->receivedConnector()->currentAdapterName(), c.winner);
        EXPECT_TRUE(ad->isReady());
        // The fast adapter is asked only when the slow one never finished its set-up.
        EXPECT_EQ(fast->askedWith().size(), c.setUpAfter ? 0u : 1u);

        // The time-outs still pending change nothing.
        environment.fastForwardBy(10);
        EXPECT_THAT(delegate->heard, ElementsAre("received"));
        EXPECT_TRUE(ad->isReady());
    }
}

TEST_F(RewardMediationTest, OneAttemptsTimeOutNeverEndsTheNextAttemptOfTheSameConnector) {
    mediate(response(R"([{"id": "a", "adapters": ["ZADMScriptedRewardSilentAdapter"]},
                         {"id": "b", "adapters": ["ZADMScriptedRewardSilentAdapter"]}])"));
    // Both entries name the same class, so one adapter object serves both attempts.
    ASSERT_EQ(ScriptedRewardAdapter::made().size(), 1u) << "one connector per adapter class";
    const auto network = ScriptedRewardAdapter::made()[0];
    // At 1 s the first attempt ends with no fill, so the second attempt starts at 1 s with its own
    // 2 s turn (ending at 3 s), while the first attempt's timer is still set for 2 s.
    environment.fastForwardBy(1.0);
    network->fail(ZADRequestError::errorWithCode(ZADRequestError::NoFill));
    environment.runUntilIdle();
    ASSERT_EQ(network->askedWith().size(), 2u) << "the second entry's turn has come";

    // The first attempt's time-out (at 2 s) leaves the second (until 3 s) running.
    environment.fastForwardBy(1.5);
    EXPECT_THAT(delegate->heard, IsEmpty());
    network->deliver();
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
}

TEST_F(RewardMediationTest, EntriesOfOneAdapterClassAreEachAskedWithTheirOwnCredentials) {
    mediate(response(R"([
        {"id": "a", "adapters": ["ZADMScriptedRewardNoFillAdapter"],
         "data": {"pubid": "pub-a", "gwhirl_share_location": "1"}},
        {"id": "b", "adapters": ["ZADMScriptedRewardNoFillAdapter"], "data": {"pubid": "pub-b"}}])"));
    ASSERT_EQ(ScriptedRewardAdapter::made().size(), 1u);
    const auto network = ScriptedRewardAdapter::made()[0];
    EXPECT_EQ(network->setUps(), 1) << "one set-up for the shared connector";
    // ElementsAre compares whole dictionaries, so entry a must be asked with exactly {"pubid":
    // "pub-a"}; the "gwhirl_share_location" key in its data is not passed on to the adapter.
    const PlistValue::Dictionary first{{"pubid", PlistValue("pub-a")}};
    const PlistValue::Dictionary second{{"pubid", PlistValue("pub-b")}};
    EXPECT_THAT(network->askedWith(), ElementsAre(first, second))
        << "the second network was asked with the first one's credentials";
    // Both entries answer with no fill, so the waterfall runs out and reports code 9.
    EXPECT_THAT(delegate->heard, ElementsAre("failed 9 No ad returned from any ad server."));
}

TEST_F(RewardMediationTest, EveryNetworkFailingIsNoFillWithItsPing) {
    // Each entry fails in a different way: n1's adapter class does not exist, n2 names a custom
    // event class that does not exist, n3 fails its set-up, n4 answers with no fill, and n5 stays
    // silent until its turn runs out.
    mediate(response(R"([
        {"id": "n1", "adapters": ["ZADMAbsentRewardAdapter"]},
        {"id": "n2", "adapters": ["ZADMAdapterCustomEvents"], "data": {"class_name": "ZADMNoSuchEvent"}},
        {"id": "n3", "adapters": ["ZADMScriptedRewardSetUpFailsAdapter"],
         "fill_urls": [")" +
                     ping("/fill?n=n3") + R"("]},
        {"id": "n4", "adapters": ["ZADMScriptedRewardNoFillAdapter"],
         "fill_urls": [")" +
                     ping("/fill?n=n4") + R"("]},
        {"id": "n5", "adapters": ["ZADMScriptedRewardSilentAdapter"]}])"));
    // Only the silent n5 is still pending here.
    EXPECT_THAT(delegate->heard, IsEmpty());
    // n5's 2 s turn ends, which exhausts the waterfall.
    environment.fastForwardBy(2.0);
    EXPECT_THAT(delegate->heard, ElementsAre("failed 9 No ad returned from any ad server."));
    EXPECT_FALSE(ad->isReady());
    EXPECT_FALSE(ad->isRequestInProgress());
    EXPECT_FALSE(ad->requestingConnector());
    EXPECT_FALSE(ad->connectors().contains(ScriptedRewardAdapter::kSetUpFails))
        << "a failed set-up is not kept";
    // n3 and n4 never filled, so their fill_urls are not pinged; only the built-in no-fill ping,
    // resolved through the base URL, is sent.
    const auto sent = pings();
    ASSERT_EQ(sent.size(), 1u) << ::testing::PrintToString(sent);
    EXPECT_THAT(sent[0], HasSubstr("/nofill?ad_loc=unit-r&qdata=q1&"));
}

TEST_F(RewardMediationTest, AStaleSetUpIsLetGoAtTheNextLoad) {
    struct Case {
        const char* what;
        double nextLoadAfter; // seconds after the first load failed
        size_t adaptersMade;
    };
    // The set-up starts at 0 s and the first load fails at 2 s. A next load after 0 s finds the
    // set-up exactly 2 s old, so it is reused (one adapter); after 0.5 s it is 2.5 s old, past the
    // 2 s network time, so it is stopped and a new adapter is made.
    const Case cases[] = {
        {"no older than the network time", 0, 1u},
        {"older than the network time", 0.5, 2u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        const std::string networks =
            response(R"([{"id": "slow", "adapters": ["ZADMScriptedRewardSlowSetUpAdapter"]}])");
        mediate(networks);
        // The slow adapter never finishes its set-up, so its only turn times out and the load
        // fails with code 9.
        environment.fastForwardBy(2.0);
        ASSERT_THAT(delegate->heard, ElementsAre("failed 9 No ad returned from any ad server."));
        environment.fastForwardBy(c.nextLoadAfter);
        mediate(networks);
        ASSERT_EQ(ScriptedRewardAdapter::made().size(), c.adaptersMade);
        const auto first = ScriptedRewardAdapter::made()[0];
        // stopped() is expected only on the stale adapter that was replaced.
        EXPECT_EQ(first->stopped(), c.adaptersMade == 2u);
        if (c.adaptersMade == 2u) {
            // The stale adapter's late set-up reaches no one; the new one is asked.
            first->finishSetUp();
            EXPECT_TRUE(first->askedWith().empty());
        }
        // back() is the reused adapter in the first case and the new one in the second; finishing
        // its set-up lets it be asked and fill, which produces "received".
        ScriptedRewardAdapter::made().back()->finishSetUp();
        environment.runUntilIdle();
        EXPECT_THAT(delegate->heard,
                    ElementsAre("failed 9 No ad returned from any ad server.", "received"));
    }
}

TEST_F(RewardMediationTest, AnswersTheWaterfallCannotUseFailWithTheirCodes) {
    // Builds a fetched answer by hand, so processMediationAd can be fed headers and bodies that
    // mediate() never produces.
    const auto answer = [](PlistValue::Dictionary headers, std::string body) {
        auto fetched = ZADAd::init();
        fetched->setResponseHeaders(std::move(headers));
        fetched->setAdHTML(std::move(body));
        return fetched;
    };
    const PlistValue::Dictionary json{
        {"x-rozu-mediation", PlistValue("1")},
        {"content-type", PlistValue("application/json; charset=utf-8")}};
    struct Case {
        const char* what;
        std::shared_ptr<ZADAd> fetched;
        std::string heard;
    };
    const std::string banner = R"({"ad_type": "banner", "ad_networks": [
        {"id": "n1", "adapters": ["ZADMScriptedRewardFillAdapter"]}]})";
    // Failures in the headers, and a body that is not an object, give code 13. A body that does
    // not decode, or an ad_type other than a rewarded one, gives code 7.
    const Case cases[] = {
        {"not marked as mediation",
         answer({{"content-type", PlistValue("application/json")}}, banner),
         "failed 13 Invalid server response."},
        {"mediation marked false",
         answer({{"x-rozu-mediation", PlistValue("0")},
                 {"content-type", PlistValue("application/json")}},
                banner),
         "failed 13 Invalid server response."},
        {"not JSON by its type",
         answer({{"x-rozu-mediation", PlistValue("1")}, {"content-type", PlistValue("text/html")}},
                banner),
         "failed 13 Invalid server response."},
        {"a body that does not decode", answer(json, "{\"ad_networks\": ["),
         "failed 7 Invalid server response."},
        {"a body that is no object", answer(json, "[1, 2]"), "failed 13 Invalid server response."},
        {"a configuration the parser rejects", answer(json, R"({"ad_networks": 3})"), ""},
        {"a banner response", answer(json, banner), "failed 7 Invalid mediation adtype returned."},
        {"a response of no type", answer(json, R"({"ad_networks": []})"),
         "failed 7 Invalid mediation adtype returned."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delegate->heard.clear();
        // The same ad is reused for every case; each refused answer must leave it not ready and
        // must make no adapter.
        ad->processMediationAd(c.fetched);
        environment.runUntilIdle();
        ASSERT_EQ(delegate->heard.size(), 1u);
        if (c.heard.empty()) {
            EXPECT_THAT(delegate->heard[0], HasSubstr("failed 7 "));
        } else {
            EXPECT_EQ(delegate->heard[0], c.heard);
        }
        EXPECT_THAT(ScriptedRewardAdapter::made(), IsEmpty()) << "no adapter of a refused answer";
        EXPECT_FALSE(ad->isReady());
    }
    // A refused answer reaches no network, so not even the no-fill ping is sent.
    EXPECT_THAT(pings(), IsEmpty());
}

TEST_F(RewardMediationTest, TheResponsesRewardWinsOverTheAdapters) {
    struct Case {
        const char* what;
        std::string settings;
        std::shared_ptr<ZADAdReward> reported;
        std::vector<std::string> heard;
    };
    const auto gems = ZADAdReward::initWithRewardTypeRewardAmount("gems", 2);
    const std::string coins = R"("rewards": [{"rb_type": "coins", "rb_amount": 5},
                                             {"rb_type": "stars", "rb_amount": 9}])";
    // Only the first of the response's rewards counts (coins 5, never stars 9), and it is used
    // even when the adapter reports none. If the response has no rewards, an empty list, or a
    // first reward without an amount, the adapter's own gems 2 is used. With no reward from
    // either, no reward callback is heard.
    const Case cases[] = {
        {"the response's first reward", coins, gems, {"received", "reward coins 5"}},
        {"the response's reward without one from the adapter",
         coins,
         nullptr,
         {"received", "reward coins 5"}},
        {"no rewards in the response", "", gems, {"received", "reward gems 2"}},
        {"an empty list", R"("rewards": [])", gems, {"received", "reward gems 2"}},
        {"a first reward no one can count",
         R"("rewards": [{"rb_type": "coins"}])",
         gems,
         {"received", "reward gems 2"}},
        {"no reward anywhere", "", nullptr, {"received"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        mediate(response(R"([{"id": "n1", "adapters": ["ZADMScriptedRewardFillAdapter"]}])",
                         c.settings));
        ASSERT_EQ(ScriptedRewardAdapter::made().size(), 1u);
        // The ad is presented before the adapter rewards; the next test shows that a reward
        // arriving before presentation is not passed on.
        ad->presentFromRootViewController(UIViewController::init());
        ScriptedRewardAdapter::made()[0]->reward(c.reported);
        EXPECT_EQ(delegate->heard, c.heard);
    }
}

TEST_F(RewardMediationTest, TheAdOnScreenKeepsItsCallbacksAndRewardWhenTheNextLoadArrives) {
    const std::string fill = R"([{"id": "n1", "adapters": ["ZADMScriptedRewardFillAdapter"]}])";
    mediate(response(fill, R"("rewards": [{"rb_type": "coins", "rb_amount": 5}])"));
    const auto shown = ScriptedRewardAdapter::madeOf(ScriptedRewardAdapter::kFill);
    ASSERT_TRUE(shown);
    // The ad is loaded but not presented yet, so this reward must not reach the application.
    shown->reward(ZADAdReward::initWithRewardTypeRewardAmount("gems", 1));
    EXPECT_THAT(delegate->heard, ElementsAre("received")) << "rewarded before it was shown";
    ad->presentFromRootViewController(UIViewController::init());
    shown->open();

    // The second load arrives while the first network is on screen and carries a different reward
    // (stars 9).
    mediate(response(fill, R"("rewards": [{"rb_type": "stars", "rb_amount": 9}])"));
    // A second adapter means the new load got its own connector instead of asking the shown one;
    // the shown one keeps its single request.
    ASSERT_EQ(ScriptedRewardAdapter::made().size(), 2u)
        << "the next load asked the shown network's own connector again";
    const auto next = ScriptedRewardAdapter::made()[1];
    EXPECT_NE(next->connector(), shown->connector());
    EXPECT_EQ(shown->askedWith().size(), 1u);
    EXPECT_TRUE(ad->isReady());

    // Only the shown network's first reward is heard, and it uses its own load's response reward
    // (coins 5). The next network's reward, the repeated reward and the reward after close are all
    // dropped.
    next->reward(ZADAdReward::initWithRewardTypeRewardAmount("gems", 1));
    shown->reward(ZADAdReward::initWithRewardTypeRewardAmount("gems", 1));
    shown->reward(ZADAdReward::initWithRewardTypeRewardAmount("gems", 1));
    shown->close();
    shown->reward(ZADAdReward::initWithRewardTypeRewardAmount("gems", 1));
    EXPECT_THAT(delegate->heard,
                ElementsAre("received", "open", "received", "reward coins 5", "close"));
    EXPECT_FALSE(ad->shownConnector()) << "closed, the shown network is let go";
    // Closing the shown ad leaves the second load's ad still ready to present.
    EXPECT_TRUE(ad->isReady());
}

TEST_F(RewardMediationTest, TheWinnersPingsAndEventsReachTheServerAndTheApplication) {
    // The @gw_...@ macros are filled from the winning entry: its id (n1), allocation id (al1), the
    // response's qdata (q1) and the ad unit (unit-r).
    const std::string templates = R"("fill_urls": [")" +
                                  ping("/fill?n=@gw_adnetid@&a=@gw_allocid@") + R"("],
           "imp_urls": [")" + ping("/imp?entry=@gw_adnetid@") +
                                  R"("],
           "clickurl": [")" + ping("/clk?entry=@gw_adnetid@") +
                                  R"("],
           "video_start_urls": [")" +
                                  ping("/start?n=@gw_adnetid@") + R"("],
           "video_complete_urls": [")" +
                                  ping("/done?n=@gw_adnetid@&q=@gw_qdata@") + R"("])";
    // n0 answers with no fill, so n1 wins. The settings-level imp_urls are sent alongside n1's own
    // impression template.
    mediate(response(R"([{"id": "n0", "adapters": ["ZADMScriptedRewardNoFillAdapter"],
                          "fill_urls": [")" +
                         ping("/fill?n=n0") + R"("]},
                         {"id": "n1", "allocation_id": "al1",
                          "adapters": ["ZADMScriptedRewardFillAdapter"], )" +
                         templates + "}]",
                     R"("imp_urls": [")" + ping("/imp?wide=@gw_adlocid@") + R"("])"));
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    // n0's fill URL is not pinged, since only the winner's fill counts.
    EXPECT_THAT(pings(), ElementsAre("/fill?n=n1&a=al1")) << "the winner's fill ping alone";
    const auto network = ScriptedRewardAdapter::madeOf(ScriptedRewardAdapter::kFill);
    ASSERT_TRUE(network);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> pings;
        std::vector<std::string> heard; // what the application hears of it
    };
    const auto root = UIViewController::init();
    // Presenting sends both impression pings but no callback. Starting and rewarding send the
    // video start and complete pings. Every click pings again, while leaving and closing only
    // reach the delegate.
    const Step steps[] = {
        {"presented",
         [&] { ad->presentFromRootViewController(root); },
         {"/imp?entry=n1", "/imp?wide=unit-r"},
         {}},
        {"opened", [&] { network->open(); }, {}, {"open"}},
        {"started", [&] { network->startPlaying(); }, {"/start?n=n1"}, {"start"}},
        {"rewarded",
         [&] { network->reward(ZADAdReward::initWithRewardTypeRewardAmount("gems", 1)); },
         {"/done?n=n1&q=q1"},
         {"reward gems 1"}},
        {"clicked", [&] { network->click(); }, {"/clk?entry=n1"}, {}},
        {"clicked again", [&] { network->click(); }, {"/clk?entry=n1"}, {}},
        {"left the application", [&] { network->leaveApplication(); }, {}, {"leave"}},
        {"closed", [&] { network->close(); }, {}, {"close"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Callbacks are cleared before each step, so each step is compared only with what it
        // caused itself.
        delegate->heard.clear();
        step.act();
        EXPECT_EQ(pings(), step.pings);
        EXPECT_EQ(delegate->heard, step.heard);
    }
    EXPECT_EQ(network->presentations(), 1);
    // After one presentation the ad is no longer ready.
    EXPECT_FALSE(ad->isReady()) << "presented once";

    // Without templates of its own, a click goes to the built-in template.
    startOver();
    mediate(response(R"([{"id": "n2", "adapters": ["ZADMScriptedRewardFillAdapter"]}])"));
    ScriptedRewardAdapter::made()[0]->click();
    const auto sent = pings();
    ASSERT_EQ(sent.size(), 1u) << ::testing::PrintToString(sent);
    EXPECT_THAT(sent[0], HasSubstr("/clk?ad_loc=unit-r&qdata=q1&ad_network_id=n2&"));
    EXPECT_THAT(sent[0], HasSubstr("&nr=0"));
}

} // namespace
