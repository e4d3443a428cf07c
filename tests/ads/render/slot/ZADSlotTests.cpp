// The slot's state machine on the scripted web-view engine: which calls each state allows,
// a second load while one is under way, the roads to a valid ad and to each failure, the
// reload timer firing, pausing during full-screen presentations and resuming, a fetch and
// an ad page that outlive their deadlines, and the end of a slot. The core controller's
// answers are played by calling the slot as it does.
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADEndedCreatives.h"
#include "ads/core/ZADInterstitialAd.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADCorrelator.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADFullScreenPresentations.h"
#include "ads/core/slot/ZADSlotRenderDeadline.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdPageEnd.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/adview/ZADBannerAdViewDelegate.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/overlays/ZADIntermission.h"
#include "ads/render/video/ZADVideoPlayer.h"
#include "ads/render/video/ZADVideoPlayerZMSGHandler.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADContent.h"
#include "ads/signals/ZADCrashReporter.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADLocationService.h"
#include "ads/signals/ZADSession.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/base/Check.h"
#include "platform/base/NSThread.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/NSValue.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/core/HostileAdServer.h"
#include "tests/support/ads/core/LatencyReportServer.h"
#include "tests/support/ads/render/FakeAVPlayerEngine.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/ads/render/ScriptedCorePage.h"
#include "tests/support/ads/render/SlotVideo.h"
#include "tests/support/ads/signals/LocationSettings.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The ad object owning the slot: answers the slot's questions as a test sets them and
// writes down what it hears, and whether it heard it on the main thread.
class RecordingOwner : public NSObject,
                       public ZADSlotDelegate,
                       public ZADSlotAdLoadDelegate,
                       public ZADSlotAdResponseDelegate {
public:
    std::optional<bool> slotShouldLoadRequestError(ZADSlotControl&,
                                                   const std::shared_ptr<ZADRequest>&,
                                                   std::shared_ptr<NSError>& error) override {
        error = refusal;
        return shouldLoad;
    }
    std::optional<bool> slotShouldReloadCurrentRequest(ZADSlotControl&) override {
        return shouldReload;
    }
    std::optional<bool> slotShouldPreemptInProgressRequest(ZADSlotControl&) override {
        return preempt;
    }
    void slotDidReceiveAdView(ZADSlotControl&, const std::shared_ptr<UIView>& view) override {
        note(view ? "ad view" : "no ad view");
    }
    std::optional<bool>
    slotNotifyPublisherToRenderCustomRenderingAdError(ZADSlotControl&,
                                                      std::shared_ptr<NSError>&) override {
        note("render custom");
        return rendersCustomAds;
    }
    std::optional<long> requestedAdType() override { return adObjectType; }
    std::optional<std::vector<std::shared_ptr<NSValue>>> validAdSizes() override { return sizes; }
    void slotWillResizeToAdSize(ZADSlotControl&, ZADAdSize adSize) override {
        note("will resize " + sides(adSize));
    }
    void setAdSizeAndReload(ZADAdSize adSize, bool reload) override {
        note("size " + sides(adSize) + (reload ? " reloading" : ""));
    }
    std::optional<CGRect> frame() override { return ownFrame; }
    std::optional<CGRect> bounds() override { return ownBounds; }
    void slotFinishedLoadingAdContent(ZADSlotControl&) override { note("finished"); }
    void slotContentSizeDidChange(ZADSlotControl&, const CGSize& size) override {
        note("content " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
    }
    void slotDidFailToLoadAdContentWithError(ZADSlotControl&,
                                             const std::shared_ptr<NSError>& error) override {
        note("failed " + error->domain() + " " + std::to_string(error->code()));
    }
    bool slotShouldProcessAdResponseError(ZADSlotControl& slot, const std::shared_ptr<ZADAd>&,
                                          std::shared_ptr<NSError>& error) override {
        if (whileDecidingOnResponse) {
            whileDecidingOnResponse(*slot.wholeSlot());
        }
        error = responseError;
        return processResponse;
    }

    std::optional<bool> shouldLoad;
    std::shared_ptr<NSError> refusal;
    std::optional<bool> shouldReload;
    std::optional<bool> preempt;
    std::optional<bool> rendersCustomAds;
    bool processResponse = true;
    std::shared_ptr<NSError> responseError;
    std::function<void(ZADSlot&)> whileDecidingOnResponse;
    std::optional<long> adObjectType;
    std::optional<std::vector<std::shared_ptr<NSValue>>> sizes;
    std::optional<CGRect> ownFrame;
    std::optional<CGRect> ownBounds;

    std::vector<std::string> heard;
    bool allOnMainThread = true;

private:
    // "300x250", "custom" added for a size that is not a standard one.
    static std::string sides(ZADAdSize adSize) {
        return std::to_string(int(adSize.size.width)) + "x" +
               std::to_string(int(adSize.size.height)) +
               (adSize.flags & kZADAdSizeFlagCustom ? " custom" : "");
    }
    void note(const std::string& what) {
        heard.push_back(what);
        allOnMainThread = allOnMainThread && NSThread::isMainThread();
    }
};

std::shared_ptr<ZADAd> readyAd(const std::string& html, double reloadInterval = 0) {
    auto ad = ZADBannerAd::init();
    ad->setAdHTML(html);
    ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/ad"));
    ad->setReloadInterval(reloadInterval);
    return ad;
}

// The "ad:" lines of the event log.
std::vector<std::string> adLines() {
    std::vector<std::string> lines;
    for (const auto& entry : EventLog::entries()) {
        if (entry.starts_with("ad: ")) {
            lines.push_back(entry);
        }
    }
    return lines;
}

// A slot the process lets go only at its exit, after the shared objects made since it
// started: a namespace-scope object goes after every function's own.
std::shared_ptr<ZADSlot> slotGoingAtExit;

class SlotTest : public ::testing::Test {
public:
    void SetUp() override {
        // Loads report their latency only where a test asks for it.
        reportLatency(0, "");
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr) << "the controller's core page made no engine";
        freshSlot();
    }

    // A new 320x50 banner slot of the owner's for "unit-1" becomes `slot`.
    void freshSlot() {
        slot = RenderedSlot::make();
        adPage = FakeWebViewEngine::latest();
        ASSERT_NE(adPage, nullptr) << "the slot's ad view made no engine";
        slot->setAdUnitID("unit-1");
        slot->setAdTypeAndReloadRequest(
            ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(320, 50))), false);
        slot->setSlotDelegate(owner);
        slot->setAdLoadDelegate(owner);
        environment.runUntilIdle();
    }

    void TearDown() override { ScriptedCorePage::end(*corePage, environment); }

    // The sampling probability and the report server the server's constants would give.
    static void reportLatency(double probability, const std::string& url) {
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObjectForKey(PlistValue(std::to_string(probability)),
                                  ZADCSIConfiguration::kReportingProbabilityKey);
        defaults->setObjectForKey(url.empty() ? PlistValue() : PlistValue(url),
                                  ZADCSIConfiguration::kReportingURLKey);
    }

    // A load that reaches the core controller (state 2).
    void startLoad() {
        slot->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
    }
    // The controller hands over a ready ad; the fetch answers.
    void fetch(const std::shared_ptr<ZADAd>& ad, const PlistValue::Dictionary& headers = {}) {
        slot->loadAdHeaders(ad, headers);
        environment.runUntilIdle();
    }
    // The core page loads and is asked for the slot's ad URL (the slot is in state 2).
    void loadCorePage() {
        corePage->finishLoad();
        environment.runUntilIdle();
    }
    // The core page sends a message; "ID" in it stands for the slot's request id.
    void corePageSends(std::string message) {
        if (auto at = message.find("ID"); at != std::string::npos) {
            message.replace(at, 2, slot->requestID());
        }
        corePage->navigate("zmsg://core/" + message, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    }
    // A load of the ready ad "<p>ad</p>" given in the request's extras (the slot is fetching).
    void loadReadyAdFromTheExtras() {
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(PlistValue::Dictionary{
            {"_ad", PlistValue(PlistValue::Dictionary{
                        {"ad_html", PlistValue("<p>ad</p>")},
                        {"ad_base_url", PlistValue("https://ads.test/")}})}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        slot->loadRequest(request);
    }
    // A load that skips the core page and fetches the ad from `url` (the slot is fetching).
    void loadFromURL(const std::string& url) {
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(PlistValue::Dictionary{{"_requestUrl", PlistValue(url)}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        slot->loadRequest(request);
    }
    // A load to a valid ad with that refresh interval.
    void loadAd(double reloadInterval = 0) {
        startLoad();
        fetch(readyAd("<p>ad</p>", reloadInterval));
        adPage->finishLoad();
        environment.runUntilIdle();
    }

    TaskEnvironment environment;
    // Where the device keeps its advertising identifier.
    TestHome home;
    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
    std::shared_ptr<ZADSlot> slot;
    FakeWebViewEngine* adPage = nullptr;
    FakeWebViewEngine* corePage = nullptr;
};

TEST_F(SlotTest, ALoadWalksTheStatesToAValidAdAndReportsItOnTheMainThread) {
    EXPECT_EQ(slot->state(), ZADSlot::Idle);
    EXPECT_DOUBLE_EQ(slot->reloadInterval(), 60.0);
    startLoad();
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
    EXPECT_TRUE(slot->isMakingRequest());
    EXPECT_EQ(ZADMRAIDInterceptor::canInitWithRequestCount(), 1);
    ASSERT_TRUE(slot->adLoadActionTimeRecorder());
    EXPECT_EQ(slot->adLoadActionTimeRecorder()->action(), "load_ad_ios");

    slot->loadAdHeaders(readyAd("  <p>ad</p>\n"), {});
    EXPECT_EQ(slot->state(), ZADSlot::Fetching);
    environment.runUntilIdle();
    EXPECT_EQ(slot->state(), ZADSlot::Rendering);
    EXPECT_EQ(adPage->calls.back(), "html https://ads.test/ad");
    EXPECT_THAT(owner->heard, ElementsAre("ad view"));

    adPage->finishLoad();
    environment.runUntilIdle();
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    EXPECT_FALSE(slot->isMakingRequest());
    EXPECT_EQ(ZADMRAIDInterceptor::canInitWithRequestCount(), 0);
    EXPECT_TRUE(slot->ad());
    EXPECT_FALSE(slot->loadingAd());
    EXPECT_GT(slot->adViewEvents()->timeLastLoaded(), 0u);
    EXPECT_FALSE(ZADSlotRendering::adView(*slot->adViewEvents())->isHidden());
    EXPECT_THAT(owner->heard, ElementsAre("ad view", "finished"));
    EXPECT_TRUE(owner->allOnMainThread);
    EXPECT_THAT(adLines(),
                ElementsAre("ad: load unit-1 banner 320x50", "ad: received unit-1 banner 320x50",
                            "ad: impression unit-1 banner 320x50"));
    const auto completed = slot->adLoadActionTimeRecorder()->completedVariables();
    for (const char* variable : {"arf_ios", "awr_ios", "ttc_ios"}) {
        EXPECT_TRUE(completed.contains(variable)) << variable;
    }
}

// A load reports its latency when it ends: the variables it measured, the engine's version,
// and on failure the error's description; the slot's end reports what is left.
TEST_F(SlotTest, ALoadReportsItsLatencyWhenItSucceedsOrFails) {
    LatencyReportServer server;
    ASSERT_TRUE(server.start());
    reportLatency(1, server.url());
    const auto value = [](const httplib::Params& params, const char* key) {
        auto found = params.find(key);
        return found == params.end() ? std::string("(none)") : found->second;
    };
    const auto variables = [&value](const httplib::Params& params) {
        std::vector<std::string> names;
        std::string it = value(params, "it");
        for (size_t from = 0; from < it.size();) {
            const size_t comma = std::min(it.find(',', from), it.size());
            const std::string entry = it.substr(from, comma - from);
            names.push_back(entry.substr(0, entry.find('.')));
            from = comma + 1;
        }
        std::sort(names.begin(), names.end());
        return names;
    };

    // Each step takes a moment: an interval of no length says nothing and is not sent.
    const auto aMomentLater = [this] { environment.mockClock().advance(0.05); };
    startLoad();
    aMomentLater();
    fetch(readyAd("<p>ad</p>"));
    aMomentLater();
    adPage->finishLoad();
    environment.runUntilIdle();
    ASSERT_EQ(slot->state(), ZADSlot::ValidAd);
    {
        const auto reports = server.reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(value(reports[0], "action"), "load_ad_ios");
        EXPECT_EQ(value(reports[0], "s"), "vire_sdk");
        EXPECT_EQ(value(reports[0], "sdkVersion"), ZADRequest::sdkVersion());
        EXPECT_EQ(value(reports[0], "rqe"), "(none)");
        EXPECT_THAT(variables(reports[0]), ElementsAre("arf_ios", "awr_ios", "ttc_ios"));
    }

    startLoad();
    aMomentLater();
    fetch(readyAd(" \n\t ")); // white space: no fill
    ASSERT_EQ(slot->state(), ZADSlot::Failed);
    {
        const auto reports = server.reports();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(value(reports[1], "rqe"),
                  ZADRequestError::errorWithCode(ZADRequestError::NoFill)->localizedDescription());
        EXPECT_THAT(variables(reports[1]), ElementsAre("arf_ios"));
    }
}

TEST_F(SlotTest, ALoadCutShortByTheSlotsEndReportsWhatItMeasured) {
    LatencyReportServer server;
    ASSERT_TRUE(server.start());
    reportLatency(1, server.url());
    // A load cut short by the slot's end (here one fetching a ready ad, which no core page
    // holds on to): the variables it finished go out then.
    loadReadyAdFromTheExtras();
    ASSERT_EQ(slot->state(), ZADSlot::Fetching);
    environment.mockClock().advance(0.05);
    slot->adLoadActionTimeRecorder()->endTimingVariableWithName("arf_ios");
    std::weak_ptr<ZADSlot> gone = slot;
    slot.reset();
    environment.runUntilIdle();
    ASSERT_TRUE(gone.expired());
    const auto reports = server.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].find("action")->second, "load_ad_ios");
    EXPECT_NE(reports[0].find("it")->second.find("arf_ios."), std::string::npos);
    freshSlot();
}

TEST_F(SlotTest, ASlotGoingAtExitAsksNothingOfWhatHasGone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            reportLatency(1, "http://127.0.0.1:9/csi");
            loadReadyAdFromTheExtras();
            environment.mockClock().advance(0.05);
            slot->adLoadActionTimeRecorder()->endTimingVariableWithName("arf_ios");
            if (slot->adLoadActionTimeRecorder()->completedVariables().empty()) {
                std::exit(2);
            }
            // Held from before the program started: it goes after the shared objects.
            slotGoingAtExit = std::exchange(slot, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Which states let a new load start: the ones where none is under way, and not the final
// one. A load under way is replaced only when the owner lets it be preempted.
TEST_F(SlotTest, EachStateAllowsANewLoadOrNot) {
    struct Case {
        ZADSlot::State state;
        std::optional<bool> preempt;
        bool starts;
    };
    const Case cases[] = {
        {ZADSlot::Idle, std::nullopt, true},
        {ZADSlot::SDKCoreFailed, std::nullopt, true},
        {ZADSlot::RequestingAdURL, std::nullopt, false},
        {ZADSlot::ReceivedAdURL, std::nullopt, false},
        {ZADSlot::Fetching, std::nullopt, false},
        {ZADSlot::Rendering, false, false},
        {ZADSlot::Rendering, true, true},
        {ZADSlot::Fetching, true, true},
        {ZADSlot::ValidAd, std::nullopt, true},
        {ZADSlot::Failed, std::nullopt, true},
        {ZADSlot::Invalidated, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        auto fresh = RenderedSlot::make();
        fresh->setSlotDelegate(owner);
        fresh->setState(c.state);
        owner->preempt = c.preempt;
        EventLog::clear();
        fresh->loadRequest(ZADRequest::request());
        EXPECT_EQ(adLines().size(), c.starts ? 1u : 0u);
        EXPECT_EQ(fresh->state(), c.starts ? ZADSlot::RequestingAdURL : c.state);
        environment.runUntilIdle();
    }
}

// A ready ad or an ad URL in the request's extras goes straight to the fetch (states
// 0, 2, 0, 4), never to the core page.
TEST_F(SlotTest, AReadyAdOrAdURLInTheExtrasSkipsTheCorePage) {
    using Dictionary = PlistValue::Dictionary;
    struct Case {
        std::string name;
        bool interstitial;
        Dictionary extras;
        std::string adClass; // of the loading ad; empty: the core page is asked
        uint64_t orientations;
        double reloadInterval;
        std::string pageBaseURL; // what the ad page was loaded with; empty: the fetch fails
        bool MRAIDAllowed;
    };
    const Dictionary readyBanner{{"ad_html", PlistValue("<p>ready</p>")},
                                 {"ad_base_url", PlistValue("https://ads.test/base")},
                                 {"refresh_rate", PlistValue(int64_t{45})}};
    const Case cases[] = {
        {"a ready banner",
         false,
         {{"_ad", PlistValue(readyBanner)}, {"_orientation", PlistValue("l")}},
         "ZADBannerAd",
         24,
         45,
         "https://ads.test/base",
         false},
        {"a ready interstitial",
         true,
         {{"_ad", PlistValue(readyBanner)}},
         "ZADInterstitialAd",
         30,
         60,
         "https://ads.test/base",
         false},
        {"an ad URL",
         false,
         {{"_requestUrl", PlistValue("https://ads.test/ads?unit=1")},
          {"_orientation", PlistValue("p")}},
         "ZADAd",
         6,
         60,
         "", // fetched for real: nothing here leaves the machine
         true},
        {"an orientation alone", false, {{"_orientation", PlistValue("p")}}, "", 0, 60, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZADMRAIDInterceptor::resetForTesting();
        auto fresh = RenderedSlot::make();
        auto page = FakeWebViewEngine::latest();
        ASSERT_NE(page, nullptr) << "the slot's ad view made no engine";
        fresh->setAdTypeAndReloadRequest(
            c.interstitial
                ? ZADAdType::interstitialAdType()
                : ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(320, 50))),
            false);
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(c.extras);
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        fresh->loadRequest(request);
        if (c.adClass.empty()) {
            EXPECT_EQ(fresh->state(), ZADSlot::RequestingAdURL);
            continue;
        }
        EXPECT_EQ(fresh->state(), ZADSlot::Fetching);
        EXPECT_EQ(ZADMRAIDInterceptor::canInitWithRequestCount(), 1);
        EXPECT_EQ(ZADMRAIDInterceptor::isAllowed(), c.MRAIDAllowed);
        ASSERT_TRUE(fresh->loadingAd());
        EXPECT_EQ(fresh->loadingAd()->className(), c.adClass);
        EXPECT_EQ(fresh->loadingAd()->supportedOrientations(), c.orientations);
        EXPECT_DOUBLE_EQ(fresh->reloadInterval(), c.reloadInterval);
        environment.runUntilIdle();
        if (c.pageBaseURL.empty()) {
            EXPECT_EQ(fresh->state(), ZADSlot::Failed);
            continue;
        }
        EXPECT_EQ(fresh->state(), ZADSlot::Rendering);
        EXPECT_EQ(page->calls.back(), "html " + c.pageBaseURL);
    }
}

TEST_F(SlotTest, TheCorePageGetsTheUnitTheSizeAndTheRequestID) {
    startLoad();
    slot->setRequestID("7");
    auto parameters = slot->requestParameters().value();
    EXPECT_EQ(parameters["slotname"], PlistValue("unit-1"));
    EXPECT_FALSE(parameters.contains("format"));
    EXPECT_EQ(parameters["request_id"], PlistValue("7"));
    EXPECT_EQ(parameters["js"], PlistValue(ZADRequest::sdkVersion()));

    slot->setAdTypeAndReloadRequest(ZADAdType::interstitialAdType(), false);
    parameters = slot->requestParameters().value();
    EXPECT_EQ(parameters["format"], PlistValue("interstitial_mb"));
    EXPECT_FALSE(parameters.contains("sz"));
}

TEST_F(SlotTest, EachLoadSendsTheDevicesFreshPosition) {
    auto locationService = ZADLocationService::sharedInstance();
    ASSERT_TRUE(locationService);
    ASSERT_TRUE(LocationSettings{}.writeToHome(home.path()));
    // Allowed by the user but not by the server and the last ad response: no position.
    startLoad();
    EXPECT_FALSE(slot->requestParameters().value().contains("uule"));

    locationService->setFeatureEnabled(true);
    locationService->setPublisherAuthorized(true);
    startLoad();
    auto uule = slot->requestParameters().value()["uule"];
    EXPECT_EQ(uule["lat"], PlistValue(375000000));
    EXPECT_EQ(uule["long"], PlistValue(-1222500000));
    EXPECT_EQ(uule["radius"], PlistValue(65000.0));

    // The device moved: the next load asks again.
    ASSERT_TRUE((LocationSettings{kCLAuthorizationStatusAuthorizedWhenInUse, true,
                                  CLLocation{{48.5, 2.25}, 10}})
                    .writeToHome(home.path()));
    startLoad();
    EXPECT_EQ(slot->requestParameters().value()["uule"]["lat"], PlistValue(485000000));
}

// The core page makes the ad record of the owner's kind, whatever the slot's ad type: an
// owner that is no ad format (or no owner) gets plain records.
TEST_F(SlotTest, TheCorePageMakesTheAdRecordOfTheOwnersKind) {
    struct Case {
        const char* name;
        std::optional<long> kind;
        long requested;
        const char* record;
    };
    const Case cases[] = {
        {"an owner of no format", std::nullopt, ZADSDKCoreControllerDelegate::kPlainAd, "ZADAd"},
        {"a banner view", ZADSDKCoreControllerDelegate::kBannerAd,
         ZADSDKCoreControllerDelegate::kBannerAd, "ZADBannerAd"},
        {"an interstitial", ZADSDKCoreControllerDelegate::kInterstitialAd,
         ZADSDKCoreControllerDelegate::kInterstitialAd, "ZADInterstitialAd"},
    };
    bool corePageLoaded = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->adObjectType = c.kind;
        EXPECT_EQ(slot->requestedAdType(), c.requested);
        startLoad();
        if (!std::exchange(corePageLoaded, true)) {
            loadCorePage();
        }
        corePageSends(
            "loadAd?request_id=ID&fetched_ad=%7B%22ad_html%22%3A%22%3Cp%3Ead%3C%2Fp%3E%22%"
            "2C%22ad_base_url%22%3A%22https%3A%2F%2Fads.test%2F%22%7D");
        adPage->finishLoad();
        environment.runUntilIdle();
        ASSERT_EQ(slot->state(), ZADSlot::ValidAd);
        EXPECT_EQ(slot->ad()->className(), c.record);
    }
    slot->setSlotDelegate({});
    EXPECT_EQ(slot->requestedAdType(), ZADSDKCoreControllerDelegate::kPlainAd);
}

// The size an HTML ad's response announces ("x-rozu-ad-size") is taken by an owner that
// lists it among its valid sizes: told first when it differs from the current size, set
// without a reload, and the ad view takes the owner's bounds. Any other announcement leaves
// the owner's size and the ad view alone. Either way it is taken once.
TEST_F(SlotTest, AnAnnouncedAdSizeIsTakenWhenTheOwnerListsIt) {
    struct Case {
        const char* name;
        std::optional<std::string> announced;
        bool listsSizes;
        bool interstitial;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"another valid size",
         "300x250",
         true,
         false,
         {"ad view", "will resize 300x250", "size 300x250", "finished"}},
        {"a valid custom size",
         "200x200",
         true,
         false,
         {"ad view", "will resize 200x200 custom", "size 200x200 custom", "finished"}},
        {"the current size", "320x50", true, false, {"ad view", "size 320x50", "finished"}},
        {"a size not listed", "728x90", true, false, {"ad view", "finished"}},
        {"an owner without valid sizes", "300x250", false, false, {"ad view", "finished"}},
        {"no announcement", std::nullopt, true, false, {"ad view", "finished"}},
        {"an interstitial", "300x250", true, true, {"ad view", "finished"}},
    };
    const CGRect adViewFrame = CGRectMake(0, 0, 320, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshSlot();
        if (c.interstitial) {
            slot->setAdTypeAndReloadRequest(ZADAdType::interstitialAdType(), false);
        }
        owner->heard.clear();
        owner->sizes.reset();
        if (c.listsSizes) {
            owner->sizes =
                std::vector{ZADAdSizeToValue(kZADAdSizeBanner), ZADAdSizeToValue(kZADAdSizeInvalid),
                            ZADAdSizeToValue(kZADAdSizeMediumRectangle),
                            ZADAdSizeToValue(ZADAdSizeMakeFromSize(CGSizeMake(200, 200)))};
        }
        owner->ownBounds = CGRectMake(0, 0, 300, 250);
        ZADSlotRendering::adView(*slot->adViewEvents())->setFrame(adViewFrame);
        PlistValue::Dictionary headers;
        if (c.announced) {
            headers["x-rozu-ad-size"] = PlistValue(*c.announced);
        }
        startLoad();
        fetch(readyAd("<p>ad</p>"), headers);
        adPage->finishLoad();
        environment.runUntilIdle();
        EXPECT_EQ(owner->heard, c.heard);
        const bool taken = c.heard.size() > 2;
        EXPECT_EQ(ZADSlotRendering::adView(*slot->adViewEvents())->frame(),
                  taken ? *owner->ownBounds : adViewFrame);
        EXPECT_EQ(slot->newAdSize(), CGSizeZero);
    }
}

// The response's switches reach the ad view: "x-rozu-disable-activation-and-scroll" stops
// the page scrolling (until an ad without it), and "x-rozu-debug-dialog" is the ad view's
// debug text (none for an ad without it).
TEST_F(SlotTest, TheResponsesScrollSwitchAndDebugTextReachTheAdView) {
    struct Case {
        const char* name;
        PlistValue::Dictionary headers;
        bool scrolls;
        std::optional<std::string> debugText;
    };
    const Case cases[] = {
        {"scrolling off, with a debug text",
         {{"x-rozu-disable-activation-and-scroll", PlistValue("1")},
          {"x-rozu-debug-dialog", PlistValue("creative 42")}},
         false,
         "creative 42"},
        {"neither", {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startLoad();
        fetch(readyAd("<p>ad</p>"), c.headers);
        adPage->finishLoad();
        environment.runUntilIdle();
        ASSERT_EQ(slot->state(), ZADSlot::ValidAd);
        const auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
        EXPECT_EQ(adView->scrollView()->isScrollEnabled(), c.scrolls);
        EXPECT_EQ(adView->adDebugDialogString(), c.debugText);
    }
}

TEST_F(SlotTest, TheSizeKeysFollowTheAdTypeAndWhatTheOwnerAnswers) {
    const auto sizes = std::vector{ZADAdSizeToValue(ZADAdSizeMakeFromSize(CGSizeMake(320, 50))),
                                   ZADAdSizeToValue(kZADAdSizeInvalid),
                                   NSValue::valueWithCGAffineTransform(CGAffineTransformIdentity),
                                   ZADAdSizeToValue(ZADAdSizeMakeFromSize(CGSizeMake(300, 250)))};
    struct Case {
        const char* name;
        ZADAdSize size;
        bool interstitial;
        PlistValue::Dictionary present;
        std::vector<std::string> absent;
    };
    const PlistValue frame(
        PlistValue::Dictionary{{"x", 10.0}, {"y", 20.0}, {"w", 320.0}, {"h", 50.0}});
    const PlistValue bounds(
        PlistValue::Dictionary{{"x", 0.0}, {"y", 0.0}, {"w", 320.0}, {"h", 50.0}});
    const Case cases[] = {
        // Of the valid sizes, those that are ad sizes, in their order.
        {"listed sizes",
         ZADAdSizeMakeFromSize(CGSizeMake(320, 50)),
         false,
         {{"sz", "320x50|300x250"}, {"ad_frame", frame}, {"ad_bounds", bounds}},
         {"format", "smart_w", "smart_h"}},
        {"fluid", kZADAdSizeFluid, false, {{"format", "320x50_mb"}, {"fluid", "height"}}, {"sz"}},
        {"smart banner",
         kZADAdSizeSmartBannerPortrait,
         false,
         {{"smart_w", "full"}, {"smart_h", "auto"}},
         {}},
        {"full width", ZADAdSizeMakeFullWidth(90), false, {{"smart_w", "full"}}, {"smart_h"}},
        {"interstitial",
         kZADAdSizeInvalid,
         true,
         {{"format", "interstitial_mb"}},
         {"sz", "ad_frame", "ad_bounds"}},
    };
    owner->sizes = sizes;
    owner->ownFrame = CGRectMake(10, 20, 320, 50);
    ZADSlotRendering::adView(*slot->adViewEvents())->setFrame(CGRectMake(0, 0, 320, 50));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slot->setAdTypeAndReloadRequest(c.interstitial ? ZADAdType::interstitialAdType()
                                                       : ZADAdType::bannerAdTypeForSize(c.size),
                                        false);
        auto parameters = slot->requestParameters().value();
        for (const auto& [key, value] : c.present) {
            EXPECT_EQ(parameters[key], value) << key;
        }
        for (const auto& key : c.absent) {
            EXPECT_FALSE(parameters.contains(key)) << key;
        }
    }
    // An owner that names no sizes sends none: the frame tells the server the size.
    owner->sizes.reset();
    slot->setAdTypeAndReloadRequest(ZADAdType::bannerAdTypeForSize(kZADAdSizeMediumRectangle),
                                    false);
    const auto parameters = slot->requestParameters().value();
    EXPECT_FALSE(parameters.contains("sz"));
    EXPECT_EQ(parameters.at("ad_frame"), frame);
}

// Slots of one page view send one correlation id, and a reset moves them all to the next.
TEST_F(SlotTest, SlotsSharingACorrelatorSendItsValueUntilItIsReset) {
    auto correlator = ZADCorrelator::init();
    auto other = RenderedSlot::make();
    other->loadRequest(ZADRequest::request());
    startLoad();
    auto sent = [](ZADSlot& s) { return s.requestParameters().value()["correlation_id"]; };
    EXPECT_FALSE(slot->requestParameters().value().contains("correlation_id"));
    slot->setCorrelator(correlator);
    other->setCorrelator(correlator);
    const PlistValue first(correlator->correlationID());
    EXPECT_EQ(sent(*slot), first);
    EXPECT_EQ(sent(*other), first);
    correlator->reset();
    EXPECT_NE(sent(*slot), first);
    EXPECT_EQ(sent(*slot), sent(*other));
    other->cancelPendingAndFutureActions();
    environment.runUntilIdle();
}

TEST_F(SlotTest, TheServersSwitchesGoWithTheRequest) {
    startLoad();
    auto parameters = slot->requestParameters().value();
    EXPECT_EQ(parameters["force_https"], PlistValue("1"));
    for (const char* key : {"eid", "_forcePrefetch", "content_info", "d_imp_hdr", "pan"}) {
        EXPECT_FALSE(parameters.contains(key)) << key;
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBoolForKey(false, "/zivido/ads/use_https");
    defaults->setObjectForKey(PlistValue("31,32"), "/zivido/ads/experiment_id_string");
    defaults->setObjectForKey(PlistValue("true"), "/zivido/ads/prefetch_enabled");
    defaults->setObjectForKey(PlistValue("f00d"), "/zivido/ads/content_url_fingerprint");
    slot->setManualImpressionsEnabled(true);
    parameters = slot->requestParameters().value();
    EXPECT_FALSE(parameters.contains("force_https"));
    EXPECT_EQ(parameters["eid"], PlistValue("31,32"));
    EXPECT_EQ(parameters["_forcePrefetch"], PlistValue("1"));
    EXPECT_EQ(parameters["d_imp_hdr"], PlistValue("1"));
    EXPECT_EQ(parameters["content_info"],
              PlistValue(PlistValue::Dictionary{{"fingerprint", "f00d"}, {"v", 1}}));
}

TEST_F(SlotTest, TheServerHearsWhenTheEnginesCrashesAreNotReported) {
    startLoad();
    auto reporter = ZADCrashReporter::sharedInstance();
    reporter->setReportingEnabled(false);
    EXPECT_EQ(slot->requestParameters().value()["cre"], PlistValue("0"));
    reporter->setReportingEnabled(true);
    EXPECT_FALSE(slot->requestParameters().value().contains("cre"));
}

TEST_F(SlotTest, AFreshContentFingerprintIsSentAndKeptForTheRequestsAfterIt) {
    const std::string shown = "words the application shows on its screen";
    auto textView = UITextView::alloc();
    textView->setText(shown);
    auto controller = UIViewController::init();
    controller->setView(textView);
    auto window = UIWindow::alloc();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey(PlistValue("f00d"), "/zivido/ads/content_url_fingerprint");
    ZADApplication::sharedInstance()->startContentHashing();
    environment.fastForwardBy(10);
    auto content = ZADContent::initWithSequenceNumber(1);
    content->updateContentWithText(shown);
    const PlistValue expected(
        PlistValue::Dictionary{{"fingerprint", content->fingerprint()}, {"v", 1}});

    startLoad();
    EXPECT_EQ(slot->requestParameters().value()["content_info"], expected);
    EXPECT_EQ(defaults->objectForKey("/zivido/ads/content_url_fingerprint"),
              PlistValue(content->fingerprint()));
    // Served once, the record no longer scores above 0: the kept fingerprint goes instead.
    EXPECT_EQ(slot->requestParameters().value()["content_info"], expected);
}

TEST_F(SlotTest, EachRequestCarriesTheApplicationsStatisticsAndEarlierAdsStatistics) {
    auto application = ZADApplication::sharedInstance();
    auto earlierAd = ZADStatisticDictionary::initWithDelegate(application);
    earlierAd->setObjectForKeyShouldNotifyDelegate(PlistValue("3"), "viewed", true);
    environment.runUntilIdle();

    startLoad();
    auto signals = *slot->requestParameters().value()["quality_signals"].dictionary();
    const PlistValue::Dictionary app = *signals["app"].dictionary();
    EXPECT_EQ(app.at("seq_num"), PlistValue(1));
    EXPECT_EQ(app.at("session_id"), PlistValue(application->currentSession()->uniqueID()));
    EXPECT_EQ(signals["ads"],
              PlistValue(PlistValue::Array{PlistValue::Dictionary{{"viewed", "3"}}}));
    EXPECT_TRUE(application->pendingAdStatistics().empty()) << "the slot took them";

    // The load fails: they wait for the next request, which counts on.
    slot->loadAdURLWithParameters({{"errors", "none"}});
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    startLoad();
    signals = *slot->requestParameters().value()["quality_signals"].dictionary();
    EXPECT_EQ(signals["app"].dictionary()->at("seq_num"), PlistValue(2));
    EXPECT_EQ(signals["app"].dictionary()->at("session_id"), app.at("session_id"));
    EXPECT_EQ(signals["ads"].array()->size(), 1u);
}

// An ad's own statistics: the request it answers, its fetch and its load, on the engine
// clock; once loaded they travel with the next request.
TEST_F(SlotTest, ALoadedAdsStatisticsTravelWithTheNextRequest) {
    environment.fastForwardBy(5);
    startLoad();
    const PlistValue requested = slot->applicationStatistics().at("currts");
    environment.fastForwardBy(1);
    auto ad = readyAd("<p>ad</p>");
    slot->loadAdHeaders(ad, {});
    const auto fetched = static_cast<long long>(ZADMonotonicTimeInMilliseconds());
    environment.runUntilIdle();
    environment.fastForwardBy(2);
    adPage->finishLoad();
    environment.runUntilIdle();
    ASSERT_EQ(slot->state(), ZADSlot::ValidAd);
    const auto loaded = static_cast<long long>(ZADMonotonicTimeInMilliseconds());

    startLoad();
    auto signals = *slot->requestParameters().value()["quality_signals"].dictionary();
    ASSERT_TRUE(signals.contains("ads")) << "the loaded ad's statistics are not on the request";
    EXPECT_EQ(signals["ads"], PlistValue(PlistValue::Array{
                                  PlistValue::Dictionary{{"treq", requested},
                                                         {"tfetch", PlistValue(fetched)},
                                                         {"tresponse", PlistValue(fetched)},
                                                         {"tload", PlistValue(loaded)},
                                                         {"slotid", PlistValue("unit-1")},
                                                         {"seq_num", PlistValue(1)}}}));
}

TEST_F(SlotTest, TheServersAnswerCountsItsScenarioAndShapesTheAd) {
    struct Case {
        const char* scenario;
        PlistValue::Dictionary counted;
    };
    const Case cases[] = {
        {"offline_empty", {{"oar", 1}, {"losn", 1}}},
        {"offline_buffer", {{"oar", 1}, {"bas_off", 1}, {"losn", 1}}},
        {"online_buffer", {{"bas_on", 1}}},
        {"online_request", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ZADApplication::resetForTesting();
        freshSlot();
        startLoad();
        slot->loadAdURLWithParameters({{"url", "https://ads.test/a"},
                                       {"request_scenario", c.scenario},
                                       {"enable_auto_click_protection", "1"},
                                       {"interstitial_size_width", "300"},
                                       {"interstitial_size_height", "250"},
                                       {"cropped_content_threshold", "12.5"}});
        auto statistics = ZADApplication::sharedInstance()->statistics();
        for (const char* key : {"oar", "bas_off", "bas_on", "losn"}) {
            auto expected = c.counted.find(key);
            EXPECT_EQ(statistics->objectForKeyedSubscript(key),
                      expected == c.counted.end() ? PlistValue() : expected->second)
                << key;
        }
        ASSERT_TRUE(slot->loadingAd());
        EXPECT_TRUE(slot->loadingAd()->autoClickProtection()->enabled());
        EXPECT_EQ(slot->loadingAd()->size(), CGSizeMake(300, 250));
        EXPECT_DOUBLE_EQ(slot->loadingAd()->croppedContentThreshold(), 12.5);
    }
}

// A load holds one count on the interceptor, whatever roads it takes: preempting it keeps
// one count, a load that ends twice (the core page failing, then the load) gives back only
// its own, and a load cancelled or whose slot goes gives its count back; another slot's
// count stays through all of it.
TEST_F(SlotTest, ALoadHoldsOneInterceptorCountUntilItEndsIsCancelledOrItsSlotGoes) {
    const auto count = [] { return ZADMRAIDInterceptor::canInitWithRequestCount(); };
    startLoad();
    fetch(readyAd("<p>first</p>"));
    ASSERT_EQ(slot->state(), ZADSlot::Rendering);
    owner->preempt = true;
    slot->loadRequest(ZADRequest::request());
    ASSERT_EQ(slot->state(), ZADSlot::RequestingAdURL);
    EXPECT_EQ(count(), 1) << "preempted";

    auto other = RenderedSlot::make();
    other->setState(ZADSlot::RequestingAdURL);
    EXPECT_EQ(count(), 2);
    other->setState(ZADSlot::SDKCoreFailed);
    other->setState(ZADSlot::Failed);
    EXPECT_EQ(count(), 1) << "two ends of one load";
    other->setState(ZADSlot::Idle);
    other->setState(ZADSlot::RequestingAdURL);
    EXPECT_EQ(count(), 2);
    other.reset();
    EXPECT_EQ(count(), 1) << "a slot gone half-way";

    slot->cancelPendingActions();
    EXPECT_EQ(count(), 0) << "cancelled";
    ZADMRAIDInterceptor::disableCanInitWithRequest();
    EXPECT_EQ(count(), 0) << "a stray end stops at 0";
}

TEST_F(SlotTest, TheStateIsFinalOnceInvalidatedAndSettingTheSameStateChangesNothing) {
    slot->setState(ZADSlot::Idle);
    EXPECT_EQ(ZADMRAIDInterceptor::canInitWithRequestCount(), 0);
    slot->setState(ZADSlot::RequestingAdURL);
    slot->setState(ZADSlot::RequestingAdURL);
    EXPECT_EQ(ZADMRAIDInterceptor::canInitWithRequestCount(), 1);
    slot->setState(ZADSlot::Failed);
    EXPECT_EQ(ZADMRAIDInterceptor::canInitWithRequestCount(), 0);
    slot->invalidateState();
    for (auto state : {ZADSlot::Idle, ZADSlot::RequestingAdURL, ZADSlot::ValidAd}) {
        slot->setState(state);
        EXPECT_EQ(slot->state(), ZADSlot::Invalidated);
    }
    EXPECT_EQ(ZADMRAIDInterceptor::canInitWithRequestCount(), 0);
}

TEST_F(SlotTest, ASecondLoadWhileLoadingWaitsUnlessTheOwnerLetsItPreemptTheFirst) {
    startLoad();
    fetch(readyAd("<p>first</p>"));
    ASSERT_EQ(slot->state(), ZADSlot::Rendering);
    const auto firstRecorder = slot->adLoadActionTimeRecorder();

    slot->loadRequest(ZADRequest::request());
    EXPECT_EQ(slot->state(), ZADSlot::Rendering);
    EXPECT_EQ(slot->adLoadActionTimeRecorder(), firstRecorder);
    EXPECT_EQ(adLines().size(), 1u);

    owner->preempt = true;
    slot->loadRequest(ZADRequest::request());
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
    EXPECT_NE(slot->adLoadActionTimeRecorder(), firstRecorder);
    EXPECT_EQ(adLines().size(), 2u);

    // The preempted fetch is cancelled: its answer never reaches the slot.
    slot->loadAdHeaders(readyAd("<p>second</p>"), {});
    slot->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
    EXPECT_THAT(owner->heard, ElementsAre("ad view"));
}

TEST_F(SlotTest, EveryFailureEndsTheLoadWithItsRequestErrorOnTheMainThread) {
    const auto errorWith = [](long code) {
        return "failed com.zivido.ads " + std::to_string(code);
    };
    struct Case {
        std::string name;
        std::function<void(SlotTest&)> play;
        ZADSlot::State state;
        std::string heard;
        // The whole failure line, where its message matters.
        std::string line = {};
    };
    const Case cases[] = {
        {"the core page failed to load", [](SlotTest& t) { t.slot->failedJavaScriptFile(); },
         ZADSlot::SDKCoreFailed, errorWith(2)},
        {"the core page did not answer in time",
         [](SlotTest& t) {
             t.slot->adURLRequestDidFailWithError(
                 ZADRequestError::errorWithCode(ZADRequestError::Timeout));
         },
         ZADSlot::Failed, errorWith(5)},
        {"the core page refused the request",
         [](SlotTest& t) { t.slot->invalidJavaScriptRequest(); }, ZADSlot::Failed, errorWith(0)},
        {"the core page answered with errors",
         [](SlotTest& t) {
             t.slot->loadAdURLWithParameters({{"errors", "no ad"}});
         },
         ZADSlot::Failed, errorWith(0)},
        {"the response is only white space", [](SlotTest& t) { t.fetch(readyAd(" \n\t ")); },
         ZADSlot::Failed, errorWith(1)},
        {"the fetch found nothing to fetch", [](SlotTest& t) { t.fetch(ZADAd::init()); },
         ZADSlot::Failed, errorWith(1)},
        {"the ad page failed to load",
         [](SlotTest& t) {
             t.fetch(readyAd("<p>ad</p>"));
             t.adPage->failLoad(
                 NSURLErrorWithCode(NSURLErrorCannotConnectToHost, "https://ads.test/ad"));
         },
         ZADSlot::Failed, errorWith(2)},
        {"the ad page stopped answering and was ended",
         [](SlotTest& t) {
             t.fetch(readyAd("<p>ad</p>"));
             t.adPage->setResponsive(false);
             t.environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
         },
         ZADSlot::Failed, errorWith(ZADRequestError::InternalError),
         "ad: failed unit-1: error 11 " + std::string(ZADAdPageEnd::kStoppedAnsweringMessage)},
        {"a mediation answer with no mediation layer",
         [](SlotTest& t) {
             t.fetch(readyAd("{}"), {{"x-rozu-mediation", PlistValue("1")},
                                     {"content-type", PlistValue("application/json")}});
         },
         ZADSlot::Failed, errorWith(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->heard.clear();
        EventLog::clear();
        startLoad();
        ASSERT_EQ(slot->state(), ZADSlot::RequestingAdURL);
        c.play(*this);
        environment.runUntilIdle();
        EXPECT_EQ(slot->state(), c.state);
        ASSERT_FALSE(owner->heard.empty());
        EXPECT_EQ(owner->heard.back(), c.heard);
        EXPECT_TRUE(owner->allOnMainThread);
        EXPECT_EQ(ZADMRAIDInterceptor::canInitWithRequestCount(), 0);
        const auto lines = adLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[1].starts_with("ad: failed unit-1: error ")) << lines[1];
        if (!c.line.empty()) {
            EXPECT_EQ(lines[1], c.line);
        }
    }
}

// Answers of the core controller for a load the slot has moved on from (the time-out of a
// preempted request, a late answer, another request id's ad URL) change nothing.
TEST_F(SlotTest, AnswersForALoadTheSlotHasMovedOnFromAreDropped) {
    const std::pair<std::string, std::function<void(ZADSlot&)>> answers[] = {
        {"time-out",
         [](ZADSlot& s) {
             s.adURLRequestDidFailWithError(
                 ZADRequestError::errorWithCode(ZADRequestError::Timeout));
         }},
        {"invalid request", [](ZADSlot& s) { s.invalidJavaScriptRequest(); }},
        {"core page failed", [](ZADSlot& s) { s.failedJavaScriptFile(); }},
        {"ad URL",
         [](ZADSlot& s) {
             s.loadAdURLWithParameters({{"url", "https://ads.test/ads"}});
         }},
        {"ready ad", [](ZADSlot& s) { s.loadAdHeaders(readyAd("<p>late</p>"), {}); }},
    };
    loadAd();
    for (const auto& [name, answer] : answers) {
        answer(*slot);
        environment.runUntilIdle();
        EXPECT_EQ(slot->state(), ZADSlot::ValidAd) << name;
    }
    startLoad();
    slot->setRequestID("2");
    slot->loadAdURLWithParameters({{"request_id", "1"}, {"url", "https://ads.test/ads"}});
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
    slot->loadAdURLWithParameters({{"request_id", "2"}, {"url", "https://ads.test/ads"}});
    EXPECT_EQ(slot->state(), ZADSlot::Fetching);
    EXPECT_THAT(owner->heard, ElementsAre("ad view", "finished"));
}

TEST_F(SlotTest, ARefusalOfTheOwnerIsReportedWithoutAStateChange) {
    owner->shouldLoad = false;
    slot->loadRequest(ZADRequest::request());
    EXPECT_EQ(slot->state(), ZADSlot::Idle);
    EXPECT_THAT(owner->heard, ElementsAre("failed com.zivido.ads 0"));
    EXPECT_FALSE(slot->adLoadActionTimeRecorder());

    owner->refusal = makeError("owner", 9, "not now");
    slot->invalidateState();
    slot->loadRequest(ZADRequest::request());
    EXPECT_THAT(owner->heard, ElementsAre("failed com.zivido.ads 0", "failed owner 9"));
    EXPECT_EQ(slot->state(), ZADSlot::Invalidated);
}

TEST_F(SlotTest, ABackgroundApplicationLoadsOnlyWithBackgroundLoadingOn) {
    // Once launched (the launch itself may load in the background).
    ZADApplication::sharedInstance()->appDidFinishLaunching();
    UIApplication::sharedApplication()->enterBackground();
    slot->loadRequest(ZADRequest::request());
    EXPECT_EQ(slot->state(), ZADSlot::Idle);
    EXPECT_THAT(owner->heard, IsEmpty());

    // The server's reload switch is not the application's own.
    NSUserDefaults::standardUserDefaults()->setBoolForKey(true, "/zivido/ads/bg_reload_enabled");
    slot->loadRequest(ZADRequest::request());
    EXPECT_EQ(slot->state(), ZADSlot::Idle);
    ZADApplication::sharedInstance()->enableBackgroundAdLoading();
    slot->loadRequest(ZADRequest::request());
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
}

TEST_F(SlotTest, ASystemBelowTheMinimumLoadsNothing) {
    const std::pair<const char*, bool> cases[] = {
        {"5.1.1", false}, {"6.0", true}, {"10.3.3", true}};
    for (const auto& [version, loads] : cases) {
        // As a launch on that system: the device's facts are taken anew.
        UIDevice::currentDevice()->setSystemVersion(version);
        ZADDevice::resetForTesting();
        auto fresh = RenderedSlot::make();
        fresh->loadRequest(ZADRequest::request());
        EXPECT_EQ(fresh->state(), loads ? ZADSlot::RequestingAdURL : ZADSlot::Idle) << version;
    }
    EXPECT_THAT(owner->heard, IsEmpty());
}

TEST_F(SlotTest, TheResponseDelegateMayTakeTheAdOrFailTheLoad) {
    slot->setAdResponseDelegate(owner);
    owner->processResponse = false;
    startLoad();
    fetch(readyAd("<p>ad</p>"));
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    EXPECT_THAT(adPage->calls, IsEmpty());

    owner->responseError = makeError("owner", 4, "refused");
    startLoad();
    fetch(readyAd("<p>ad</p>"));
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    EXPECT_EQ(owner->heard.back(), "failed owner 4");
}

TEST_F(SlotTest, ReloadIntervalsBelowOneSecondTurnReloadingOff) {
    const std::pair<double, double> cases[] = {{0.5, 0}, {0.999, 0}, {1.0, 1.0}, {45, 45}, {-3, 0}};
    for (const auto& [given, kept] : cases) {
        slot->setReloadInterval(given);
        EXPECT_DOUBLE_EQ(slot->reloadInterval(), kept) << given;
    }
    slot->setReloadable(true);
    loadAd(0.5);
    EXPECT_FALSE(slot->isReloadTimerScheduled());
}

TEST_F(SlotTest, TheReloadTimerLoadsAgainWhenTheOwnerAgreesElseWaitsAnotherPeriod) {
    slot->setReloadable(true);
    loadAd(30);
    ASSERT_TRUE(slot->isReloadTimerScheduled());

    // Without the owner's yes the timer only comes round again.
    environment.fastForwardBy(30);
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    EXPECT_TRUE(slot->isReloadTimerScheduled());

    owner->shouldReload = true;
    environment.fastForwardBy(29.9);
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
    EXPECT_TRUE(slot->hasAutoRefreshed());
    EXPECT_EQ(adLines().back(), "ad: load unit-1 banner 320x50 (reload)");
}

TEST_F(SlotTest, AFullScreenPresentationAnywherePausesTheTimerAndItsEndResumesIt) {
    slot->setReloadable(true);
    owner->shouldReload = true;
    loadAd(30);
    environment.fastForwardBy(10);

    auto presenter = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        kAdModalViewControllerWillPresentFullScreen, presenter);
    EXPECT_FALSE(slot->isReloadTimerScheduled());
    environment.fastForwardBy(120);
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);

    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        kAdModalViewControllerDidDismissFullScreen, presenter);
    EXPECT_TRUE(slot->isReloadTimerScheduled());
    environment.fastForwardBy(29);
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    environment.fastForwardBy(1);
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
}

// Two presentations up: whatever would restart the timer while one of them is left (the
// other's end, the application coming back) leaves it stopped; the last one's end starts it.
TEST_F(SlotTest, TheReloadTimerWaitsForTheLastFullScreenPresentationToEnd) {
    const struct {
        const char* name;
        void (*whileOneIsLeft)(ZADFullScreenPresentations::Presentation& other);
    } cases[] = {
        {"the other ends", [](ZADFullScreenPresentations::Presentation& other) { other.end(); }},
        {"the application becomes active",
         [](ZADFullScreenPresentations::Presentation&) {
             NSNotificationCenter::defaultCenter()->postNotificationNameObject(
                 UIApplicationDidBecomeActiveNotification, nullptr);
         }},
    };
    slot->setReloadable(true);
    owner->shouldReload = true;
    loadAd(30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto interstitial = ZADFullScreenPresentations::begin(nullptr);
        auto other = ZADFullScreenPresentations::begin(nullptr);
        c.whileOneIsLeft(other);
        EXPECT_FALSE(slot->isReloadTimerScheduled());
        environment.fastForwardBy(120);
        EXPECT_EQ(slot->state(), ZADSlot::ValidAd);

        other.end();
        interstitial.end();
        EXPECT_TRUE(slot->isReloadTimerScheduled());
        slot->deactivateReloadTimer();
    }
}

TEST_F(SlotTest, AFullScreenPresentationPausesTheVideoOfAnAdInAWindowOnly) {
    auto adView = SlotVideo::setUp(*slot);
    ASSERT_NE(adView, nullptr);
    auto& media = *FakeAVPlayerEngine::latest();
    adView->videoHost()->videoPlayer()->playNativePlayer();

    // Out of any window: the video plays on.
    auto presenter = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        kAdModalViewControllerWillPresentFullScreen, presenter);
    EXPECT_TRUE(media.playing);

    auto window = UIWindow::alloc();
    window->addSubview(adView);
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        kAdModalViewControllerWillPresentFullScreen, presenter);
    EXPECT_FALSE(media.playing);
    adView->removeFromSuperview();
}

// An ad whose video a full-screen presentation paused (another interstitial over a shown
// one, or a browser over a banner) plays on once everything above it has gone; a video
// that was not playing stays paused.
TEST_F(SlotTest, AVideoPausedForAFullScreenPlaysOnOnceEverythingAboveItHasGone) {
    auto adView = SlotVideo::setUp(*slot);
    ASSERT_NE(adView, nullptr);
    auto& media = *FakeAVPlayerEngine::latest();
    auto window = UIWindow::alloc();
    window->addSubview(adView);

    adView->videoHost()->videoPlayer()->playNativePlayer();
    auto otherAd = ZADFullScreenPresentations::begin(nullptr); // another ad over this one
    auto browser = ZADFullScreenPresentations::begin(nullptr); // a browser over that one
    EXPECT_FALSE(media.playing);
    browser.end();
    EXPECT_FALSE(media.playing) << "played again while another ad still covered it";
    otherAd.end();
    EXPECT_TRUE(media.playing);

    adView->videoHost()->videoPlayer()->pauseNativePlayer(); // the page's own pause
    ZADFullScreenPresentations::begin(nullptr).end();
    EXPECT_FALSE(media.playing) << "a video the page had paused started by itself";
    adView->removeFromSuperview();
}

// A slot made while another ad is up full screen: its page's play waits until the last
// presentation has ended, and a pause of the page's in between drops it.
TEST_F(SlotTest, APagesPlayUnderAnotherFullScreenAdWaitsForTheLastOneToEnd) {
    const struct {
        const char* name;
        std::vector<const char*> pageActions;
        bool playsAtTheEnd;
    } cases[] = {
        {"play", {"play"}, true},
        {"play then pause", {"play", "pause"}, false},
        {"pause then play", {"pause", "play"}, true},
    };
    auto adView = SlotVideo::setUp(*slot);
    ASSERT_NE(adView, nullptr);
    ASSERT_NE(adView->slot(), nullptr);
    auto& media = *FakeAVPlayerEngine::latest();
    auto window = UIWindow::alloc();
    window->addSubview(adView);
    const auto handler = ZADVideoPlayerZMSGHandler::init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto interstitial = ZADFullScreenPresentations::begin(nullptr);
        auto browser = ZADFullScreenPresentations::begin(nullptr);
        for (const char* action : c.pageActions) {
            handler->handleNotificationAdView(
                ZADNotification::initWithNameParameters("video", {{"action", action}}), adView);
        }
        EXPECT_FALSE(media.playing);
        browser.end();
        EXPECT_FALSE(media.playing) << "played while an interstitial was still up";
        interstitial.end();
        EXPECT_EQ(media.playing, c.playsAtTheEnd);
        adView->videoHost()->pauseForPage();
    }
    adView->removeFromSuperview();
}

