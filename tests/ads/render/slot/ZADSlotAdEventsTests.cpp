// What a slot does once its ad is on screen, through its pieces: the impression counted and
// pinged once, the clicks pinged each time, the screen and leave-application events, the
// click URLs it rewrites (ZADSlotTracking), active-view reporting and where its states go
// (ZADSlotActiveView), and what an MRAID creative is told (ZADSlotMRAIDBridge). The ad page
// is the scripted web-view engine; tracking URLs go to a loopback server.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADInterstitialAd.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/core/slot/ZADSlotNotifications.h"
#include "ads/core/slot/ZADSlotTracking.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/render/overlays/ZADIntermission.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/render/zmsg/ZADActiveViewZMSGHandler.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "ads/signals/ZADActiveViewMonitor.h"
#include "ads/signals/ZADAdViewActiveViewReporter.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/TrackingHitServer.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/ads/render/ScriptedCorePage.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The slot's owner in its event roles: writes down what it hears.
class EventOwner : public ZADSlotDelegate, public ZADSlotAdEventDelegate {
public:
    void slotDidReceiveAdClick(ZADSlotControl&) override { heard.push_back("click"); }
    std::optional<bool>
    slotShouldChangeAudioSessionCategoryTo(ZADSlotControl&, const std::string& category) override {
        heard.push_back("audio " + category);
        return allowsAudioChange;
    }
    std::optional<CGRect> frameInInterface() override { return interfaceFrame; }
    void slotWillPresentScreen(ZADSlotControl&) override { heard.push_back("will present"); }
    void slotWillDismissScreen(ZADSlotControl&) override { heard.push_back("will dismiss"); }
    void slotDidDismissScreen(ZADSlotControl&) override {
        heard.push_back("did dismiss");
        if (onDidDismissScreen) {
            onDidDismissScreen();
        }
    }
    void slotWillLeaveApplication(ZADSlotControl&) override { heard.push_back("will leave"); }

    std::optional<bool> allowsAudioChange;
    std::optional<CGRect> interfaceFrame;
    std::function<void()> onDidDismissScreen;
    std::vector<std::string> heard;
};

class SlotAdEventsTest : public ::testing::Test {
public:
    void SetUp() override {
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        slot = RenderedSlot::make();
        adPage = FakeWebViewEngine::latest();
        slot->setAdUnitID("unit-1");
        slot->setAdTypeAndReloadRequest(
            ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(320, 50))), false);
        slot->setSlotDelegate(owner);
        slot->setAdEventDelegate(owner);
        ASSERT_TRUE(server.start());
        environment.runUntilIdle();
    }

    void TearDown() override { ScriptedCorePage::end(*corePage, environment); }

    // A banner ad whose tracking URLs are the server's "/click" and "/impression".
    std::shared_ptr<ZADAd> trackedAd() {
        auto ad = ZADBannerAd::init();
        ad->setAdHTML("<p>ad</p>");
        ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/ad"));
        ad->addClickURLsFromArray({NSURL::URLWithString(server.url("/click"))});
        ad->addImpressionURLsFromArray({NSURL::URLWithString(server.url("/impression"))});
        ad->addManualImpressionURLsFromArray({NSURL::URLWithString(server.url("/manual"))});
        return ad;
    }

    // Loads the ad to a valid, rendered ad.
    void show(const std::shared_ptr<ZADAd>& ad) {
        slot->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        slot->loadAdHeaders(ad, {});
        environment.runUntilIdle();
        adPage->finishLoad();
        environment.runUntilIdle();
        ASSERT_EQ(slot->state(), ZADSlot::ValidAd);
    }

    std::map<std::string, int> hitCounts() {
        environment.runUntilIdle();
        return server.hits();
    }

    // The fixture's application has not been launched: it is inactive until it comes back
    // from the background.
    static void activateApplication() {
        UIApplication::sharedApplication()->enterBackground();
        UIApplication::sharedApplication()->enterForeground();
    }

    // The page messages the ad page was sent since the last call, by name.
    std::vector<std::string> messagesToAdPage() {
        environment.runUntilIdle();
        std::vector<std::string> names;
        for (size_t i = scriptsSeen; i < adPage->scripts.size(); ++i) {
            const std::string& script = adPage->scripts[i];
            const std::string prefix = "ROZU_ReceiveMessage(\"";
            if (const auto at = script.find(prefix); at != std::string::npos) {
                const auto start = at + prefix.size();
                names.push_back(script.substr(start, script.find('"', start) - start));
            } else if (script.find("ROZU_updateActiveView(") != std::string::npos) {
                names.push_back(script.find("\"doneReasonCode\": \"u\"") != std::string::npos
                                    ? "active view (unloaded)"
                                    : "active view");
            }
        }
        scriptsSeen = adPage->scripts.size();
        return names;
    }
    // The last script sent to the ad page that holds `text`.
    std::string lastScriptWith(const std::string& text) const {
        for (auto it = adPage->scripts.rbegin(); it != adPage->scripts.rend(); ++it) {
            if (it->find(text) != std::string::npos) {
                return *it;
            }
        }
        return {};
    }

    TaskEnvironment environment;
    TestHome home;
    TrackingHitServer server;
    std::shared_ptr<EventOwner> owner = std::make_shared<EventOwner>();
    std::shared_ptr<ZADSlot> slot;
    FakeWebViewEngine* adPage = nullptr;
    FakeWebViewEngine* corePage = nullptr;
    size_t scriptsSeen = 0;
};

TEST_F(SlotAdEventsTest, ABannersImpressionIsCountedAndPingedOnce) {
    auto statistics = ZADApplication::sharedInstance()->statistics();
    show(trackedAd());
    EXPECT_TRUE(slot->tracking()->viewHasMadeImpression());
    EXPECT_FALSE(slot->tracking()->impressionMonitor()) << "the monitor is let go once it has told";
    EXPECT_EQ(statistics->objectForKeyedSubscript("pimp").integerValue(), 1);
    // The ad is finished loading again (a page that loads twice): no second ping.
    slot->adFinishedLoadingContent();
    EXPECT_EQ(hitCounts(), (std::map<std::string, int>{{"impression", 1}}));
    EXPECT_EQ(statistics->objectForKeyedSubscript("pimp").integerValue(), 2);

    // A new ad starts without an impression until its own is counted.
    show(trackedAd());
    EXPECT_EQ(hitCounts(), (std::map<std::string, int>{{"impression", 2}}));
}

