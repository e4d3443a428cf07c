// The rewarded video ad over its own fetch and a private interstitial on the scripted
// web-view engine, its ads served by a loopback server: a whole load, showing and reward;
// a load while one runs ignored (logged); presenting before it is ready doing nothing;
// every way a load fails and the error the application hears; the parameters the core
// page is given, and its answers to a request the ad has moved on from dropped.
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADRewardBasedVideoAd.h"
#include "ads/formats/public/ZADRewardBasedVideoAdDelegate.h"
#include "ads/formats/reward/ZADRewardBasedVideoAdClickDelegate.h"
#include "ads/render/public/ZADAdReward.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/render/FullScreenStage.h"

#include <gmock/gmock.h>

#include <functional>
#include <sstream>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Records each callback as a short word in heard, in arrival order, so a test can match the whole
// sequence with ElementsAre; being a click delegate as well, it also hears clicks.
class RecordingRewardDelegate : public ZADRewardBasedVideoAdDelegate,
                                public ZADRewardBasedVideoAdClickDelegate {
public:
    void rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd&) override {
        heard.push_back("received");
    }
    void rewardBasedVideoAdDidFailToLoadWithError(ZADRewardBasedVideoAd&,
                                                  const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed");
        // Keeps the last error so the failure table can check its domain, code and description
        // after the load ends.
        this->error = error;
    }
    void rewardBasedVideoAdDidOpen(ZADRewardBasedVideoAd&) override { heard.push_back("open"); }
    void rewardBasedVideoAdDidStartPlaying(ZADRewardBasedVideoAd&) override {
        heard.push_back("start");
    }
    void rewardBasedVideoAdDidClose(ZADRewardBasedVideoAd&) override { heard.push_back("close"); }
    void
    rewardBasedVideoAdDidRewardUserWithReward(ZADRewardBasedVideoAd&,
                                              const std::shared_ptr<ZADAdReward>& reward) override {
        // A reward is written as "reward <type> <amount>", so a grant of type coins and amount 5
        // reads "reward coins 5" in the expected sequences.
        std::ostringstream text;
        text << "reward " << reward->type() << " " << reward->amount();
        heard.push_back(text.str());
    }
    void rewardBasedVideoAdDidReceiveAdClick(ZADRewardBasedVideoAd&) override {
        heard.push_back("click");
    }

    // Cleared by the failure table before each case, so each case sees only its own callbacks.
    std::vector<std::string> heard;
    std::shared_ptr<NSError> error;
};

// A delegate that does not take clicks.
class NoClickRewardDelegate : public ZADRewardBasedVideoAdDelegate {};