// The ad's own full-screen screen lets its page's video play, unless another ad's screen is
// up as well; once its own screen has gone, a play waits for another ad's screen still up,
// as under any other, and starts when it goes.
TEST_F(SlotTest, APagesPlayAfterItsOwnScreenHasGoneWaitsForAnotherAdsScreen) {
    auto adView = SlotVideo::setUp(*slot);
    ASSERT_NE(adView, nullptr);
    auto& media = *FakeAVPlayerEngine::latest();
    auto window = UIWindow::alloc();
    window->addSubview(adView);
    const auto handler = ZADVideoPlayerZMSGHandler::init();
    const auto play = [&] {
        handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("video", {{"action", "play"}}), adView);
    };
    const auto events = slot->adViewEvents();
    events->setIntermission(ZADIntermission::initWithSlot(events));
    const auto ownScreen = std::make_shared<NSObject>();
    events->intermission()->addParticipant(ownScreen);
    play();
    EXPECT_TRUE(media.playing) << "held under the ad's own screen";
    adView->videoHost()->pauseForPage();

    auto otherAd = ZADFullScreenPresentations::begin(nullptr);
    play();
    EXPECT_FALSE(media.playing) << "played under another ad's screen over its own";
    events->intermission()->participantDidRelinquishScreen(ownScreen);
    play();
    EXPECT_FALSE(media.playing) << "played under another ad's screen";
    otherAd.end();
    EXPECT_TRUE(media.playing);
    adView->videoHost()->pauseForPage();
    adView->removeFromSuperview();
}