TEST_F(SlotAdEventsTest, AnImpressionWaitsForItsRule) {
    const struct {
        const char* name;
        bool interstitial;
        int64_t definition;
        bool counted;
    } cases[] = {
        {"a banner counted when loaded", false, 0, true},
        {"a banner counted when displayed", false, 1, false},
        {"an interstitial, counted when presented", true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.interstitial) {
            slot->setAdTypeAndReloadRequest(ZADAdType::interstitialAdType(), false);
        }
        auto ad = trackedAd();
        ad->setImpressionDefinition(c.definition);
        show(ad);
        EXPECT_EQ(slot->tracking()->viewHasMadeImpression(), c.counted);
    }
    EXPECT_EQ(hitCounts(), (std::map<std::string, int>{{"impression", 1}}));
    // The interstitial's presentation is its impression.
    slot->tracking()->didMakeAdImpression();
    EXPECT_TRUE(slot->tracking()->viewHasMadeImpression());
    EXPECT_EQ(hitCounts(), (std::map<std::string, int>{{"impression", 2}}));
}

TEST_F(SlotAdEventsTest, ABannerCountedWhenDisplayedIsCountedWhenItComesOnScreen) {
    activateApplication();
    EventLog::clear();
    auto ad = trackedAd();
    ad->setImpressionDefinition(1);
    show(ad);
    EXPECT_FALSE(slot->tracking()->viewHasMadeImpression()) << "not in a window yet";
    const double interval = ZADSDKCoreController::sharedInstance()->activeViewSamplingInterval();
    environment.fastForwardBy(3 * interval);
    EXPECT_FALSE(slot->tracking()->viewHasMadeImpression());

    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    // Without a banner view around it, the ad view keeps the size it is given.
    ZADSlotRendering::adView(*slot->adViewEvents())->setFrame(CGRectMake(0, 0, 320, 50));
    window->addSubview(ZADSlotRendering::adView(*slot->adViewEvents()));
    environment.fastForwardBy(interval);
    EXPECT_TRUE(slot->tracking()->viewHasMadeImpression());
    EXPECT_FALSE(slot->tracking()->impressionMonitor());
    EXPECT_EQ(hitCounts(), (std::map<std::string, int>{{"impression", 1}}));
    EXPECT_THAT(EventLog::entries(),
                ::testing::Contains("ad: seen on screen unit-1 banner 320x50"));
    window->setHidden(true);
}

TEST_F(SlotAdEventsTest, TheStatesTheAdPageGetsDescribeTheAdOnScreen) {
    activateApplication();
    show(trackedAd());
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    // Without a banner view around it, the ad view keeps the size it is given.
    ZADSlotRendering::adView(*slot->adViewEvents())->setFrame(CGRectMake(0, 0, 320, 50));
    window->addSubview(ZADSlotRendering::adView(*slot->adViewEvents()));
    slot->adViewEvents()->bannerDidMoveToWindow(window);
    messagesToAdPage();
    // The page asks for the states through its active-view messages.
    auto handler = ZADActiveViewZMSGHandler::init();
    const auto send = [&](const char* name) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(name, {{"hashCode", "9"}}),
            ZADSlotRendering::adView(*slot->adViewEvents())));
    };
    send("trackActiveViewUnit");
    ASSERT_TRUE(slot->activeViewMonitor());
    EXPECT_THAT(messagesToAdPage(), ElementsAre("active view"));
    const double interval = ZADSDKCoreController::sharedInstance()->activeViewSamplingInterval();
    environment.fastForwardBy(interval);
    EXPECT_THAT(messagesToAdPage(), ElementsAre("active view"));

    const auto unitIn = [](const std::string& script) {
        // The call sits in the ad view's asynchronous wrapper.
        const std::string call = "ROZU_updateActiveView(";
        const auto open = script.find(call) + call.size();
        const auto close = script.rfind(')', script.rfind("\n}"));
        auto state = ZADJSONAdditions::zad_decodedJSONObject(script.substr(open, close - open));
        EXPECT_FALSE(state.hasError()) << script;
        return state.hasError() ? PlistValue() : (*std::move(state).value()["units"].array())[0];
    };
    // The state is written indented.
    EXPECT_NE(
        lastScriptWith("ROZU_updateActiveView(").find("ROZU_updateActiveView({\n  \"units\": [\n"),
        std::string::npos);
    auto unit = unitIn(lastScriptWith("ROZU_updateActiveView("));
    EXPECT_EQ(unit["isVisible"], PlistValue("1"));
    EXPECT_EQ(unit["isSubViewOfVisibleWindow"], PlistValue("1"));
    EXPECT_EQ(unit["adFormat"], PlistValue("banner_mb"));
    EXPECT_EQ(unit["globalVisibleBox"]["right"].doubleValue(), 320);
    EXPECT_EQ(unit["globalVisibleBox"]["bottom"].doubleValue(), 50);
    EXPECT_EQ(unit["viewBox"]["bottom"].doubleValue(), 480);

    // Scrolled out of the window, the next state says so.
    ZADSlotRendering::adView(*slot->adViewEvents())->setFrame(CGRectMake(0, 600, 320, 50));
    environment.fastForwardBy(interval);
    unit = unitIn(lastScriptWith("ROZU_updateActiveView("));
    EXPECT_EQ(unit["isVisible"], PlistValue("0"));
    EXPECT_EQ(unit["globalVisibleBox"]["right"].doubleValue(), 0);

    // Untracked, the monitor goes and the page hears no more.
    messagesToAdPage();
    send("untrackActiveViewUnit");
    EXPECT_FALSE(slot->activeViewMonitor());
    environment.fastForwardBy(3 * interval);
    EXPECT_THAT(messagesToAdPage(), IsEmpty());
    window->setHidden(true);
}

