// The ad web-view container on the scripted engine: the bridge call's text, engine events
// waiting for a page, the orientation script, the web-view pool, the captured User-Agent,
// load reports, content size, gestures and the saved place.
#include "ads/core/ZADAdURLStash.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/adview/ZADAdViewState.h"
#include "ads/render/adview/ZADAdViewTouchGestureRecognizer.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/render/debug/ZADDebugOptionsMenuSheet.h"
#include "ads/render/debug/ZADWiggleGestureRecognizer.h"
#include "ads/render/public/ZADVideoController.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/PageCommands.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// One line per callback the view made.
class RecordingAdViewDelegate : public ZADAdViewDelegate {
    NS_OBJECT(RecordingAdViewDelegate)
public:
    // Built only through init, since the constructor is protected.
    static std::shared_ptr<RecordingAdViewDelegate> init() {
        return make<RecordingAdViewDelegate>();
    }
    void adViewDidStartLoad(ZADAdView&) override { log.push_back("start"); }
    void adViewDidFinishLoad(ZADAdView& adView) override {
        // Records how many engine events still wait in the queue at the moment of this callback.
        log.push_back("finish, " + std::to_string(adView.eventQueue().count()) + " waiting");
    }
    void adViewDidFailLoadWithError(ZADAdView&, const std::shared_ptr<NSError>& error) override {
        // The NSError code, for example "fail -999" for a cancelled load.
        log.push_back("fail " + std::to_string(error->code()));
    }
    void adViewContentSizeDidChange(ZADAdView&, const CGSize& size) override {
        // Sizes are cut to whole points: a 320 × 480 content size logs as "size 320x480".
        log.push_back("size " + std::to_string(int(size.width)) + "x" +
                      std::to_string(int(size.height)));
    }
    void adViewDidMoveToPlacement(ZADAdView&, const std::shared_ptr<NSObject>& placement) override {
        log.push_back(placement ? "placement" : "no placement");
    }
    std::vector<std::string> log;

protected:
    RecordingAdViewDelegate() = default;
};

class AdViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the view is made, so that the view's web view runs on the fake engine.
        // latest() then returns that view's engine, which is why it is read only after adView
        // exists.
        FakeWebViewEngine::install();
        adView = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
        engine = FakeWebViewEngine::latest();
        adView->setDelegate(delegate);
    }

    // A page of the ad that starts loading (and is left loading).
    void startLoad() {
        // Nothing finishes this load, so engine events sent afterwards wait until a test calls
        // finishLoad.
        adView->loadHTMLStringBaseURL("<p>ad</p>", NSURL::URLWithString("https://ads.test/ad"));
        environment.runUntilIdle();
    }
    // The page's calls of ROZU_ReceiveMessage the view ran, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> found;
        // Only scripts that begin with the bridge call count. Any other script the engine ran is
        // left out.
        for (const auto& script : engine->scripts) {
            if (script.starts_with("ROZU_ReceiveMessage(")) {
                found.push_back(script);
            }
        }
        return found;
    }
    // The call of an engine event with one parameter "i".
    static std::string eventCall(const std::string& name, int i) {
        // The keys come in the order device, i, version, as the view writes them. For example,
        // eventCall("old", 1) gives ROZU_ReceiveMessage("old", {"device":…,"i":1,"version":…});.
        return "ROZU_ReceiveMessage(\"" + name + "\", {\"device\":\"" +
               ZADDevice::deviceSubmodel() + "\",\"i\":" + std::to_string(i) + ",\"version\":\"" +
               ZADRequest::sdkVersion() + "\"});";
    }

    TaskEnvironment environment;
    // Set on the view made in SetUp. The save-and-restore test expects it back after restoring.
    std::shared_ptr<RecordingAdViewDelegate> delegate = RecordingAdViewDelegate::init();
    std::shared_ptr<ZADAdView> adView;
    // Points at the engine that FakeWebViewEngine::latest() gave once adView was made.
    FakeWebViewEngine* engine = nullptr;
};