// The slot, its ad view, the opener and the fetcher are the main thread's: an entry called
// from another thread stops a debug build there, naming it.
TEST_F(SlotTest, TheMainThreadsAdObjectsStopADebugBuildWhenCalledFromAnotherThread) {
    if (!DCHECK_IS_ON()) {
        GTEST_SKIP() << "the thread checks run in the debug builds";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
    const auto opener = ZADOpener::init();
    const auto fetcher = ZADAdFetcher::init();
    const struct {
        const char* entry;
        std::function<void()> call;
    } cases[] = {
        {"loadRequest", [&] { slot->loadRequest(ZADRequest::request()); }},
        {"setAdUnitID", [&] { slot->setAdUnitID("unit-2"); }},
        {"adWasClicked", [&] { slot->adViewEvents()->adWasClicked(); }},
        {"postJSNotificationUserInfo",
         [&] { adView->postJSNotificationUserInfo("volume", std::nullopt); }},
        {"openBrowserToURLSupportedOrientations",
         [&] {
             opener->openBrowserToURLSupportedOrientations(
                 NSURL::URLWithString("https://ads.test/"), UIInterfaceOrientationMaskAll);
         }},
        {"cancel", [&] { fetcher->cancel(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_DEATH(std::thread(c.call).join(),
                     std::string(c.entry) + ": called off the main thread");
    }
}

TEST_F(SlotTest, AfterAFailedFetchTheTimerWaitsForTheApplicationToBecomeActiveAgain) {
    slot->setReloadable(true);
    owner->shouldReload = true;
    startLoad();
    auto ad = readyAd(" ", 30); // white space: no fill, after the timer was restarted
    fetch(ad);
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    EXPECT_TRUE(slot->isReloadTimerScheduled());

    UIApplication::sharedApplication()->enterBackground();
    EXPECT_FALSE(slot->isReloadTimerScheduled());
    UIApplication::sharedApplication()->enterForeground();
    EXPECT_TRUE(slot->isReloadTimerScheduled());
    environment.fastForwardBy(30);
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
}

TEST_F(SlotTest, CustomRenderedAdsWaitForAPlacementAndTheOwnerMayRefuseThem) {
    slot->setReloadable(true);
    startLoad();
    auto ad = readyAd("<p>custom</p>");
    const PlistValue::Dictionary customRendering{
        {"x-rozu-custom-rendering-allowed", PlistValue("true")}};
    fetch(ad, customRendering);
    EXPECT_EQ(slot->pendingCustomRenderingAd(), ad);
    EXPECT_FALSE(slot->reloadable());
    EXPECT_THAT(owner->heard, IsEmpty());

    auto placement = std::make_shared<NSObject>();
    slot->setPlacement(placement);
    EXPECT_FALSE(slot->pendingCustomRenderingAd());
    EXPECT_FALSE(slot->ad()); // refused: the ad shown before (none) is back
    EXPECT_THAT(owner->heard, ElementsAre("render custom", "failed com.zivido.ads 12"));
    EXPECT_EQ(slot->state(), ZADSlot::Failed); // so that the next load may start

    owner->rendersCustomAds = true;
    owner->heard.clear();
    startLoad();
    fetch(ad, customRendering);
    EXPECT_EQ(slot->ad(), ad);
    EXPECT_THAT(owner->heard, ElementsAre("render custom"));
}

TEST_F(SlotTest, ANewAdTypeReloadsOnlyASlotThatHasLoadedBefore) {
    slot->setAdTypeAndReloadRequest(
        ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(300, 250))), true);
    EXPECT_EQ(slot->state(), ZADSlot::Idle);
    EXPECT_TRUE(ZADSlotRendering::adView(*slot->adViewEvents())->isHidden());
    EXPECT_THAT(adLines(), IsEmpty());

    loadAd();
    slot->setAdTypeAndReloadRequest(
        ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(300, 250))), true);
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd); // the same type: nothing
    slot->setAdTypeAndReloadRequest(
        ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(728, 90))), true);
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
    EXPECT_EQ(adLines().back(), "ad: load unit-1 banner 728x90");
}