TEST_F(SlotAdEventsTest, ABannerBackOnScreenIsSampledAtTheServersIntervalOfTheMoment) {
    activateApplication();
    show(trackedAd());
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    ZADSlotRendering::adView(*slot->adViewEvents())->setFrame(CGRectMake(0, 0, 320, 50));
    window->addSubview(ZADSlotRendering::adView(*slot->adViewEvents()));
    slot->adViewEvents()->bannerDidMoveToWindow(window);
    EXPECT_TRUE(ZADActiveViewZMSGHandler::init()->handleNotificationAdView(
        ZADNotification::initWithNameParameters("trackActiveViewUnit", {{"hashCode", "9"}}),
        ZADSlotRendering::adView(*slot->adViewEvents())));
    const auto controller = ZADSDKCoreController::sharedInstance();
    const double before = controller->activeViewSamplingInterval();
    environment.fastForwardBy(before);
    messagesToAdPage();

    // The server's constants change the interval while the banner is on screen; the banner
    // leaves its window and comes back.
    controller->setActiveViewSamplingInterval(4 * before);
    slot->adViewEvents()->bannerDidMoveToWindow(nullptr);
    slot->adViewEvents()->bannerDidMoveToWindow(window);
    messagesToAdPage();
    environment.fastForwardBy(3 * before);
    EXPECT_THAT(messagesToAdPage(), IsEmpty());
    environment.fastForwardBy(before);
    EXPECT_THAT(messagesToAdPage(), ElementsAre("active view"));
    window->setHidden(true);
}

TEST_F(SlotAdEventsTest, ClicksArePingedEachTimeAndCounted) {
    auto ad = trackedAd();
    show(ad);
    hitCounts();
    slot->adViewEvents()->adWasClicked();
    slot->adViewEvents()->pingClickURLs();
    slot->adViewEvents()->adWasClicked();
    slot->adViewEvents()->pingClickURLs();
    slot->tracking()->pingManualTrackingURLs();
    slot->tracking()->pingManualTrackingURLs();
    EXPECT_EQ(hitCounts(),
              (std::map<std::string, int>{{"click", 2}, {"impression", 1}, {"manual", 1}}));
    EXPECT_THAT(owner->heard, ElementsAre("click", "click"));
    EXPECT_EQ(ad->statistics()->objectForKeyedSubscript("pcc").integerValue(), 2);
    EXPECT_FALSE(ad->statistics()->objectForKeyedSubscript("tclickcurr").isNull());
    EXPECT_EQ(ZADApplication::sharedInstance()
                  ->statistics()
                  ->objectForKeyedSubscript("pclick")
                  .integerValue(),
              2);
}

TEST_F(SlotAdEventsTest, ScreenAndLeaveEventsReachTheOwnerAndTheClickRoundTripIsTimed) {
    auto ad = trackedAd();
    show(ad);
    slot->adViewEvents()->adWillPresentScreen();
    slot->adViewEvents()->adWillDismissScreen();
    slot->adViewEvents()->adDidDismissScreen();
    slot->adViewEvents()->adWasClicked();
    slot->adViewEvents()->willLeaveAppDueToClick();
    slot->adViewEvents()->adWillLeaveApplication();
    EXPECT_THAT(owner->heard,
                ElementsAre("will present", "will dismiss", "did dismiss", "will leave"));
    EXPECT_TRUE(ad->statistics()->objectForKeyedSubscript("pclb").boolValue());

    auto application = UIApplication::sharedApplication();
    application->enterBackground();
    environment.fastForwardBy(5);
    application->enterForeground();
    environment.runUntilIdle();
    const PlistValue roundTrips = ad->statistics()->objectForKeyedSubscript("tclick");
    ASSERT_TRUE(roundTrips.array());
    ASSERT_EQ(roundTrips.array()->size(), 1u);
    const auto& trip = *roundTrips.array()->front().array();
    EXPECT_EQ(trip[1].integerValue() - trip[0].integerValue(), 5000);
}

TEST_F(SlotAdEventsTest, AClickOnTheBannersPageIsCountedOncePingedAndLeavesTheApplication) {
    auto ad = trackedAd();
    show(ad);
    hitCounts();
    environment.fastForwardBy(1);
    ZADSlotRendering::adView(*slot->adViewEvents())->setTouched(true);
    auto application = UIApplication::sharedApplication();
    const auto opened = application->openedURLs().size();
    const auto clicks = [&] { return ad->statistics()->objectForKeyedSubscript("pcc"); };

    // A web link leaves through the opener, as the slot's click URL.
    EXPECT_FALSE(
        adPage->navigate("https://other.test/a/b/c/d?ai=1", UIWebViewNavigationType::LinkClicked));
    EXPECT_EQ(hitCounts(), (std::map<std::string, int>{{"click", 1}, {"impression", 1}}));
    EXPECT_THAT(owner->heard, ElementsAre("click", "will leave"));
    EXPECT_EQ(clicks().integerValue(), 1);
    EXPECT_EQ(ZADApplication::sharedInstance()
                  ->statistics()
                  ->objectForKeyedSubscript("pclick")
                  .integerValue(),
              1);
    EXPECT_TRUE(ad->statistics()->objectForKeyedSubscript("pclb").boolValue());
    EXPECT_EQ(*ad->statistics()->objectForKeyedSubscript("pit").string(), "b/c");
    ASSERT_EQ(application->openedURLs().size(), opened + 1);
    EXPECT_EQ(application->openedURLs().back(), "https://other.test/a/b/c/d?ai=1");
    EXPECT_EQ(ZADSlotRendering::adView(*slot->adViewEvents())->request()->URL()->absoluteString(),
              "https://ads.test/ad");

    // An "about:" page the user opens is a click with nowhere to leave for.
    EXPECT_FALSE(adPage->navigate("about:blank", UIWebViewNavigationType::LinkClicked));
    EXPECT_EQ(clicks().integerValue(), 2);
    // A phone number waits for a confirmation there is none of yet: nothing is counted.
    EXPECT_FALSE(adPage->navigate("tel:123", UIWebViewNavigationType::LinkClicked));
    EXPECT_EQ(clicks().integerValue(), 2);
    EXPECT_EQ(hitCounts()["click"], 1);
    EXPECT_THAT(owner->heard, ElementsAre("click", "will leave"));
    EXPECT_EQ(application->openedURLs().size(), opened + 1);
}