// The rewarded ad is served by a loopback server with one route per outcome, and the stage's root
// view controller is what the ad presents from.
class RewardBasedVideoAdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The only route that ends in a ready ad: its HTML goes to the interstitial's web view.
        server.server().Get("/reward", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><body>reward video</body></html>", "text/html");
        });
        // The mediation header with an empty network list; the failure table expects this to fail
        // as a mediation response not made for a rewarded video.
        server.server().Get("/mediation", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Rozu-Mediation", "1");
            response.set_content("{\"ad_networks\": []}", "application/json");
        });
        // The header marks a native ad, which the rewarded ad refuses with an internal error in
        // the private domain.
        server.server().Get("/native", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Rozu-Ad-Format", "native");
            response.set_content("{}", "application/json");
        });
        // A 404 status, used for a fetch that fails and, with a stale request id, for an answer
        // that must be dropped.
        server.server().Get("/gone", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
        });
        // Every ad URL comes from server.url, so no test can run without the server; ASSERT stops
        // the test here.
        ASSERT_TRUE(server.start());
        // Every fixture uses the shared instance, so the recording delegate is set on it again in
        // each test.
        ad = ZADRewardBasedVideoAd::sharedInstance();
        ad->setDelegate(delegate);
    }

    // A request whose extras name the ad's URL: no core page is asked.
    std::shared_ptr<ZADRequest> requestForPath(const std::string& path) {
        // The ad URL sits under "_ad" and "ad_url" in the extras' additional parameters;
        // requestForPath("/reward") thus names the loopback reward page.
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(
            PlistValue::Dictionary{{"_ad", PlistValue::Dictionary{{"ad_url", server.url(path)}}}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        return request;
    }
    // Loads the loopback HTML ad and lets its page finish.
    void loadRewardAd() {
        // The fetch runs as queued tasks; only after runUntilIdle has the interstitial created the
        // web view that latest() returns.
        ad->loadRequestWithAdUnitID(requestForPath("/reward"), "reward-unit");
        environment.runUntilIdle();
        page = FakeWebViewEngine::latest();
        ASSERT_TRUE(page);
        // Finishing the page's load is what makes the ad ready and the delegate hear "received",
        // so the second runUntilIdle is needed before any check.
        page->finishLoad();
        environment.runUntilIdle();
    }
    void pageSends(const std::string& message) {
        page->navigate("zmsg://ad/" + message, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    }

    LoopbackServer server;
    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<FullScreenStage> stage = std::make_shared<FullScreenStage>();
    std::shared_ptr<RecordingRewardDelegate> delegate = std::make_shared<RecordingRewardDelegate>();
    std::shared_ptr<ZADRewardBasedVideoAd> ad;
    // The fake engine of the most recent interstitial's web view; the fixture does not own it.
    FakeWebViewEngine* page = nullptr;
};

TEST_F(RewardBasedVideoAdTest, AnHTMLAdLoadsShowsAndRewardsThroughItsPage) {
    loadRewardAd();
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    ASSERT_TRUE(ad->isReady());
    ASSERT_TRUE(ad->interstitial());
    EXPECT_EQ(ad->interstitial()->adUnitID(), "reward-unit");

    // Presenting raises "open"; the clock step lets the presentation's queued work run before the
    // checks.
    ad->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    EXPECT_FALSE(ad->isReady()) << "shown once, it waits for the next load";
    ASSERT_TRUE(stage->root->presentedViewController());
    // video_start gives "start"; of the three grants, only the one with a type and a positive
    // amount reaches the delegate.
    pageSends("reward?action=video_start");
    pageSends("reward?action=grant&type=coins&amount=-5"); // counts for nothing
    pageSends("reward?action=grant&amount=5");             // no kind: nothing
    pageSends("reward?action=grant&type=coins&amount=5");
    pageSends("close");
    environment.fastForwardBy(1);
    EXPECT_THAT(delegate->heard,
                ElementsAre("received", "open", "start", "reward coins 5", "close"));
    EXPECT_FALSE(stage->root->presentedViewController());
}

// The application loads its next ad while one is on screen: the ad on screen still tells
// its reward and its close, and the next one waits ready.
TEST_F(RewardBasedVideoAdTest, TheAdOnScreenKeepsItsCallbacksWhenTheNextLoadArrives) {
    loadRewardAd();
    ad->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    // The shown page and interstitial are kept before the second load replaces page and the ad's
    // interstitial.
    auto* shownPage = page;
    const auto shown = ad->interstitial();
    loadRewardAd();
    // The second load gets a web view of its own, so messages to the shown ad must go to the kept
    // page.
    ASSERT_NE(page, shownPage);
    EXPECT_NE(ad->interstitial(), shown);
    EXPECT_TRUE(ad->isReady());

    page = shownPage;
    pageSends("reward?action=grant&type=coins&amount=5");
    pageSends("close");
    environment.fastForwardBy(1);
    // The second "received" comes from the next load and lands before the shown ad's reward and
    // close.
    EXPECT_THAT(delegate->heard,
                ElementsAre("received", "open", "received", "reward coins 5", "close"));
    EXPECT_FALSE(stage->root->presentedViewController());
    // The ad holds the shown interstitial apart from the ready one until it closes.
    EXPECT_FALSE(ad->shownInterstitial()) << "closed, the shown ad is let go";
    EXPECT_TRUE(ad->isReady());
}

TEST_F(RewardBasedVideoAdTest, TheInterstitialShowsTheFetchedAdWithAllItCarries) {
    auto extras = ZADExtras::init();
    // The ad arrives as HTML with a base URL instead of an ad URL, together with the auto-click
    // protection flag.
    extras->setAdditionalParameters(PlistValue::Dictionary{
        {"_ad", PlistValue::Dictionary{{"ad_html", "<html><body>reward video</body></html>"},
                                       {"ad_base_url", server.url("/reward")},
                                       {"_native_sdk_auto_protection", true}}}});
    auto request = ZADRequest::request();
    request->registerAdNetworkExtras(extras);
    ad->loadRequestWithAdUnitID(request, "reward-unit");
    environment.runUntilIdle();
    ASSERT_TRUE(FakeWebViewEngine::latest());
    FakeWebViewEngine::latest()->finishLoad();
    environment.runUntilIdle();
    ASSERT_TRUE(ad->isReady());
    // The interstitial's slot holds the ad it shows; both the HTML and the protection flag must
    // have come through from the fetched ad.
    const auto shown = ad->interstitial()->slot()->ad();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->adHTML(), "<html><body>reward video</body></html>");
    EXPECT_TRUE(shown->autoClickProtection()->enabled())
        << "the interstitial lost what the fetched ad carried beyond its page";
}

TEST_F(RewardBasedVideoAdTest, AClickReachesOnlyADelegateThatTakesClicks) {
    loadRewardAd();
    ASSERT_TRUE(ad->interstitial());
    const auto click = [&] {
        // A click is raised the way the slot reports it: through the slot delegate of the
        // interstitial's whole slot, then runUntilIdle to deliver it.
        const auto& slot = ad->interstitial()->slot();
        slot->wholeSlot()->slotDelegate()->slotDidReceiveAdClick(*slot);
        environment.runUntilIdle();
    };
    click();
    EXPECT_THAT(delegate->heard, ElementsAre("received", "click"));

    // A delegate of the other kind is passed over, and the former one hears nothing more.
    const auto noClicks = std::make_shared<NoClickRewardDelegate>();
    // NoClickRewardDelegate is not a click delegate, so the click is passed over; the recording
    // delegate, no longer set, gets no second "click".
    ad->setDelegate(noClicks);
    click();
    EXPECT_THAT(delegate->heard, ElementsAre("received", "click"));
}

TEST_F(RewardBasedVideoAdTest, ALoadWhileOneRunsIsIgnoredAndTheFirstEndsNormally) {
    CapturedLog log;
    ad->loadRequestWithAdUnitID(requestForPath("/reward"), "reward-unit");
    // Issued while the first load runs, this one is only logged, so the ad unit stays reward-unit
    // and no mediation failure follows.
    ad->loadRequestWithAdUnitID(requestForPath("/mediation"), "other-unit");
    environment.runUntilIdle();
    EXPECT_THAT(log.lines(), Contains(HasSubstr(ZADRewardBasedVideoAd::kIgnoredRequestMessage)));
    page = FakeWebViewEngine::latest();
    ASSERT_TRUE(page);
    page->finishLoad();
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    EXPECT_EQ(ad->adUnitID(), "reward-unit");
    // Ready, a new load starts (the ad shown before is dropped).
    ad->loadRequestWithAdUnitID(requestForPath("/mediation"), "reward-unit");
    EXPECT_FALSE(ad->isReady());
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("received", "failed"));
}