TEST_F(SlotTest, AnEndedSlotLoadsAndTellsNothingMore) {
    slot->setReloadable(true);
    owner->shouldReload = true;
    loadAd(30);
    slot->cancelPendingAndFutureActions();
    EXPECT_EQ(slot->state(), ZADSlot::Invalidated);
    EXPECT_FALSE(slot->isReloadTimerScheduled());
    EXPECT_FALSE(slot->slotDelegate());
    environment.fastForwardBy(60);
    slot->loadRequest(ZADRequest::request());
    EXPECT_EQ(slot->state(), ZADSlot::Invalidated);

    auto container = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
    container->addSubview(ZADSlotRendering::adView(*slot->adViewEvents()));
    slot->invalidate();
    EXPECT_FALSE(ZADSlotRendering::adView(*slot->adViewEvents()));
    EXPECT_THAT(container->subviews(), IsEmpty());
}

TEST_F(SlotTest, ASlotGoneMidLoadIsNeverCalledBack) {
    // A ready ad: the fetch is under way and nothing else holds the slot.
    loadReadyAdFromTheExtras();
    ASSERT_EQ(slot->state(), ZADSlot::Fetching);
    std::weak_ptr<ZADSlot> gone = slot;
    slot.reset();
    environment.runUntilIdle();
    EXPECT_TRUE(gone.expired());
    EXPECT_THAT(owner->heard, IsEmpty());
}