TEST_F(SlotAdEventsTest, ATouchOfOneAdMakesNoClicksOfTheNext) {
    show(trackedAd());
    ZADSlotRendering::adView(*slot->adViewEvents())->setTouched(true);
    auto next = trackedAd();
    next->setAutoClickProtection(
        ZADAutoClickProtection::initWithDictionary({{"enable_protection", PlistValue(true)}}));
    const auto opened = UIApplication::sharedApplication()->openedURLs().size();
    // The next page's inline script asks to open an app while the page is still loading.
    slot->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    slot->loadAdHeaders(next, {});
    environment.runUntilIdle();
    EXPECT_FALSE(ZADSlotRendering::adView(*slot->adViewEvents())->isTouched());
    adPage->navigate("zmsg://ad/open?a=app&u=https%3A%2F%2Fother.test%2Finline",
                     UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().size(), opened);
    adPage->finishLoad();
    environment.runUntilIdle();
    ASSERT_EQ(slot->state(), ZADSlot::ValidAd);
    EXPECT_FALSE(ZADSlotRendering::adView(*slot->adViewEvents())->isTouched());
    environment.fastForwardBy(1);
    // Untouched, the page's own navigation is no click: it loads in the view.
    EXPECT_TRUE(adPage->navigate("https://other.test/x", UIWebViewNavigationType::LinkClicked));
    EXPECT_TRUE(next->statistics()->objectForKeyedSubscript("pcc").isNull());
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().size(), opened);
    EXPECT_EQ(hitCounts()["click"], 0);
}

TEST_F(SlotAdEventsTest, ThePagesTrackAndUntrackStartAndStopItsOwnReporting) {
    show(trackedAd());
    messagesToAdPage();
    const auto& reporter = ZADSlotRendering::adView(*slot->adViewEvents())->activeViewReporter();
    adPage->navigate("zmsg://ad/trackActiveViewUnit", UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    EXPECT_TRUE(reporter->isReporting());
    EXPECT_TRUE(slot->activeView()->sendActiveViewMessagesToAdView());
    ASSERT_TRUE(slot->activeViewMonitor());
    EXPECT_THAT(messagesToAdPage(), ElementsAre("active view"));

    // Untracking stops the ad's own reporting, whatever unit it names: the page hears no
    // more.
    adPage->navigate("zmsg://ad/untrackActiveViewUnit?hashCode=7", UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    EXPECT_FALSE(reporter->isReporting());
    EXPECT_FALSE(slot->activeView()->sendActiveViewMessagesToAdView());
    EXPECT_FALSE(slot->activeViewMonitor());
    EXPECT_THAT(messagesToAdPage(), IsEmpty());
}

TEST_F(SlotAdEventsTest, TheOwnerDecidesAudioChangesAndSaysYesByDefault) {
    EXPECT_TRUE(slot->adViewEvents()->shouldChangeAudioSessionCategoryTo("playback"));
    owner->allowsAudioChange = false;
    EXPECT_FALSE(slot->adViewEvents()->shouldChangeAudioSessionCategoryTo("ambient"));
    EXPECT_THAT(owner->heard, ElementsAre("audio playback", "audio ambient"));
}

TEST_F(SlotAdEventsTest, ClickURLsGoOutUnchangedAndAnImpressionTicketIsKept) {
    auto ad = trackedAd();
    show(ad);
    for (const char* url : {"about:blank", "zmsg://ad/open?ai=x", "https://other.test/a/b/c/d?ai=1",
                            "https://mixphotos.example/aclk?ai=1"}) {
        EXPECT_EQ(slot->adViewEvents()
                      ->gestureClickURLWithURL(NSURL::URLWithString(url))
                      ->absoluteString(),
                  url);
    }
    const PlistValue ticket = ad->statistics()->objectForKeyedSubscript("pit");
    ASSERT_TRUE(ticket.string());
    EXPECT_EQ(*ticket.string(), "b/c");
}

TEST_F(SlotAdEventsTest, TheAdServersDomainsMatchWholeLabels) {
    const struct {
        const char* domains; // nullptr: none stored
        const char* url;
        bool ours;
    } cases[] = {
        {nullptr, "https://mixphotos.example/aclk", true},
        {nullptr, "https://ads.mixphotos.example/aclk", true},
        {nullptr, "https://evilmixphotos.example/aclk", false},
        {"", "https://ads.mixphotos.example/aclk", true},
        {" , ", "https://ads.mixphotos.example/aclk", true},
        {"zivido.test, .ads.test", "https://x.zivido.test/", true},
        {"zivido.test, .ads.test", "https://a.ads.test/", true},
        {"zivido.test, .ads.test", "https://ads.mixphotos.example/", false},
        {"zivido.test", "https://notzivido.test/", false},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.domains ? c.domains : "(none)") + " " + c.url);
        if (c.domains) {
            defaults->setObjectForKey(PlistValue(c.domains), "/zivido/ads/as_domains");
        } else {
            defaults->removeObjectForKey("/zivido/ads/as_domains");
        }
        EXPECT_EQ(ZADSlotTracking::isZividoAdURL(*NSURL::URLWithString(c.url)), c.ours);
    }
}

TEST_F(SlotAdEventsTest, ActiveViewReportingStartsOnlyWhenWantedAndNeverForAMediatedAd) {
    show(trackedAd());
    EXPECT_FALSE(slot->activeViewMonitor()) << "neither the server, MRAID nor the page wants it";
    auto ad = slot->ad();
    ad->setActiveViewConfigurations(PlistValue::Dictionary{{"rate", PlistValue(1)}});
    ad->setResponseType(ZADAd::Mediation);
    slot->activeView()->startActiveViewReportingIfEnabled();
    EXPECT_FALSE(slot->activeViewMonitor()) << "a mediated ad";
    ad->setResponseType(ZADAd::HTML);
    slot->activeView()->startActiveViewReportingIfEnabled();
    ASSERT_TRUE(slot->activeViewMonitor());
    // Without the ad page asking, the states go to a borrowed core page.
    EXPECT_TRUE(slot->SDKCoreWebView());
    EXPECT_NE(slot->activeView()->activeViewID(), 0u);

    // The next ad ends the old one's reporting and gives the core page back; a configured
    // ad starts its own at its impression.
    auto configured = trackedAd();
    configured->setActiveViewConfigurations(PlistValue::Dictionary{{"rate", PlistValue(1)}});
    const auto oldMonitor = slot->activeViewMonitor();
    show(configured);
    ASSERT_TRUE(slot->activeViewMonitor());
    EXPECT_NE(slot->activeViewMonitor(), oldMonitor);
    EXPECT_FALSE(oldMonitor->delegate());
}