TEST_F(AdViewTest, TheBridgeCallIsJSONWhateverTheNameAndParametersHold) {
    struct Case {
        const char* what;
        std::string name;
        std::optional<PlistValue::Dictionary> userInfo;
        std::string call;
    };
    const Case cases[] = {
        {"no parameters", "onshow", std::nullopt, R"(ROZU_ReceiveMessage("onshow");)"},
        {"empty parameters", "onshow", PlistValue::Dictionary{},
         R"(ROZU_ReceiveMessage("onshow", {});)"},
        {"quotes and a call in the name", "a'); steal('\"", std::nullopt,
         R"(ROZU_ReceiveMessage("a'); steal('\"");)"},
        {"a script end and line separators", "</script>\xE2\x80\xA8\xE2\x80\xA9", std::nullopt,
         R"(ROZU_ReceiveMessage("\u003c/script>\u2028\u2029");)"},
        {"backslashes that would eat the closing quote", "x\\",
         PlistValue::Dictionary{{"k", "\\'"}}, R"(ROZU_ReceiveMessage("x\\", {"k":"\\'"});)"},
        {"hostile parameters", "onError",
         PlistValue::Dictionary{{"message", "'});alert(1);//</script>"}},
         R"(ROZU_ReceiveMessage("onError", {"message":"'});alert(1);//\u003c/script>"});)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // value() is called because the command is optional, and every row here expects one.
        EXPECT_EQ(ZADAdView::JSCommandForNotificationNameUserInfo(c.name, c.userInfo).value(),
                  c.call);
    }
}

TEST_F(AdViewTest, TwentyEventsWaitForTheLoadInOrderAndTheTwentyFirstIsDropped) {
    startLoad();
    CapturedLog log;
    // 21 events are sent while the page loads. The first 20 wait, the 21st is dropped with one log
    // line, and nothing reaches the page yet.
    for (int i = 0; i < 21; ++i) {
        adView->dispatchSDKEventParameters("onStateChanged", PlistValue::Dictionary{{"i", i}});
    }
    environment.runUntilIdle();
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_THAT(log.lines(), ElementsAre("ZADAdView: the engine event onStateChanged was dropped: "
                                         "20 events already wait for the page"));

    engine->finishLoad();
    environment.runUntilIdle();
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        expected.push_back(eventCall("onStateChanged", i));
    }
    EXPECT_THAT(messages(), ElementsAreArray(expected));
    // The queue was running again when the delegate heard of the load.
    EXPECT_THAT(delegate->log, ElementsAre("start", "finish, 0 waiting"));

    // Once the page has loaded, any number pass at once.
    for (int i = 0; i < 30; ++i) {
        adView->dispatchSDKEventParameters("onSizeChanged", PlistValue::Dictionary{{"i", i}});
    }
    environment.runUntilIdle();
    // The 20 queued events plus the 30 sent directly make 50 bridge calls, and the log still has
    // only the one drop line.
    EXPECT_EQ(messages().size(), 50u);
    EXPECT_EQ(messages().back(), eventCall("onSizeChanged", 29));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(AdViewTest, AnEventCarriesVersionAndDeviceUnlessTheCallerSaysOtherwise) {
    startLoad();
    engine->finishLoad();
    adView->dispatchSDKEventParameters("onshow", std::nullopt);
    // The view adds device and version to each event, but a version the caller gives replaces the
    // SDK version. The keys stay in sorted order.
    adView->dispatchSDKEventParameters("expanding",
                                       PlistValue::Dictionary{{"version", "page"}, {"x", "1"}});
    environment.runUntilIdle();
    EXPECT_THAT(
        messages(),
        ElementsAre("ROZU_ReceiveMessage(\"onshow\", {\"device\":\"" + ZADDevice::deviceSubmodel() +
                        "\",\"version\":\"" + ZADRequest::sdkVersion() + "\"});",
                    "ROZU_ReceiveMessage(\"expanding\", {\"device\":\"" +
                        ZADDevice::deviceSubmodel() + "\",\"version\":\"page\",\"x\":\"1\"});"));
}

TEST_F(AdViewTest, ANewLoadDropsWaitingEventsAndAFailedOneKeepsThemWaiting) {
    startLoad();
    adView->dispatchSDKEventParameters("old", PlistValue::Dictionary{{"i", 1}});
    // A failed load keeps the queue stopped: the waiting event stays, and the next one joins it.
    engine->failLoad(makeError(NSURLErrorDomain, NSURLErrorCannotConnectToHost, "refused"));
    EXPECT_EQ(adView->eventQueue().count(), 1u);
    adView->dispatchSDKEventParameters("kept", PlistValue::Dictionary{{"i", 2}});
    EXPECT_EQ(adView->eventQueue().count(), 2u);

    // A new load empties the queue, so old and kept never reach the page. Only new, sent during
    // the second load, arrives once that load finishes.
    adView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString("https://ads.test/b")));
    EXPECT_EQ(adView->eventQueue().count(), 0u);
    adView->dispatchSDKEventParameters("new", PlistValue::Dictionary{{"i", 3}});
    engine->finishLoad();
    environment.runUntilIdle();
    EXPECT_THAT(messages(), ElementsAre(eventCall("new", 3)));
}