TEST_F(RewardBasedVideoAdTest, PresentingBeforeItIsReadyDoesNothing) {
    // A private instance that never loaded: presenting it shows nothing and raises no callback.
    auto fresh = ZADRewardBasedVideoAd::init();
    fresh->setDelegate(delegate);
    fresh->presentFromRootViewController(stage->root);
    // While a load runs it is not ready either.
    ad->loadRequestWithAdUnitID(requestForPath("/reward"), "reward-unit");
    // Presenting during a load is ignored and leaves the load in progress.
    ad->presentFromRootViewController(stage->root);
    EXPECT_TRUE(ad->isRequestInProgress());
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_FALSE(fresh->isReady());
    EXPECT_FALSE(fresh->isRequestInProgress());
    // The load goes on to its end.
    page = FakeWebViewEngine::latest();
    page->finishLoad();
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
}

TEST_F(RewardBasedVideoAdTest, EveryFailureReachesTheApplicationAsItsError) {
    // Each case starts a load and makes it fail its way.
    const auto loadThroughCorePage = [this] {
        // A plain request with no extras goes through the core page; the cases then drive the ad's
        // core-page answers directly.
        ad->loadRequestWithAdUnitID(ZADRequest::request(), "reward-unit");
    };
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string domain;
        // A negative code accepts any code except InternalError, for failures whose code comes
        // from elsewhere.
        long code;
        std::string message; // empty: any
    };
    const std::string publicDomain = ZADRequestError::kDomain;
    const std::string privateDomain = "com.zivido.ads.private";
    const Case cases[] = {
        {"the core page reports errors",
         [&] {
             loadThroughCorePage();
             // An errors parameter ends the load with InvalidRequest; the description is not
             // checked.
             ad->loadAdURLWithParameters({{"errors", "bad slot"}});
         },
         publicDomain, ZADRequestError::InvalidRequest, ""},
        {"the core page cannot build the request",
         [&] {
             loadThroughCorePage();
             ad->invalidJavaScriptRequest();
         },
         publicDomain, ZADRequestError::InvalidRequest, "Request object configured wrong."},
        {"the core page does not load",
         [&] {
             loadThroughCorePage();
             ad->failedJavaScriptFile();
         },
         publicDomain, ZADRequestError::NetworkError, "No network connection."},
        {"the fetch fails",
         [&] { ad->loadRequestWithAdUnitID(requestForPath("/gone"), "reward-unit"); }, publicDomain,
         -1, ""},
        {"a mediation response not made for a rewarded video",
         [&] { ad->loadRequestWithAdUnitID(requestForPath("/mediation"), "reward-unit"); },
         publicDomain, ZADRequestError::MediationDataError, "Invalid mediation adtype returned."},
        {"a native response",
         [&] { ad->loadRequestWithAdUnitID(requestForPath("/native"), "reward-unit"); },
         privateDomain, ZADRequestError::InternalError, "Invalid ad response."},
        {"an HTML ad without a base URL",
         [&] {
             loadThroughCorePage();
             auto html = ZADAd::init();
             html->setAdHTML("<p>no base</p>");
             ad->loadAdHeaders(html, {});
         },
         privateDomain, ZADRequestError::InternalError, "Invalid ad response received."},
        {"the interstitial's page fails",
         [&] {
             ad->loadRequestWithAdUnitID(requestForPath("/reward"), "reward-unit");
             environment.runUntilIdle();
             // The page's own error domain does not reach the application: the delegate gets the
             // public domain.
             FakeWebViewEngine::latest()->failLoad(
                 NSError::errorWithDomainCodeUserInfo("test.page", 7, {}));
         },
         publicDomain, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The shared ad carries over from case to case, so each case must end its load, checked
        // below, for the next load to start.
        delegate->heard.clear();
        delegate->error.reset();
        c.fail();
        environment.runUntilIdle();
        EXPECT_THAT(delegate->heard, ElementsAre("failed"));
        ASSERT_TRUE(delegate->error);
        EXPECT_EQ(delegate->error->domain(), c.domain);
        // code -1 is the marker for any code but InternalError.
        if (c.code >= 0) {
            EXPECT_EQ(delegate->error->code(), c.code);
        } else {
            EXPECT_NE(delegate->error->code(), ZADRequestError::InternalError);
        }
        if (!c.message.empty()) {
            EXPECT_EQ(delegate->error->localizedDescription(), c.message);
        }
        EXPECT_FALSE(ad->isReady());
        EXPECT_FALSE(ad->isRequestInProgress()) << "every load ends";
        // A late answer of the core page to that load changes nothing.
        ad->invalidJavaScriptRequest();
        EXPECT_THAT(delegate->heard, ElementsAre("failed"));
    }
}