TEST_F(SlotAdEventsTest, TheAdPageThatAsksGetsTheStatesAndTheLastOneWhenItEnds) {
    show(trackedAd());
    messagesToAdPage();
    ASSERT_FALSE(slot->activeViewMonitor());
    EXPECT_TRUE(slot->activeView()->activeViewMonitoringStarted());
    ASSERT_TRUE(slot->activeViewMonitor());
    EXPECT_FALSE(slot->SDKCoreWebView()) << "the page's own states borrow no core page";
    EXPECT_THAT(messagesToAdPage(), ElementsAre("active view"));
    // Asking again while reporting changes nothing.
    auto monitor = slot->activeViewMonitor();
    EXPECT_FALSE(slot->activeView()->activeViewMonitoringStarted());
    EXPECT_EQ(slot->activeViewMonitor(), monitor);
    EXPECT_THAT(messagesToAdPage(), IsEmpty());

    // The next ad ends the old one's reporting with its last state; the new one reports to
    // its page from its own impression on.
    show(trackedAd());
    const auto sent = messagesToAdPage();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "active view (unloaded)");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "active view"), 1);

    // A page that stops asking hears nothing more.
    slot->activeView()->activeViewMonitoringDidStop();
    EXPECT_FALSE(slot->activeViewMonitor());
    EXPECT_FALSE(slot->activeView()->sendActiveViewMessagesToAdView());
    EXPECT_THAT(messagesToAdPage(), IsEmpty());
}

TEST_F(SlotAdEventsTest, LeavingTheWindowStopsMonitoringAndIsAnnounced) {
    show(trackedAd());
    slot->activeView()->activeViewMonitoringStarted();
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    window->addSubview(ZADSlotRendering::adView(*slot->adViewEvents()));
    slot->adViewEvents()->bannerDidMoveToWindow(window);
    EXPECT_TRUE(slot->activeViewMonitor()->isMonitoring());
    int announced = 0;
    auto observer = NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        ZADSlotDidLeaveWindowNotification, slot, nullptr,
        [&](const NSNotification&) { ++announced; });
    slot->adViewEvents()->bannerDidMoveToWindow(nullptr);
    EXPECT_FALSE(slot->activeViewMonitor()->isMonitoring());
    EXPECT_EQ(announced, 1);
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

// A banner whose ad view stands on the ad's own screen while the screen it covered is away,
// and goes back into its place as that screen returns beneath the going one, is seen
// throughout: its window coming and going meanwhile (the return's transition moves it about)
// is not measured under the going screen, and it is measured again once the screens have
// gone.
TEST_F(SlotAdEventsTest, ABannerBackUnderItsGoingScreenIsMeasuredOnceTheScreensHaveGone) {
    activateApplication();
    show(trackedAd());
    const auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
    adView->setFrame(CGRectMake(0, 0, 320, 50));
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    const auto place = UIView::initWithFrame(CGRectMake(0, 430, 320, 50));
    const auto screen = UIView::initWithFrame(window->bounds());
    const auto events = slot->adViewEvents();
    const auto visibility = [&] {
        std::vector<std::string> states;
        environment.runUntilIdle();
        for (size_t i = scriptsSeen; i < adPage->scripts.size(); ++i) {
            for (const char* state : {"\"isVisible\": \"0\"", "\"isVisible\": \"1\""}) {
                if (adPage->scripts[i].find(state) != std::string::npos) {
                    states.push_back(state);
                }
            }
        }
        scriptsSeen = adPage->scripts.size();
        return states;
    };
    place->addSubview(adView);
    window->addSubview(place);
    events->bannerDidMoveToWindow(window);
    ASSERT_TRUE(slot->activeView()->activeViewMonitoringStarted());
    visibility();

    // The ad's screen is up and has the ad view; the banner's own window is away.
    events->setIntermissionUnderWay(true);
    window->addSubview(screen);
    screen->addSubview(adView);
    place->removeFromSuperview();
    events->bannerDidMoveToWindow(nullptr);
    EXPECT_THAT(visibility(), testing::Each(testing::StrEq("\"isVisible\": \"1\"")));
    // The screen gives the ad view back and goes: the banner's place returns beneath it,
    // moved about by the transition.
    place->addSubview(adView);
    window->insertSubviewBelowSubview(place, screen);
    events->bannerDidMoveToWindow(window);
    place->removeFromSuperview();
    events->bannerDidMoveToWindow(nullptr);
    window->insertSubviewBelowSubview(place, screen);
    events->bannerDidMoveToWindow(window);
    events->interstitialViewWillDisappearGivingBackAdView();
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    screen->removeFromSuperview();
    events->setIntermissionUnderWay(false);
    environment.fastForwardBy(1);
    EXPECT_THAT(visibility(), testing::Each(testing::StrEq("\"isVisible\": \"1\"")));
    EXPECT_TRUE(slot->activeViewMonitor()->isMonitoring()) << "measured again";
    window->setHidden(true);
}