TEST_F(AdViewTest, AnEventTooLargeToWaitIsDroppedAndLogged) {
    startLoad();
    CapturedLog log;
    // The message alone is kMaximumKeptPageText characters, so the event is too large to wait and
    // is dropped at once with one line.
    const std::string huge(ZADAdView::kMaximumKeptPageText, 'x');
    adView->dispatchSDKEventParameters("onError", PlistValue::Dictionary{{"message", huge}});
    EXPECT_EQ(adView->eventQueue().count(), 0u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], HasSubstr("the engine event onError was dropped"));
    // A running queue keeps nothing, so nothing limits it.
    engine->finishLoad();
    adView->dispatchSDKEventParameters("onError", PlistValue::Dictionary{{"message", huge}});
    environment.runUntilIdle();
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(AdViewTest, TheWindowLearnsEachNewOrientationOnce) {
    struct Call {
        int64_t orientation;
        bool withEvent;
    };
    const std::string event = "(function(){var event = document.createEvent('Events');"
                              "event.initEvent('orientationchange', true, false);"
                              "window.dispatchEvent(event);})();";
    const auto getter = [](int degrees) {
        return "window.__defineGetter__('orientation',function(){return " +
               std::to_string(degrees) + ";});";
    };
    // Traced: 1 gives the 0 getter with the event, and repeating 1 adds nothing. 0 and 5 add
    // nothing. 3 from didRotate gives 90 without the event, and forcing 3 again adds nothing. 4
    // gives -90 with the event, and 2 gives 180. -1 adds nothing and leaves the orientation at 2.
    const Call calls[] = {{1, true}, {1, true}, {0, true},  {5, false}, {3, false},
                          {3, true}, {4, true}, {2, false}, {-1, true}};
    for (const auto& call : calls) {
        if (call.withEvent) {
            adView->forceRotateHTMLToOrientation(call.orientation);
        } else {
            adView->didRotateToOrientation(call.orientation);
        }
    }
    EXPECT_THAT(commandsRunIn(*engine, /*withOrientation=*/true),
                ElementsAre(getter(0) + event, getter(90), getter(-90) + event, getter(180)));
    EXPECT_EQ(adView->orientation(), 2);
}