TEST_F(SlotTest, TheFirstLoadOfTheProcessSaysHowToGetTestAdsOnce) {
    CapturedLog log;
    startLoad();
    slot->cancelLoad();
    startLoad();
    environment.runUntilIdle();
    EXPECT_THAT(
        log.lines(),
        ElementsAre("<Zivido> To get test ads on this device, call: request.testDevices = @[ @\"" +
                    ZADDevice::sharedInstance()->deviceIdentifier() + "\" ];"));
}

TEST_F(SlotTest, WithTrackingLimitedTheHintSaysSo) {
    ASIdentifierManager::sharedManager()->setAdvertisingTrackingEnabled(false);
    CapturedLog log;
    startLoad();
    environment.runUntilIdle();
    EXPECT_THAT(log.lines(), ElementsAre("<Zivido> Advertising tracking may be disabled. To get "
                                         "test ads on this device, enable advertising tracking."));
}

TEST_F(SlotTest, ItsDescriptionNamesTheAdUnit) {
    EXPECT_THAT(slot->description(),
                testing::MatchesRegex("<ZADSlot: 0x[0-9a-f]+>\nad unit ID:unit-1"));
}

// The whole road: slot, core controller, scripted core page and back. The page's error
// answer and its refusal of the request reach the owner as request errors of code 0, on the
// main thread, and end the load.
TEST_F(SlotTest, TheCorePagesErrorAndRefusalEndTheLoadAsInvalidRequestErrors) {
    const std::pair<std::string, std::string> answers[] = {
        {"an error answer", "loadAdURL?request_id=ID&errors=no%20fill"},
        {"an invalid request", "invalidRequest?request_id=ID&errors=unknown%20unit"},
    };
    for (const auto& [name, message] : answers) {
        SCOPED_TRACE(name);
        owner->heard.clear();
        startLoad();
        if (slot->requestID().empty()) {
            loadCorePage();
        }
        ASSERT_FALSE(slot->requestID().empty());
        EventLog::clear();
        corePageSends(message);
        EXPECT_EQ(slot->state(), ZADSlot::Failed);
        EXPECT_THAT(owner->heard, ElementsAre("failed com.zivido.ads 0"));
        EXPECT_TRUE(owner->allOnMainThread);
        const auto lines = adLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], "ad: failed unit-1: error 0 " + ZADRequestError::standardMessageForCode(
                                                                ZADRequestError::InvalidRequest));
    }
}