TEST_F(SlotAdEventsTest, AnMRAIDCreativeHearsItsScreenFeaturesReadinessAndErrors) {
    show(trackedAd());
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    window->addSubview(ZADSlotRendering::adView(*slot->adViewEvents()));
    messagesToAdPage();
    EXPECT_FALSE(slot->adViewEvents()->isMRAIDEnabled());
    slot->activeView()->activeViewVisibilityChanged(true);
    EXPECT_THAT(messagesToAdPage(), IsEmpty()) << "a creative without MRAID is not told";

    slot->MRAIDBridge()->MRAIDAdDidLoad();
    EXPECT_TRUE(slot->adViewEvents()->isMRAIDEnabled());
    EXPECT_EQ(slot->ad()->MRAIDEventHandler(),
              std::static_pointer_cast<ZADMRAIDEventHandling>(slot->MRAIDBridge()));
    // The screen: for the first position, as told, and as the orientation is first read.
    EXPECT_THAT(messagesToAdPage(),
                ElementsAre("onScreenInfoChanged", "onSizeChanged", "onScreenInfoChanged",
                            "onScreenInfoChanged", "onDeviceFeaturesReceived",
                            "onReadyEventReceived"));
    EXPECT_NE(lastScriptWith("onScreenInfoChanged").find("\"maxSizeHeight\":647"),
              std::string::npos)
        << lastScriptWith("onScreenInfoChanged");
    EXPECT_NE(lastScriptWith("onDeviceFeaturesReceived").find("\"storePicture\":true"),
              std::string::npos);
    // The test home has no message settings: a message service counts as set up.
    EXPECT_NE(lastScriptWith("onDeviceFeaturesReceived").find("\"sms\":true"), std::string::npos);

    slot->activeView()->activeViewVisibilityChanged(true);
    EXPECT_TRUE(slot->adViewEvents()->monitoredViewVisible());
    EXPECT_THAT(messagesToAdPage(), ElementsAre("onAdVisibilityChanged"));
    EXPECT_NE(lastScriptWith("onAdVisibilityChanged").find("\"visible\":\"1\""), std::string::npos);

    slot->MRAIDBridge()->handleErrorAction("Cannot resize.", "resize");
    EXPECT_THAT(messagesToAdPage(), ElementsAre("onError"));
    const std::string error = lastScriptWith("onError");
    EXPECT_NE(error.find("\"message\":\"Cannot resize.\""), std::string::npos) << error;
    EXPECT_NE(error.find("\"action\":\"resize\""), std::string::npos) << error;

    // Turning the interface tells the creative its new screen, until the ad goes.
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    EXPECT_THAT(messagesToAdPage(), ElementsAre("onScreenInfoChanged"));
    slot->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    slot->loadAdHeaders(trackedAd(), {});
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::Portrait);
    EXPECT_THAT(messagesToAdPage(), IsEmpty());
}

// A loading banner's creative reads its size and place in its ready listener: they come
// before readiness, whether its ad view already stands in a window (a refreshing banner) or
// its owner places it only once the page has rendered.
TEST_F(SlotAdEventsTest, ALoadingCreativeHearsItsSizeAndPlaceBeforeItIsReady) {
    for (const bool placedBeforeLoad : {true, false}) {
        SCOPED_TRACE(placedBeforeLoad ? "placed before its load" : "placed after its load");
        auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
        const auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
        adView->removeFromSuperview();
        adView->setFrame(CGRectMake(0, 100, 320, 50));
        owner->interfaceFrame = CGRectMake(0, 100, 320, 50);
        if (placedBeforeLoad) {
            window->addSubview(adView);
        }
        slot->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        slot->loadAdHeaders(trackedAd(), {});
        environment.runUntilIdle();
        ASSERT_TRUE(slot->loadingAd());
        messagesToAdPage();

        slot->MRAIDBridge()->MRAIDAdDidLoad();
        std::vector<std::string> heard = messagesToAdPage();
        if (!placedBeforeLoad) {
            EXPECT_THAT(heard, testing::Not(testing::Contains("onReadyEventReceived")));
            window->addSubview(adView);
            const auto later = messagesToAdPage();
            heard.insert(heard.end(), later.begin(), later.end());
        }
        const auto at = [&](const char* name) {
            return std::find(heard.begin(), heard.end(), name) - heard.begin();
        };
        const auto ready = at("onReadyEventReceived");
        ASSERT_LT(ready, std::ssize(heard)) << testing::PrintToString(heard);
        EXPECT_LT(at("onSizeChanged"), ready) << testing::PrintToString(heard);
        EXPECT_LT(at("onDefaultPositionReceived"), ready) << testing::PrintToString(heard);
        EXPECT_NE(lastScriptWith("onDefaultPositionReceived").find("\"y\":80"), std::string::npos)
            << lastScriptWith("onDefaultPositionReceived");
        adPage->finishLoad();
        environment.runUntilIdle();
    }
}

// A banner its owner keeps off screen while its page renders waits for its place: what
// samples its place meanwhile (the active view's first sample, when impressions count on
// load) tells the creative nothing; it hears only the place where it is shown, before it is
// ready.
TEST_F(SlotAdEventsTest, ACreativeAwaitingItsPlaceHearsOnlyThePlaceItIsShownIn) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    const auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
    adView->setFrame(CGRectMake(0, 700, 320, 50));
    owner->interfaceFrame = CGRectMake(0, 700, 320, 50);
    window->addSubview(adView);
    slot->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    slot->loadAdHeaders(trackedAd(), {});
    environment.runUntilIdle();
    slot->MRAIDBridge()->MRAIDAdDidLoad();
    ASSERT_THAT(messagesToAdPage(), testing::Not(testing::Contains("onReadyEventReceived")));
    slot->MRAIDBridge()->updatePositionFromView(*adView);

    adView->setFrame(CGRectMake(0, 100, 320, 50));
    owner->interfaceFrame = CGRectMake(0, 100, 320, 50);
    adPage->finishLoad();
    const auto heard = messagesToAdPage();
    EXPECT_EQ(std::ranges::count(heard, "onSizeChanged"), 1) << testing::PrintToString(heard);
    EXPECT_EQ(std::ranges::count(heard, "onDefaultPositionReceived"), 1);
    EXPECT_NE(lastScriptWith("onSizeChanged").find("\"y\":80"), std::string::npos)
        << lastScriptWith("onSizeChanged");
    const auto ready = std::ranges::find(heard, "onReadyEventReceived");
    ASSERT_NE(ready, heard.end()) << testing::PrintToString(heard);
    EXPECT_LT(std::ranges::find(heard, "onSizeChanged"), ready);
}

// A creative whose readiness comes after its owner was told of the ad is ready once its
// view is in a window, wherever the owner keeps it there (below the fold): nothing later
// would tell it.
TEST_F(SlotAdEventsTest, ACreativeLoadedAfterItsOwnerWasToldIsReadyOffScreenInAWindow) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    const auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
    adView->setFrame(CGRectMake(0, 900, 320, 50));
    window->addSubview(adView);
    show(trackedAd());
    messagesToAdPage();

    slot->MRAIDBridge()->MRAIDAdDidLoad();
    const auto heard = messagesToAdPage();
    const auto ready = std::find(heard.begin(), heard.end(), "onReadyEventReceived");
    ASSERT_NE(ready, heard.end()) << testing::PrintToString(heard);
    EXPECT_LT(std::find(heard.begin(), heard.end(), "onSizeChanged"), ready);
}