TEST_F(AdViewTest, OnlyTheFirstUserAgentIsTakenForTheEngine) {
    auto webView = adView->webView();
    // Each ask passes a request with the given User-Agent header through the delegate the view
    // installed on its web view.
    const auto ask = [&](std::optional<std::string> userAgent) {
        auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString("https://a.test/"));
        request->setValueForHTTPHeaderField(userAgent, "User-Agent");
        webView->delegate()->webViewShouldStartLoadWithRequestNavigationType(
            *webView, request, UIWebViewNavigationType::Other);
    };
    ask(std::nullopt);
    // An absent header and an empty one are both ignored, so the captured agent stays empty.
    ask("");
    EXPECT_EQ(ZADDevice::sharedInstance()->userAgent(), "");
    ask("Engine/1");
    ask("Engine/2");
    // Engine/1 is taken and Engine/2 ignored: the agent is captured once.
    EXPECT_EQ(ZADDevice::sharedInstance()->userAgent(), "Engine/1");
    // Another ad view does not take it again either.
    auto other = ZADAdView::initWithFrame(CGRectMake(0, 0, 10, 10));
    webView = other->webView();
    ask("Engine/3");
    EXPECT_EQ(ZADDevice::sharedInstance()->userAgent(), "Engine/1");
}

TEST_F(AdViewTest, ACancelledLoadIsNoFailureUnlessTheSettingsSaySo) {
    struct Case {
        long code;
        std::optional<std::string> setting;
        std::vector<std::string> told;
    };
    // Only NSURLErrorCancelled (-999) depends on the setting, and only the string YES turns it
    // into a failure. -1004 is reported with no setting at all.
    const Case cases[] = {
        {NSURLErrorCancelled, std::nullopt, {}},
        {NSURLErrorCancelled, "NO", {}},
        {NSURLErrorCancelled, "YES", {"fail -999"}},
        {NSURLErrorCannotConnectToHost, std::nullopt, {"fail -1004"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.value_or("absent") + " " + std::to_string(c.code));
        auto defaults = NSUserDefaults::standardUserDefaults();
        const char* key = "/zivido/ads/use_cancelled_url_error";
        if (c.setting) {
            defaults->setObjectForKey(*c.setting, key);
        } else {
            defaults->removeObjectForKey(key);
        }
        // Each row starts a fresh load, then clears the "start" line so that only the failure's
        // line is compared.
        startLoad();
        delegate->log.clear();
        engine->failLoad(makeError(NSURLErrorDomain, c.code, "failed"));
        EXPECT_EQ(delegate->log, c.told);
    }
}

TEST_F(AdViewTest, TheDelegateHearsOfLoadsContentSizeAndPlacement) {
    startLoad();
    engine->changeContent(CGSizeMake(320, 480));
    // The same size twice gives a single size callback.
    engine->changeContent(CGSizeMake(320, 480));
    engine->finishLoad();
    adView->didMoveToPlacement(std::make_shared<NSObject>());
    adView->didMoveToPlacement(nullptr);
    EXPECT_THAT(delegate->log, ElementsAre("start", "size 320x480", "finish, 0 waiting",
                                           "placement", "no placement"));
    EXPECT_EQ(adView->contentSize(), CGSizeMake(320, 480));
    // The page keeps the view's size after its nudge.
    EXPECT_EQ(adView->webView()->frame(), CGRectMake(0, 0, 320, 50));
}

TEST_F(AdViewTest, TheWebViewFollowsTheViewsSize) {
    // The web view fills the view's bounds at origin 0,0, and the engine learns the same size.
    adView->setFrame(CGRectMake(10, 20, 300, 250));
    EXPECT_EQ(adView->webView()->frame(), CGRectMake(0, 0, 300, 250));
    EXPECT_EQ(engine->size, CGSizeMake(300, 250));
    // Configuring as a banner hides the view, yet later frames still reach the web view.
    adView->configureAsBannerAdView();
    EXPECT_TRUE(adView->isHidden());
    adView->setFrame(CGRectMake(0, 0, 320, 50));
    EXPECT_EQ(adView->webView()->frame(), CGRectMake(0, 0, 320, 50));
}

TEST_F(AdViewTest, TheAdIsClearBehindItsPageAndANewPageClearsWhatTheOldOneLeft) {
    const auto alphaOf = [](const std::shared_ptr<UIColor>& color) {
        return color ? color->cgColor().a : 0.0;
    };
    // A web view that were opaque would have its page painted on white.
    EXPECT_FALSE(adView->webView()->isOpaque());
    EXPECT_FALSE(adView->isOpaque());
    EXPECT_EQ(alphaOf(adView->webView()->backgroundColor()), 0.0);

    // Colours are set on the view and on its layer before a load. The load leaves the web view
    // clear and removes the layer's background colour.
    adView->setBackgroundColor(UIColor::redColor());
    adView->layer()->setBackgroundColor(CGColorMake(1, 0, 0, 1));
    startLoad();
    EXPECT_EQ(alphaOf(adView->webView()->backgroundColor()), 0.0);
    EXPECT_FALSE(adView->layer()->backgroundColor().has_value());
}

TEST_F(AdViewTest, BannersHoldMediaBackOnlyWhenTheSettingIsTrue) {
    const char* key = "/zivido/ads/banner_prevent_autoplay";
    struct Case {
        std::optional<bool> setting;
        bool requiresUserAction;
    };
    // The absent row runs first, because nothing here removes the setting. false and true are then
    // written in turn.
    for (const auto& c : {Case{std::nullopt, false}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.setting ? (*c.setting ? "true" : "false") : "absent");
        if (c.setting) {
            NSUserDefaults::standardUserDefaults()->setBoolForKey(*c.setting, key);
        }
        auto banner = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
        // A new view does not require user action until configureAsBannerAdView applies the
        // setting.
        EXPECT_FALSE(banner->webView()->mediaPlaybackRequiresUserAction());
        banner->configureAsBannerAdView();
        EXPECT_EQ(banner->webView()->mediaPlaybackRequiresUserAction(), c.requiresUserAction);
        EXPECT_TRUE(banner->useAutoLayoutForResizingAdView());
        EXPECT_FALSE(banner->webView()->scalesPageToFit());
    }
}

// An interstitial's page is painted before it shows; a banner's, shown where it loads, is
// painted only in a window.
TEST_F(AdViewTest, OnlyAnInterstitialsPageIsPaintedOutsideAWindow) {
    auto interstitial = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 480));
    interstitial->configureAsInterstitialAdView();
    EXPECT_TRUE(interstitial->webView()->keepsPictureOutsideWindow());
    auto banner = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
    banner->configureAsBannerAdView();
    EXPECT_FALSE(banner->webView()->keepsPictureOutsideWindow());
}