// A slot asks again while its first ask is still awaited (it was preempted, or a new ad type
// reloaded it): none of the first ask's answers, nor its time-out, ends or takes over the
// second load, which goes on to its ad.
TEST_F(SlotTest, AnOldAsksAnswerOrTimeOutNeverEndsTheNextLoad) {
    const std::pair<std::string, std::function<void(SlotTest&)>> reasks[] = {
        {"preempted",
         [](SlotTest& t) {
             t.owner->preempt = true;
             t.slot->loadRequest(ZADRequest::request());
         }},
        {"a new ad type",
         [](SlotTest& t) {
             const double width = t.slot->adType()->adSize().size.width == 300 ? 728 : 300;
             t.slot->setAdTypeAndReloadRequest(
                 ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(width, 90))),
                 true);
         }},
    };
    const std::pair<std::string, std::string> oldEvents[] = {
        {"its time-out", ""},
        {"its refusal", "invalidRequest?request_id=OLD"},
        {"its error answer", "loadAdURL?request_id=OLD&errors=late"},
        {"its ad URL", "loadAdURL?request_id=OLD&url=https%3A%2F%2Fads.test%2Fold"},
        {"its ready ad", "loadAd?request_id=OLD&fetched_ad=%7B%22ad_html%22%3A%22old%22%7D"},
    };
    for (const auto& [reaskName, reask] : reasks) {
        for (const auto& [eventName, message] : oldEvents) {
            SCOPED_TRACE(reaskName + ", then " + eventName);
            owner->heard.clear();
            owner->preempt.reset();
            startLoad();
            if (slot->requestID().empty()) {
                loadCorePage();
            }
            const std::string old = slot->requestID();
            ASSERT_FALSE(old.empty());
            environment.fastForwardBy(5);
            reask(*this);
            EXPECT_TRUE(slot->requestID().empty()) << "a new ask clears the id";
            environment.runUntilIdle();
            ASSERT_EQ(slot->state(), ZADSlot::RequestingAdURL);
            ASSERT_NE(slot->requestID(), old);

            if (message.empty()) {
                environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout - 5 + 0.1);
            } else {
                auto text = message;
                text.replace(text.find("OLD"), 3, old);
                corePageSends(text);
            }
            EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
            EXPECT_THAT(owner->heard, IsEmpty());

            corePageSends("loadAd?request_id=ID&fetched_ad=%7B%22ad_html%22%3A%22%3Cp%3Enew%3C%2Fp"
                          "%3E%22%2C%22ad_base_url%22%3A%22https%3A%2F%2Fads.test%2F%22%7D");
            adPage->finishLoad();
            environment.runUntilIdle();
            EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
            EXPECT_THAT(owner->heard, ElementsAre("ad view", "finished"));
        }
    }
}