// A creative may offer to add a calendar event only while the user has not refused the
// app the calendar: before the first question, or once granted.
TEST_F(SlotAdEventsTest, AnMRAIDCreativeIsToldWhetherTheCalendarCanTakeAnEvent) {
    show(trackedAd());
    const struct {
        std::optional<EKAuthorizationStatus> status; // none: the home was never asked
        const char* calendar;
    } cases[] = {
        {std::nullopt, "\"calendar\":true"},
        {EKAuthorizationStatus::NotDetermined, "\"calendar\":true"},
        {EKAuthorizationStatus::Restricted, "\"calendar\":false"},
        {EKAuthorizationStatus::Denied, "\"calendar\":false"},
        {EKAuthorizationStatus::Authorized, "\"calendar\":true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calendar);
        if (c.status) {
            ASSERT_TRUE(NSPropertyListSerialization::writePropertyListToFileAtomically(
                PlistValue::Dictionary{{"EKAuthorizationStatus", static_cast<int>(*c.status)}},
                home.path() + "/" + EKEventStore::kAccessFileName));
        }
        slot->MRAIDBridge()->MRAIDAdDidLoad();
        messagesToAdPage();
        const std::string features = lastScriptWith("onDeviceFeaturesReceived");
        EXPECT_NE(features.find(c.calendar), std::string::npos) << features;
    }
}

// A screen of the ad's own put up while the end of the one before is told (by the process's
// notice or to the slot's owner) begins the next round: the creative, told its ad is hidden,
// hears nothing after that says it is seen while the new screen covers it.
TEST_F(SlotAdEventsTest, AScreenPutUpAsTheLastOneEndsLeavesTheCreativeToldItIsHidden) {
    show(trackedAd());
    slot->MRAIDBridge()->MRAIDAdDidLoad();
    slot->activeView()->activeViewVisibilityChanged(true);
    ASSERT_TRUE(slot->adViewEvents()->monitoredViewVisible());
    const auto events = slot->adViewEvents();
    events->setIntermission(ZADIntermission::initWithSlot(events));
    const auto intermission = events->intermission();
    for (bool byNotice : {true, false}) {
        SCOPED_TRACE(byNotice ? "on the process's notice" : "to the slot's owner");
        const auto first = std::make_shared<NSObject>();
        const auto next = std::make_shared<NSObject>();
        intermission->addParticipant(first);
        const auto putUpNext = [&] {
            if (intermission->activeParticipants().empty()) {
                intermission->addParticipant(next);
            }
        };
        std::shared_ptr<NSObject> token;
        if (byNotice) {
            token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                kAdModalViewControllerDidDismissFullScreen, nullptr, nullptr,
                [&](const NSNotification&) { putUpNext(); });
        } else {
            owner->onDidDismissScreen = putUpNext;
        }
        messagesToAdPage();
        intermission->participantDidRelinquishScreen(first);
        if (token) {
            NSNotificationCenter::defaultCenter()->removeObserver(token);
        }
        owner->onDidDismissScreen = nullptr;
        ASSERT_EQ(intermission->activeParticipants().size(), 1u);
        EXPECT_THAT(messagesToAdPage(), testing::Contains("onAdVisibilityChanged"));
        EXPECT_NE(lastScriptWith("onAdVisibilityChanged").find("\"visible\":\"0\""),
                  std::string::npos)
            << lastScriptWith("onAdVisibilityChanged");
        intermission->participantDidRelinquishScreen(next);
        EXPECT_THAT(messagesToAdPage(), testing::Contains("onAdVisibilityChanged"));
        EXPECT_NE(lastScriptWith("onAdVisibilityChanged").find("\"visible\":\"1\""),
                  std::string::npos);
    }
}