TEST_F(AdViewTest, ThePageAddressIsRegisteredForTheViewWhileItLives) {
    auto first = NSURL::URLWithString("https://ads.test/first");
    auto second = NSURL::URLWithString("https://ads.test/second");
    // Loading with a base URL registers that URL for the view in the stash.
    adView->loadHTMLStringBaseURL("<p>1</p>", first);
    EXPECT_EQ(ZADAdURLStash::viewForURL(first), adView);
    // Registering a second URL for the view takes the first one out.
    adView->setURLForView(second, adView);
    EXPECT_EQ(ZADAdURLStash::viewForURL(first), nullptr);
    EXPECT_EQ(ZADAdURLStash::viewForURL(second), adView);

    // An address no page needs is not kept: the one before is still taken out.
    CapturedLog log;
    auto huge = NSURL::URLWithString("https://ads.test/" +
                                     std::string(ZADAdView::kMaximumKeptPageText, 'a'));
    ASSERT_TRUE(huge);
    // An address with kMaximumKeptPageText characters after the host is not kept. URL becomes
    // null, the earlier address leaves the stash, and one line is logged.
    adView->setURLForView(huge, adView);
    EXPECT_EQ(adView->URL(), nullptr);
    EXPECT_EQ(ZADAdURLStash::viewForURL(second), nullptr);
    EXPECT_EQ(ZADAdURLStash::viewForURL(huge), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);

    adView->setURLForView(second, adView);
    adView.reset();
    // Once the view is gone, the stash holds no URL at all.
    EXPECT_FALSE(ZADAdURLStash::hasStashedURLs());
}