// The core page stays silent: the controller's clock ends the load with the time-out error
// (code 5), a late answer changes nothing, and the slot's next load goes through.
TEST_F(SlotTest, ASlotTheControllerTimesOutLoadsAgainAfterwards) {
    startLoad();
    loadCorePage();
    ASSERT_EQ(slot->requestID(), "1");
    environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout - 0.1);
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    EXPECT_THAT(owner->heard, ElementsAre("failed com.zivido.ads 5"));
    corePageSends("loadAdURL?request_id=1&url=https%3A%2F%2Fads.test%2Flate");
    EXPECT_EQ(slot->state(), ZADSlot::Failed);

    startLoad();
    EXPECT_EQ(slot->requestID(), "2");
    corePageSends("loadAd?request_id=ID&fetched_ad=%7B%22ad_html%22%3A%22%3Cp%3Ead%3C%2Fp%3E%22%"
                  "2C%22ad_base_url%22%3A%22https%3A%2F%2Fads.test%2F%22%7D");
    adPage->finishLoad();
    environment.runUntilIdle();
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    EXPECT_THAT(owner->heard, ElementsAre("failed com.zivido.ads 5", "ad view", "finished"));
    EXPECT_TRUE(owner->allOnMainThread);
    EXPECT_THAT(
        adLines(),
        ElementsAre("ad: load unit-1 banner 320x50", "ad: core page loaded",
                    "ad: request 1 timed out",
                    "ad: failed unit-1: error 5 " +
                        ZADRequestError::standardMessageForCode(ZADRequestError::Timeout),
                    "ad: load unit-1 banner 320x50", "ad: request 2 answered with a ready ad",
                    "ad: received unit-1 banner 320x50", "ad: impression unit-1 banner 320x50"));
}

// A slot invalidated while its load is under way ends it quietly: nothing is rendered into
// the ad view it let go, and nothing is reported.
TEST_F(SlotTest, ASlotInvalidatedMidLoadEndsItQuietly) {
    const std::pair<std::string, std::function<void(SlotTest&)>> cases[] = {
        {"during the fetch",
         [](SlotTest& t) {
             t.slot->loadAdHeaders(readyAd("<p>ad</p>"), {});
             t.slot->invalidate();
         }},
        {"by the response delegate, deciding on the response",
         [](SlotTest& t) {
             t.slot->setAdResponseDelegate(t.owner);
             t.owner->whileDecidingOnResponse = [](ZADSlot& slot) { slot.invalidate(); };
             t.slot->loadAdHeaders(readyAd("<p>ad</p>"), {});
         }},
        {"then reloaded for a new ad type",
         [](SlotTest& t) {
             t.slot->invalidate();
             t.slot->setAdTypeAndReloadRequest(ZADAdType::interstitialAdType(), true);
         }},
    };
    for (const auto& [name, play] : cases) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(freshSlot());
        const auto letGo =
            ZADSlotRendering::adView(*slot->adViewEvents()); // keeps the scripted page readable
        startLoad();
        play(*this);
        environment.runUntilIdle();
        EXPECT_EQ(slot->state(), ZADSlot::Invalidated);
        EXPECT_FALSE(ZADSlotRendering::adView(*slot->adViewEvents()));
        EXPECT_THAT(adPage->calls, IsEmpty());
        EXPECT_THAT(owner->heard, IsEmpty());
        owner->whileDecidingOnResponse = nullptr;
    }
}

// Only a failure of the page the current load renders ends that load. A cancelled page load
// (replaced or stopped) counts only when the server's "use_cancelled_url_error" says so; a
// page failing after its load ended, or while the next load asks for its ad URL, is not the
// load's failure.
TEST_F(SlotTest, OnlyTheRenderedPagesOwnFailureEndsTheLoad) {
    const auto cancelled = NSURLErrorWithCode(NSURLErrorCancelled, "https://ads.test/ad");
    const auto unreachable =
        NSURLErrorWithCode(NSURLErrorCannotConnectToHost, "https://ads.test/ad");
    const auto rendering = [](SlotTest& t) {
        t.startLoad();
        t.fetch(readyAd("<p>ad</p>"));
    };
    struct Case {
        std::string name;
        std::function<void(SlotTest&)> reach;
        std::shared_ptr<NSError> error;
        std::optional<std::string> setting;
        ZADSlot::State state;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"a cancelled load", rendering, cancelled, std::nullopt, ZADSlot::Rendering, {"ad view"}},
        {"a cancelled load, the server not counting them",
         rendering,
         cancelled,
         "0",
         ZADSlot::Rendering,
         {"ad view"}},
        {"a cancelled load, the server counting them",
         rendering,
         cancelled,
         "1",
         ZADSlot::Failed,
         {"ad view", "failed com.zivido.ads 2"}},
        {"a second failure after the load failed",
         [&](SlotTest& t) {
             rendering(t);
             t.adPage->failLoad(unreachable);
         },
         unreachable,
         std::nullopt,
         ZADSlot::Failed,
         {"ad view", "failed com.zivido.ads 2"}},
        {"a failure after the slot was ended",
         [&](SlotTest& t) {
             rendering(t);
             t.slot->cancelPendingAndFutureActions();
         },
         unreachable,
         std::nullopt,
         ZADSlot::Invalidated,
         {"ad view"}},
        {"the shown ad's page while the next load asks for its ad URL",
         [](SlotTest& t) {
             t.loadAd();
             t.startLoad();
         },
         unreachable,
         std::nullopt,
         ZADSlot::RequestingAdURL,
         {"ad view", "finished"}},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting) {
            defaults->setObjectForKey(*c.setting, "/zivido/ads/use_cancelled_url_error");
        } else {
            defaults->removeObjectForKey("/zivido/ads/use_cancelled_url_error");
        }
        owner->heard.clear();
        ASSERT_NO_FATAL_FAILURE(freshSlot());
        c.reach(*this);
        adPage->failLoad(c.error);
        environment.runUntilIdle();
        EXPECT_EQ(slot->state(), c.state);
        EXPECT_EQ(owner->heard, c.heard);
    }
}

// The slot goes on as after any failed fetch: its reload timer, not running while it
// fetched, is not restarted.
TEST_F(SlotTest, AnAdAnswerThatTricklesFailsAtTheFetchDeadline) {
    HostileAdServer server;
    slot->setReloadable(true);
    owner->shouldReload = true;
    loadFromURL(server.url("/trickle"));
    ASSERT_EQ(slot->state(), ZADSlot::Fetching);
    server.waitForTrickled(3);
    // The fetch runs on the loader's thread meanwhile: only the main loop is waited for.
    environment.fastForwardMainLoopBy(ZADAdFetcher::kFetchDeadline - 0.5);
    EXPECT_EQ(slot->state(), ZADSlot::Fetching);
    environment.fastForwardMainLoopBy(0.5);
    ASSERT_EQ(slot->state(), ZADSlot::Failed);
    EXPECT_THAT(owner->heard, ElementsAre("failed com.zivido.ads 5"));
    EXPECT_FALSE(slot->isReloadTimerScheduled());
    server.waitForTrickleStoppedByClient();
}

// The last hold on a slot may go on any thread: its fetch and the fetch's deadline, the main
// thread's, end there later, and the deadline never fires for the slot that went.
TEST_F(SlotTest, ASlotLetGoOnAnotherThreadMidFetchEndsItsDeadlineOnTheMainThread) {
    HostileAdServer server;
    loadFromURL(server.url("/silent"));
    ASSERT_EQ(slot->state(), ZADSlot::Fetching);
    std::weak_ptr<ZADSlot> gone = slot;
    std::thread([last = std::exchange(slot, nullptr)]() mutable { last.reset(); }).join();
    // The main thread ends the fetch, which the pool waits for.
    environment.runMainLoopUntilIdle();
    environment.runUntilIdle();
    EXPECT_TRUE(gone.expired());
    environment.fastForwardBy(ZADAdFetcher::kFetchDeadline + 1);
    EXPECT_THAT(owner->heard, IsEmpty());
}

TEST_F(SlotTest, AnAdPageThatNeverFinishesLoadingFailsAtTheRenderDeadline) {
    slot->setReloadable(true);
    owner->shouldReload = true;
    // A page that finishes just in time is a valid ad, and stays one past the deadline.
    startLoad();
    fetch(readyAd("<p>ad</p>", 0));
    environment.fastForwardBy(ZADSlotRenderDeadline::kInterval - 0.1);
    adPage->finishLoad();
    environment.fastForwardBy(1);
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    EXPECT_THAT(owner->heard, ElementsAre("ad view", "finished"));

    // The response restarts the reload timer before the page loads.
    owner->heard.clear();
    startLoad();
    fetch(readyAd("<p>ad</p>", 45));
    ASSERT_EQ(slot->state(), ZADSlot::Rendering);
    environment.fastForwardBy(ZADSlotRenderDeadline::kInterval - 0.1);
    EXPECT_EQ(slot->state(), ZADSlot::Rendering);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    EXPECT_THAT(owner->heard, ElementsAre("ad view", "failed com.zivido.ads 5"));
    EXPECT_EQ(adPage->calls.back(), "stop");
    // A finish after the deadline changes nothing.
    adPage->finishLoad();
    environment.runUntilIdle();
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    EXPECT_EQ(owner->heard.size(), 2u);
    // The failure left the timer as the response started it, 45 s before the next load.
    environment.fastForwardBy(45 - ZADSlotRenderDeadline::kInterval - 0.1);
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
}