// The core page that receives an MRAID ad's states answers with the visibility of the unit
// the states name ("hashCode"), and only "1" makes the ad visible.
TEST_F(SlotAdEventsTest, TheCorePagesVisibilityOfTheUnitReachesItsSlot) {
    activateApplication();
    show(trackedAd());
    slot->MRAIDBridge()->MRAIDAdDidLoad();
    ASSERT_TRUE(slot->activeViewMonitor());
    ASSERT_TRUE(slot->SDKCoreWebView());
    FakeWebViewEngine* unitPage = FakeWebViewEngine::latest();
    ASSERT_NE(unitPage, corePage);
    unitPage->finishLoad();
    environment.runUntilIdle();
    const std::string unit = std::to_string(slot->activeView()->activeViewID());
    ASSERT_FALSE(unitPage->scripts.empty());
    EXPECT_NE(unitPage->scripts.back().find("\"hashCode\": " + unit), std::string::npos)
        << unitPage->scripts.back();
    messagesToAdPage();

    const struct {
        const char* name;
        std::string query;
        bool visible;
        bool creativeTold;
    } cases[] = {
        {"the unit is seen", "hashCode=" + unit + "&isVisible=1", true, true},
        {"\"true\" is not \"1\"", "hashCode=" + unit + "&isVisible=true", false, true},
        {"seen again", "hashCode=" + unit + "&isVisible=1", true, true},
        {"\"0\" is not seen", "hashCode=" + unit + "&isVisible=0", false, true},
        {"seen once more", "hashCode=" + unit + "&isVisible=1", true, true},
        {"another unit is no news", "hashCode=" + unit + "0&isVisible=0", true, false},
        {"no visibility is no news", "hashCode=" + unit, true, false},
        {"no unit is no news", "isVisible=0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unitPage->navigate("zmsg://x/visibilityChanged?" + c.query, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
        EXPECT_EQ(slot->adViewEvents()->monitoredViewVisible(), c.visible);
        const auto told = messagesToAdPage();
        EXPECT_EQ(told, c.creativeTold ? std::vector<std::string>{"onAdVisibilityChanged"}
                                       : std::vector<std::string>{});
    }
}

// The screen an MRAID creative is told carries the orientation the full-screen ad app
// screen showing it forces, as "p" or "l"; nothing when it forces none or another screen
// shows the ad.
TEST_F(SlotAdEventsTest, TheCreativesScreenCarriesTheOrientationItsAdAppScreenForces) {
    show(trackedAd());
    slot->MRAIDBridge()->MRAIDAdDidLoad();
    const auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
    struct Case {
        const char* name;
        std::shared_ptr<UIViewController> screen;
        const char* forced;
    };
    const auto forcing = [&adView](long orientation) {
        auto screen = ZADAdAppViewController::initWithAdView(adView);
        screen->setForcedAdOrientation(orientation);
        return std::static_pointer_cast<UIViewController>(screen);
    };
    const Case cases[] = {
        {"no screen", nullptr, nullptr},
        {"another screen", UIViewController::init(), nullptr},
        {"an ad app screen forcing none", forcing(0), nullptr},
        {"forced upright", forcing(1), "\"forcedOrientation\":\"p\""},
        {"forced upside down", forcing(2), "\"forcedOrientation\":\"p\""},
        {"forced to a landscape", forcing(3), "\"forcedOrientation\":\"l\""},
        {"forced to the other landscape", forcing(4), "\"forcedOrientation\":\"l\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adView->setViewController(c.screen);
        messagesToAdPage();
        slot->adViewEvents()->notifyOrientationToMRAIDCreative();
        ASSERT_THAT(messagesToAdPage(), ElementsAre("onScreenInfoChanged"));
        const std::string info = lastScriptWith("onScreenInfoChanged");
        if (c.forced) {
            EXPECT_NE(info.find(c.forced), std::string::npos) << info;
        } else {
            EXPECT_EQ(info.find("forcedOrientation"), std::string::npos) << info;
        }
    }
}

TEST_F(SlotAdEventsTest, AnMRAIDReadinessAfterTheAdViewHasGoneTellsNoPage) {
    show(trackedAd());
    messagesToAdPage();
    // Held here, so that what the page was sent can still be read.
    auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
    slot->invalidate();
    ASSERT_EQ(ZADSlotRendering::adView(*slot->adViewEvents()), nullptr);
    slot->MRAIDBridge()->MRAIDAdDidLoad();
    EXPECT_THAT(messagesToAdPage(), IsEmpty());
}

TEST_F(SlotAdEventsTest, TheCreativesPositionIsSentOnlyWhenItChanges) {
    show(trackedAd());
    slot->MRAIDBridge()->MRAIDAdDidLoad();
    messagesToAdPage();
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    ZADSlotRendering::adView(*slot->adViewEvents())->setFrame(CGRectMake(0, 100, 320, 50));
    window->addSubview(ZADSlotRendering::adView(*slot->adViewEvents()));
    owner->interfaceFrame = CGRectMake(0, 100, 320, 50);
    slot->MRAIDBridge()->updatePositionFromView(*ZADSlotRendering::adView(*slot->adViewEvents()));
    // Placed, the banner's creative also hears it is ready.
    EXPECT_THAT(messagesToAdPage(),
                ElementsAre("onSizeChanged", "onDefaultPositionReceived", "onReadyEventReceived"));
    // Offset by the application frame's origin: below the status bar.
    EXPECT_NE(lastScriptWith("onSizeChanged").find("\"y\":80"), std::string::npos)
        << lastScriptWith("onSizeChanged");
    slot->MRAIDBridge()->updatePositionFromView(*ZADSlotRendering::adView(*slot->adViewEvents()));
    EXPECT_THAT(messagesToAdPage(), IsEmpty());

    ZADSlotRendering::adView(*slot->adViewEvents())->removeFromSuperview();
    owner->interfaceFrame = CGRectZero;
    slot->MRAIDBridge()->updatePositionFromView(*ZADSlotRendering::adView(*slot->adViewEvents()));
    EXPECT_THAT(messagesToAdPage(), IsEmpty()) << "no window, no frame in the interface";
}

// Systems before 8.0 kept a window's coordinates those of the portrait screen: there the
// creative hears its place turned into the interface's, as the status bar stands.
TEST_F(SlotAdEventsTest, OnOlderSystemsTheCreativesPlaceIsTurnedWithTheStatusBar) {
    UIDevice::currentDevice()->setSystemVersion("7.1");
    ZADDevice::resetForTesting();
    show(trackedAd());
    slot->MRAIDBridge()->MRAIDAdDidLoad();
    messagesToAdPage();
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    ZADSlotRendering::adView(*slot->adViewEvents())->setFrame(CGRectMake(0, 100, 320, 50));
    window->addSubview(ZADSlotRendering::adView(*slot->adViewEvents()));
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::PortraitUpsideDown);
    slot->MRAIDBridge()->updatePositionFromView(*ZADSlotRendering::adView(*slot->adViewEvents()));
    ASSERT_THAT(messagesToAdPage(), testing::Contains("onSizeChanged"));
    // Upside down the status bar stands at the portrait screen's foot, so the usable frame
    // starts at the top: (0, 0, 375, 647). The ad's (0, 100, 320, 50) turns to (55, 517).
    EXPECT_EQ(ZADDevice::sharedInstance()->standardizedOrientedApplicationFrame(),
              CGRectMake(0, 0, 375, 647));
    const std::string position = lastScriptWith("onSizeChanged");
    EXPECT_NE(position.find("\"x\":55"), std::string::npos) << position;
    EXPECT_NE(position.find("\"y\":517"), std::string::npos) << position;
}

TEST_F(SlotAdEventsTest, TheVolumeGoesToTheAdWhenItLoadsAndWhenTheApplicationsChanges) {
    show(trackedAd());
    EXPECT_THAT(messagesToAdPage(), ElementsAre("volume"));
    const std::string volume = lastScriptWith("\"volume\"");
    EXPECT_NE(volume.find("\"app_muted\":\"0\""), std::string::npos) << volume;
    EXPECT_NE(volume.find("\"port_names\":["), std::string::npos) << volume;
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        ZADMobileAdsApplicationVolumeDidChangeNotification, nullptr);
    EXPECT_THAT(messagesToAdPage(), ElementsAre("volume"));
}

} // namespace