// A page that navigates to itself without end, its address growing past what the view
// keeps, makes a line and then a count, not a line a navigation.
TEST_F(AdViewTest, ANavigationLoopPastTheKeptLengthLogsAFewShortLines) {
    // The default delegate takes the place of the recording one, so the navigation policy and its
    // log lines are the real ones.
    auto policy = ZADAdViewDelegate::init();
    adView->setDelegate(policy);
    startLoad();
    std::vector<std::string> lines;
    {
        CapturedLog log;
        // Starts past the kept length and grows by the next number at each step. That gives 100
        // distinct over-long addresses, and each one loads.
        std::string url =
            "https://ads.test/ad#" + std::string(ZADAdView::kMaximumKeptPageText, 'a');
        for (int i = 0; i < 100; ++i) {
            url += std::to_string(i);
            EXPECT_TRUE(engine->navigate(url, UIWebViewNavigationType::Other, false));
        }
        environment.runUntilIdle();
        // Ended inside the log's scope, so lines written as the view goes are captured too.
        adView.reset();
        lines = log.lines();
    }
    // At most two lines, each under 200 characters, however long the addresses grew.
    EXPECT_LE(lines.size(), 2u) << ::testing::PrintToString(lines);
    for (const auto& line : lines) {
        EXPECT_LT(line.size(), 200u) << line;
    }
}

TEST_F(AdViewTest, ASecondSaveKeepsTheFirstPlaceAndRestoreGoesBackThere) {
    auto home = UIView::initWithFrame(CGRectMake(0, 0, 320, 480));
    auto fullScreen = UIView::initWithFrame(CGRectMake(0, 0, 320, 480));
    auto controller = UIViewController::init();
    home->addSubview(adView);
    adView->setFrame(CGRectMake(0, 430, 320, 50));
    adView->setViewController(controller);
    // The first save records home, the banner frame, the fixture's delegate and the controller.
    adView->saveState();

    auto other = RecordingAdViewDelegate::init();
    fullScreen->addSubview(adView);
    adView->setFrame(CGRectMake(0, 0, 320, 480));
    adView->setDelegate(other);
    adView->setViewController({});
    // The second save is made from the full-screen place, with another delegate and no controller,
    // and it leaves the first record in place.
    adView->saveState();
    EXPECT_EQ(adView->savedState()->superview(), home);

    // The only owner of the view is its superview while it moves back.
    std::weak_ptr<ZADAdView> weak = adView;
    adView.reset();
    // restoreState runs while the view's last strong reference sits in fullScreen's subviews. The
    // result is read back through the weak pointer afterwards.
    weak.lock()->restoreState();
    auto restored = weak.lock();
    ASSERT_TRUE(restored);
    // Everything from the first save comes back: home, the banner frame, the fixture's delegate
    // and the controller. The saved state is cleared, and fullScreen is left empty.
    EXPECT_EQ(restored->superview(), home);
    EXPECT_EQ(restored->frame(), CGRectMake(0, 430, 320, 50));
    EXPECT_EQ(restored->delegate(), delegate);
    EXPECT_EQ(restored->viewController(), controller);
    EXPECT_EQ(restored->savedState(), nullptr);
    EXPECT_THAT(fullScreen->subviews(), IsEmpty());
}