TEST_F(SlotTest, AFailureWithoutAnErrorIsReportedAsTheInternalError) {
    const std::pair<std::string, std::function<void(ZADSlot&)>> roads[] = {
        {"straight to the owner", [](ZADSlot& s) { s.adFailedToReceiveContentWithError(nullptr); }},
        {"the failure road",
         [](ZADSlot& s) {
             s.didFailToReceiveAdWithErrorShouldCancelPendingActions(nullptr, false);
         }},
        {"the core controller", [](ZADSlot& s) { s.adURLRequestDidFailWithError(nullptr); }},
    };
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        owner->heard.clear();
        startLoad();
        road(*slot);
        EXPECT_THAT(owner->heard, ElementsAre("failed com.zivido.ads 11"));
        EXPECT_EQ(adLines().back(),
                  "ad: failed unit-1: error 11 " +
                      ZADRequestError::standardMessageForCode(ZADRequestError::InternalError));
    }
}

// Reading a request's one-time extras takes them out of the request read: the slot's own
// copy, never the application's object.
TEST_F(SlotTest, TheSlotLoadsItsOwnCopyOfTheApplicationsRequest) {
    auto extras = ZADExtras::init();
    extras->setAdditionalParameters(PlistValue::Dictionary{
        {"_useOnce", PlistValue("1")}, {"_requestUrl", PlistValue("https://ads.test/ads?unit=1")}});
    auto request = ZADRequest::request();
    request->registerAdNetworkExtras(extras);
    slot->loadRequest(request);
    EXPECT_EQ(slot->state(), ZADSlot::Fetching) << "the ad URL of the extras";
    EXPECT_EQ(request->adNetworkExtrasFor("ZADExtras"), extras);
    EXPECT_NE(slot->loadingRequest(), request);
    environment.runUntilIdle();
    // Fetched for real: the made-up host is not reached from a test, and the load ends.
    ASSERT_EQ(slot->state(), ZADSlot::Failed);

    // A reload uses the slot's copy, whose one-time extras are spent: it asks the core page.
    slot->loadNextRequestWithAutoRefresh(true);
    EXPECT_EQ(slot->state(), ZADSlot::RequestingAdURL);
}

// Whichever way a load ends, it ends with one "ad:" line after its start's.
TEST_F(SlotTest, EveryLoadEndIsOneAdLine) {
    const std::pair<std::function<void(SlotTest&)>, std::string> cases[] = {
        {[](SlotTest& t) {
             t.fetch(readyAd("<p>ad</p>"));
             t.adPage->finishLoad();
         },
         "ad: received unit-1 banner 320x50"},
        {[](SlotTest& t) {
             t.slot->setAdResponseDelegate(t.owner);
             t.owner->processResponse = false;
             t.fetch(readyAd("<p>ad</p>"));
         },
         "ad: received unit-1 banner 320x50 (taken by the response delegate)"},
        {[](SlotTest& t) {
             t.owner->rendersCustomAds = true;
             t.fetch(readyAd("<p>custom</p>"),
                     {{"x-rozu-custom-rendering-allowed", PlistValue("true")}});
             t.slot->setPlacement(std::make_shared<NSObject>());
         },
         "ad: received unit-1 banner 320x50 (custom rendering)"},
        {[](SlotTest& t) { t.fetch(readyAd(" ")); },
         "ad: failed unit-1: error 1 " +
             ZADRequestError::standardMessageForCode(ZADRequestError::NoFill)},
    };
    for (const auto& [play, end] : cases) {
        SCOPED_TRACE(end);
        ASSERT_NO_FATAL_FAILURE(freshSlot());
        EventLog::clear();
        startLoad();
        play(*this);
        environment.runUntilIdle();
        // An ad shown counts its impression at once, on a line of its own after the end.
        auto lines = adLines();
        std::erase(lines, "ad: impression unit-1 banner 320x50");
        EXPECT_THAT(lines, ElementsAre("ad: load unit-1 banner 320x50", end));
    }
}

// The lines a slot's owner asks of it: its kind names the ads, each kind of line may be left
// to the owner, and a network's load inside a waterfall writes neither start nor end (its
// attempt's line tells how it went), whatever its owner asked.
TEST_F(SlotTest, TheOwnersEventLinesNameItsAdsAndANetworksLoadTellsNoStartOrEnd) {
    struct Case {
        const char* name;
        ZADSlotEventLines lines;
        int mediationDepth;
        std::vector<std::string> expected;
    };
    const ZADSlotEventLines all;
    const Case cases[] = {
        {"every line, the ad type's name",
         all,
         0,
         {"ad: load unit-1 banner 320x50", "ad: received unit-1 banner 320x50",
          "ad: impression unit-1 banner 320x50"}},
        {"the start alone, named",
         {.kind = "native", .load = true, .end = false, .impression = false},
         0,
         {"ad: load unit-1 native"}},
        {"the impression alone, named",
         {.kind = "reward", .load = false, .end = false, .impression = true},
         0,
         {"ad: impression unit-1 reward"}},
        {"a network's load", all, 1, {"ad: impression unit-1 banner 320x50"}},
        {"a network's load, named",
         {.kind = "native", .load = true, .end = true, .impression = false},
         2,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshSlot());
        slot->setEventLines(c.lines);
        EventLog::clear();
        auto request = ZADRequest::request();
        request->setMediationDepth(c.mediationDepth);
        slot->loadRequest(request);
        environment.runUntilIdle();
        fetch(readyAd("<p>ad</p>"));
        adPage->finishLoad();
        environment.runUntilIdle();
        EXPECT_THAT(adLines(), ElementsAreArray(c.expected));
    }
}

TEST_F(SlotTest, TheAdPagesContentSizeReachesTheOwnerAsTheAdsOwnSizeUnlessFluid) {
    struct Case {
        const char* name;
        bool fluid;
        std::optional<std::string> customSize;
        std::string heard;
    };
    const Case cases[] = {
        {"a fluid ad", true, "300x250", "content 320x120"},
        {"an ad of its own size", false, "300x250", "content 300x250"},
        {"an ad without one", false, std::nullopt, "content 0x0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshSlot());
        owner->heard.clear();
        // Before any ad the page's own size is passed on; then the loading ad's rule.
        ZADSlotRendering::adViewDelegate(*slot->adViewEvents())
            ->adViewContentSizeDidChange(*ZADSlotRendering::adView(*slot->adViewEvents()),
                                         CGSizeMake(320, 120));
        startLoad();
        auto ad = readyAd("<p>ad</p>");
        ad->setFluid(c.fluid);
        ad->setCustomAdSizeString(c.customSize);
        fetch(ad);
        ZADSlotRendering::adViewDelegate(*slot->adViewEvents())
            ->adViewContentSizeDidChange(*ZADSlotRendering::adView(*slot->adViewEvents()),
                                         CGSizeMake(320, 120));
        EXPECT_THAT(owner->heard, ElementsAre("content 320x120", "ad view", c.heard));
    }
}

// A page that goes unasked leaves the ad view empty, whether its load has ended or not: the
// slot fails the ad it rendered or showed (a load failure after the end is no news), hides the
// view, and goes on. A creative that went past a bound is refused at its next answer in the
// launch, by any slot, without a page, as is anything else its unit's source answers (a
// creative that varies its HTML at each load is the same creative); one whose process merely
// ended is shown again.
TEST_F(SlotTest, APageThatGoesUnaskedFailsItsAdAndOnePastABoundIsNotShownAgain) {
    const auto shown = [](SlotTest& t) { t.loadAd(); };
    const auto rendering = [](SlotTest& t) {
        t.startLoad();
        t.fetch(readyAd("<p>ad</p>"));
    };
    const auto ended = [](UIWebViewPageEnd reason) {
        return [reason](SlotTest& t) { t.adPage->endPage(reason); };
    };
    // A creative that hangs after its load (`while(1){}`): the view ends its process.
    const auto stoppedAnswering = [](SlotTest& t) {
        t.adPage->setResponsive(false);
        t.environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
    };
    const std::string refused = "ad: failed unit-1: error 1 The unit's creative went past a "
                                "bound of the web engine earlier: its ads are not shown again.";
    struct Case {
        const char* name;
        std::function<void(SlotTest&)> reach;
        std::function<void(SlotTest&)> end;
        std::string failure;
        // The next load's end, of the same creative.
        std::string again;
    };
    const Case cases[] = {
        {"a shown ad whose process was killed", shown, ended(UIWebViewPageEnd::ProcessEnded),
         "ad: failed unit-1: error 11 The ad's page ended: its web process ended.",
         "ad: received unit-1 banner 320x50"},
        {"a rendered ad whose process was killed", rendering, ended(UIWebViewPageEnd::ProcessEnded),
         "ad: failed unit-1: error 11 The ad's page ended: its web process ended.",
         "ad: received unit-1 banner 320x50"},
        {"a shown ad past the memory bound", shown, ended(UIWebViewPageEnd::MemoryBound),
         "ad: failed unit-1: error 11 The ad's page ended: it held more memory than an ad may.",
         refused},
        {"a rendered ad past the storage budget", rendering, ended(UIWebViewPageEnd::StorageBound),
         "ad: failed unit-1: error 11 The ad's page ended: it stored more than the web storage "
         "budget.",
         refused},
        {"a shown ad that stopped answering", shown, stoppedAnswering,
         "ad: failed unit-1: error 11 " + std::string(ZADAdPageEnd::kStoppedAnsweringMessage),
         "ad: received unit-1 banner 320x50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZADEndedCreatives::resetForTesting();
        ASSERT_NO_FATAL_FAILURE(freshSlot());
        owner->heard.clear();
        c.reach(*this);
        EventLog::clear();
        c.end(*this);
        environment.runUntilIdle();
        EXPECT_EQ(slot->state(), ZADSlot::Failed);
        EXPECT_EQ(owner->heard.back(), "failed com.zivido.ads 11");
        EXPECT_TRUE(ZADSlotRendering::adView(*slot->adViewEvents())->isHidden());
        EXPECT_THAT(adLines(), ElementsAre(c.failure));

        // The same creative again (the reload, or another slot's load), its HTML one byte
        // apart as a cache-buster makes it.
        const auto loads = adPage->calls.size();
        EventLog::clear();
        startLoad();
        fetch(readyAd("<p>ad</p><!-- 2 -->"));
        adPage->finishLoad();
        environment.runUntilIdle();
        auto lines = adLines();
        std::erase(lines, "ad: impression unit-1 banner 320x50");
        EXPECT_THAT(lines, ElementsAre("ad: load unit-1 banner 320x50", c.again));
        EXPECT_EQ(adPage->calls.size(), loads + (c.again == refused ? 0 : 1));
    }
    // A creative past a bound comes from another unit: known by its HTML, it is refused there
    // too; that unit's other creatives are shown.
    ZADEndedCreatives::resetForTesting();
    ASSERT_NO_FATAL_FAILURE(freshSlot());
    loadAd();
    adPage->endPage(UIWebViewPageEnd::StorageBound);
    environment.runUntilIdle();
    slot->setAdUnitID("unit-2");
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "the same creative" : "another creative");
        EventLog::clear();
        startLoad();
        fetch(readyAd(same ? "<p>ad</p>" : "<p>another ad</p>"));
        adPage->finishLoad();
        environment.runUntilIdle();
        EXPECT_EQ(slot->state(), same ? ZADSlot::Failed : ZADSlot::ValidAd);
        EXPECT_EQ(ZADSlotRendering::adView(*slot->adViewEvents())->isHidden(), same);
    }
}

} // namespace