TEST_F(RewardBasedVideoAdTest, TheCorePagesAnswersToARequestLeftBehindAreDropped) {
    ad->loadRequestWithAdUnitID(ZADRequest::request(), "reward-unit");
    environment.runUntilIdle();
    // From here answers with request_id 1 are stale; the ad takes only those naming "2".
    ad->setRequestID("2");
    // Answers to the request before this one: neither ends nor changes the load.
    ad->loadAdURLWithParameters({{"request_id", "1"}, {"errors", "bad slot"}});
    // Had this answer been taken, the 404 from /gone would have failed the load.
    ad->loadAdURLWithParameters({{"request_id", "1"}, {"url", server.url("/gone")}});
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, IsEmpty());
    EXPECT_TRUE(ad->isRequestInProgress());

    // The answer with the current id goes on to fetch /reward, so the load ends ready.
    ad->loadAdURLWithParameters({{"request_id", "2"}, {"url", server.url("/reward")}});
    environment.runUntilIdle();
    page = FakeWebViewEngine::latest();
    ASSERT_TRUE(page);
    page->finishLoad();
    environment.runUntilIdle();
    ASSERT_THAT(delegate->heard, ElementsAre("received"));

    // Its answer taken, the request is behind the ad too: any answer more is dropped.
    const std::pair<const char*, std::function<void()>> lateAnswers[] = {
        {"errors for the same request",
         [&] {
             // Even the current id is stale once its answer has been taken.
             ad->loadAdURLWithParameters({{"request_id", "2"}, {"errors", "bad slot"}});
         }},
        {"an ad URL without a request id",
         [&] {
             ad->loadAdURLWithParameters({{"url", server.url("/gone")}});
         }},
        {"no ad in the headers", [&] { ad->loadAdHeaders(nullptr, {}); }},
        {"the request cannot be built", [&] { ad->invalidJavaScriptRequest(); }},
        {"the core page does not load", [&] { ad->failedJavaScriptFile(); }},
        {"the request failed",
         [&] {
             ad->adURLRequestDidFailWithError(
                 NSError::errorWithDomainCodeUserInfo("test.core", 3, {}));
         }},
    };
    // Each late answer runs against the same ready ad, in order; none may end it, start a load or
    // raise a callback.
    for (const auto& [what, answer] : lateAnswers) {
        SCOPED_TRACE(what);
        answer();
        environment.runUntilIdle();
        EXPECT_THAT(delegate->heard, ElementsAre("received"));
        EXPECT_TRUE(ad->isReady());
        EXPECT_FALSE(ad->isRequestInProgress());
    }
}