TEST_F(AdViewTest, ATouchMarksTheAdTouchedAndAWiggleOpensTheDebugMenu) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    auto screen = UIViewController::init();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    screen->view()->addSubview(adView);
    adView->setAdDebugDialogString("creative 42");
    double now = environment.mockClock().monotonicNow();
    // One touch begins at xs[0], moves through the rest and ends at the last x, all on the row y =
    // 25 and with one timestamp. The environment then runs what the gestures posted.
    const auto wiggle = [&](const std::vector<double>& xs) {
        auto touch = UITouch::initWithWindowLocationTimestamp(window, CGPointMake(xs[0], 25), now);
        UIApplication::sharedApplication()->sendEvent(
            UIEvent::initWithTouchesTimestamp({touch}, now));
        for (size_t i = 1; i < xs.size(); ++i) {
            touch->setPhaseLocationTimestamp(UITouchPhase::Moved, CGPointMake(xs[i], 25), now);
            UIApplication::sharedApplication()->sendEvent(
                UIEvent::initWithTouchesTimestamp({touch}, now));
        }
        touch->setPhaseLocationTimestamp(UITouchPhase::Ended, CGPointMake(xs.back(), 25), now);
        UIApplication::sharedApplication()->sendEvent(
            UIEvent::initWithTouchesTimestamp({touch}, now));
        environment.runUntilIdle();
    };
    // Left-right strokes between x = 100 and x = 120, all inside the ad's 320 × 50 frame.
    const std::vector<double> strokes = {100, 120, 100, 120, 110};

    adView->setShowDebug(false);
    // With debug off the touch still marks the ad touched, but no menu is made.
    wiggle(strokes);
    EXPECT_TRUE(adView->isTouched());
    EXPECT_FALSE(adView->debugOptionsMenuSheet());

    // touched is reset so that the second wiggle has to set it again.
    adView->setTouched(false);
    adView->setShowDebug(true);
    wiggle(strokes);
    EXPECT_TRUE(adView->isTouched());
    ASSERT_TRUE(adView->debugOptionsMenuSheet());
    auto alert = adView->debugOptionsMenuSheet()->creativeInformationAlertView();
    ASSERT_TRUE(alert && alert->isVisible());
    EXPECT_EQ(alert->title(), "Debug Creative Information");
    EXPECT_EQ(alert->message(), "creative 42");
    // The alert has an OK button that can be tapped.
    EXPECT_TRUE(alert->tapButtonWithTitle("OK"));
}

TEST_F(AdViewTest, TheDebugRecogniserNeverRecognisesWithAnotherWiggle) {
    auto delegateOf = adView->debugGestureRecognizer()->delegate();
    auto& debug = *adView->debugGestureRecognizer();
    auto otherAdView = ZADAdView::initWithFrame(CGRectMake(0, 0, 10, 10));
    // Debug recognisers of two different ad views are not recognised together. A debug recogniser
    // does pair with a touch recogniser, in either order.
    EXPECT_FALSE(delegateOf->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        debug, *otherAdView->debugGestureRecognizer()));
    EXPECT_TRUE(delegateOf->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        debug, *adView->touchGestureRecognizer()));
    EXPECT_TRUE(delegateOf->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        *adView->touchGestureRecognizer(), *otherAdView->debugGestureRecognizer()));
}

// The pool with capacities from the settings: three ad views go, their web views are
// blanked, and three new ad views take what was pooled.
class WebViewPoolTest : public ::testing::TestWithParam<std::pair<std::optional<int64_t>, size_t>> {
protected:
    void SetUp() override { FakeWebViewEngine::install(); }
    TaskEnvironment environment;
};

TEST_P(WebViewPoolTest, TheSettingBoundsHowManyBlankWebViewsAreReused) {
    // Each parameter pairs a stored capacity, or none, with how many of the three blanked web
    // views the new views take.
    const auto& [setting, reused] = GetParam();
    if (setting) {
        NSUserDefaults::standardUserDefaults()->setIntegerForKey(
            *setting, ZADAdView::kWebViewCacheMaxCapacityKey);
    }
    std::vector<std::weak_ptr<UIWebView>> gone;
    std::vector<FakeWebViewEngine*> engines;
    {
        std::vector<std::shared_ptr<ZADAdView>> views;
        for (int i = 0; i < 3; ++i) {
            views.push_back(ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50)));
            gone.push_back(views.back()->webView());
            engines.push_back(FakeWebViewEngine::latest());
            // A blank page has an empty body.
            engines.back()->answer = [](const std::string&) { return ""; };
        }
    }
    // Lets the released views hand their web views over. A web view still loading its blank page
    // is finished, then the environment runs again.
    environment.runUntilIdle();
    for (size_t i = 0; i < engines.size(); ++i) {
        if (auto webView = gone[i].lock(); webView && webView->isLoading()) {
            engines[i]->finishLoad();
        }
    }
    environment.runUntilIdle();

    size_t taken = 0;
    std::vector<std::shared_ptr<ZADAdView>> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(ZADAdView::initWithFrame(CGRectMake(0, 0, 300, 250)));
        for (const auto& old : gone) {
            // A new view's web view counts as taken when it is one of the three released ones.
            if (old.lock() == views.back()->webView()) {
                ++taken;
                // A pooled web view takes its new view's size and delegate.
                EXPECT_EQ(views.back()->webView()->frame(), CGRectMake(0, 0, 300, 250));
                EXPECT_TRUE(views.back()->webView()->delegate());
            }
        }
    }
    EXPECT_EQ(taken, reused);
}