TEST_F(RewardBasedVideoAdTest, TheCorePageIsAskedForARewardedVideoOfTheAdUnit) {
    auto request = ZADRequest::request();
    ad->loadRequestWithAdUnitID(request, "reward-unit");
    // The request id is set after the load has begun; requestParameters reads it then.
    ad->setRequestID("42");
    // An empty dictionary stands in when no parameters are given, so the checks below fail on
    // missing keys instead of reading an empty optional.
    auto parameters = ad->requestParameters().value_or(PlistValue::Dictionary{});
    EXPECT_EQ(parameters["slotname"].stringValue(), "reward-unit");
    EXPECT_EQ(parameters["rbv"].stringValue(), "1");
    EXPECT_EQ(parameters["format"].stringValue(), "reward_mb");
    EXPECT_EQ(parameters["request_id"].stringValue(), "42");
    EXPECT_EQ(ad->requestedAdType(), 2);
    EXPECT_FALSE(ad->adLoadActionTimeRecorder());

    auto unnamed = ZADRewardBasedVideoAd::init();
    // With an empty ad unit the slotname is left out, and no request id is sent since none was
    // set; the rbv flag is sent all the same.
    unnamed->loadRequestWithAdUnitID(request, "");
    parameters = unnamed->requestParameters().value_or(PlistValue::Dictionary{});
    EXPECT_FALSE(parameters.contains("slotname"));
    EXPECT_FALSE(parameters.contains("request_id"));
    EXPECT_EQ(parameters["rbv"].stringValue(), "1");
}

TEST_F(RewardBasedVideoAdTest, TheSharedInstanceIsOneObjectAndPrivateOnesAreOthers) {
    EXPECT_EQ(ZADRewardBasedVideoAd::sharedInstance(), ad);
    EXPECT_NE(ZADRewardBasedVideoAd::init(), ad);
}

} // namespace