// Absent, negative, 0 and 10 reuse none; 2 reuses two; 9 reuses all three that are available.
INSTANTIATE_TEST_SUITE_P(Settings, WebViewPoolTest,
                         ::testing::Values(std::pair{std::optional<int64_t>{}, size_t{0}},
                                           std::pair{std::optional<int64_t>{-1}, size_t{0}},
                                           std::pair{std::optional<int64_t>{10}, size_t{0}},
                                           std::pair{std::optional<int64_t>{0}, size_t{0}},
                                           std::pair{std::optional<int64_t>{2}, size_t{2}},
                                           std::pair{std::optional<int64_t>{9}, size_t{3}}));

// The engine's own pages (two core pages here: the active one and one lent for active-view
// work) share one web process; each creative's page has one of its own. Their web views
// never change sides through the pool, so that ending a creative's process ends only it.
TEST(AdViewWebProcessTest, EnginePagesShareAProcessAndCreativesKeepTheirOwn) {
    TaskEnvironment environment;
    FakeWebViewEngine::install();
    // Capacity 9, which in the pool test lets all three web views be reused.
    NSUserDefaults::standardUserDefaults()->setIntegerForKey(
        9, ZADAdView::kWebViewCacheMaxCapacityKey);
    std::weak_ptr<UIWebView> creativesWebView;
    FakeWebViewEngine* creativesEngine = nullptr;
    {
        auto creative = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
        creativesEngine = FakeWebViewEngine::latest();
        EXPECT_EQ(creativesEngine->sharedProcess, "");
        // A blank page has an empty body.
        creativesEngine->answer = [](const std::string&) { return ""; };
        creativesWebView = creative->webView();
    }
    environment.runUntilIdle();
    ASSERT_FALSE(creativesWebView.expired()) << "a creative's web view waits in the pool";
    // The blank page is finished if it is still loading, as in the pool test.
    if (creativesWebView.lock()->isLoading()) {
        creativesEngine->finishLoad();
    }
    environment.runUntilIdle();

    std::vector<std::weak_ptr<UIWebView>> pagesWebViews;
    {
        auto active = ZADSDKCoreWebView::init();
        // Each core page's engine names kEnginePagesWebProcess as its shared process, and neither
        // page takes the pooled creative web view.
        EXPECT_EQ(FakeWebViewEngine::latest()->sharedProcess, ZADAdView::kEnginePagesWebProcess);
        auto lent = ZADSDKCoreWebView::init();
        EXPECT_EQ(FakeWebViewEngine::latest()->sharedProcess, ZADAdView::kEnginePagesWebProcess);
        for (const auto& page : {active, lent}) {
            EXPECT_NE(page->adView()->webView(), creativesWebView.lock());
            pagesWebViews.push_back(page->adView()->webView());
        }
    }
    environment.runUntilIdle();
    for (const auto& gone : pagesWebViews) {
        EXPECT_TRUE(gone.expired()) << "an engine page's web view never waits in the pool";
    }

    auto next = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
    // The next ad view takes the pooled creative web view. The one after it gets a new engine.
    EXPECT_EQ(next->webView(), creativesWebView.lock());
    auto another = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
    EXPECT_EQ(FakeWebViewEngine::latest()->sharedProcess, "");
}

} // namespace
