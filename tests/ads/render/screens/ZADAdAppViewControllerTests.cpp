// The ad app screen: its ad view and close button, custom close hiding and bringing back
// the button, staying up for a user back from the app the ad opened, the page's orientation
// wishes (the handler's rules, the presenter turning the screen by a transform or through
// the platform, and the application standing as its own screen can once the ad goes), the
// audio session while it is up, the ad's video paused as it goes.
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/overlays/ZADModalOverlayPresenter.h"
#include "ads/render/screens/ZADAdAppAdViewDelegate.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/render/screens/ZADExpandedAdAppViewController.h"
#include "ads/render/screens/ZADOrientationZMSGHandler.h"
#include "ads/render/video/ZADVideoPlayer.h"
#include "platform/avfoundation/AVAudioSession.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/CGAffineTransform.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIScreen.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FakeAVPlayerEngine.h"
#include "tests/support/ads/render/FullScreenTest.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using ::testing::ElementsAre;

namespace {

// A screen of the application that stands upright only.
class PortraitScreen : public UIViewController {
public:
    static std::shared_ptr<PortraitScreen> init() { return make<PortraitScreen>(); }
    unsigned supportedInterfaceOrientations() const override {
        return UIInterfaceOrientationMaskPortrait;
    }
    PortraitScreen() = default;
};

class AdAppViewControllerTest : public FullScreenTest<ZADAdAppViewController> {
protected:
    void SetUp() override {
        stage->listenToSlot(stage);
        screen = ZADAdAppViewController::initWithAdView(nullptr);
        screen->setSlot(stage->slot->adViewEvents());
    }
    void present() {
        ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, nullptr));
        environment.fastForwardBy(1);
    }
    bool closeButtonShown() const { return screen->closeButton()->superview() == screen->view(); }
    void forceOrientation(const char* orientation, const char* override = nullptr) {
        ZADOrientationZMSGHandler::Parameters parameters{{"orientation", orientation}};
        if (override) {
            parameters["override"] = override;
        }
        handler->adViewDidReceiveForcedOrientationAction(screen->adView(), parameters);
    }

    std::shared_ptr<ZADOrientationZMSGHandler> handler = ZADOrientationZMSGHandler::init();
};

TEST_F(AdAppViewControllerTest, TheAdFillsTheScreenAndTheCloseButtonTakesItDown) {
    present();
    EXPECT_EQ(screen->adView()->superview(), screen->view());
    EXPECT_EQ(screen->adView()->frame(), screen->view()->bounds());
    EXPECT_EQ(screen->adView()->viewController(), screen);
    ASSERT_TRUE(closeButtonShown());
    EXPECT_EQ(screen->closeButton()->frame(), CGRectMake(0, 0, 32, 32));
    EXPECT_EQ(screen->closeButton()->accessibilityLabel(), "Close Advertisement");
    EXPECT_TRUE(screen->closeButton()->imageForState(UIControlStateNormal));

    screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_THAT(stage->heard,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "will present",
                            "will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "did dismiss"));
}

TEST_F(AdAppViewControllerTest, TheAdsVideoPausesWhenTheScreenGoes) {
    FakeAVPlayerEngine::install();
    present();
    screen->adView()->videoHost()->setUpVideoPlayerWithURL(
        NSURL::URLWithString("https://ads.example/clip.mp4"));
    auto& media = *FakeAVPlayerEngine::latest();
    screen->adView()->videoHost()->videoPlayer()->playNativePlayer();
    ASSERT_TRUE(media.playing);

    screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    environment.fastForwardBy(1);
    EXPECT_FALSE(media.playing);
}

// A shown ad whose page stopped answering, and was ended, has nothing left to show: its
// screen goes as if the ad had closed itself.
TEST_F(AdAppViewControllerTest, AShownAdWhosePageStopsAnsweringIsTakenDown) {
    present();
    FakeWebViewEngine* engine = FakeWebViewEngine::latest();
    ASSERT_NE(engine, nullptr);
    engine->setResponsive(false);
    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
    environment.fastForwardBy(1);
    EXPECT_THAT(engine->calls, ::testing::Contains("terminate"));
    EXPECT_FALSE(stage->root->presentedViewController());
}

TEST_F(AdAppViewControllerTest, CustomCloseHidesTheButtonAndGoesInTheForeground) {
    present();
    screen->setUseCustomClose(true);
    EXPECT_FALSE(closeButtonShown());
    EXPECT_TRUE(screen->shouldDismissOnApplicationEnteringForeground());
    screen->setUseCustomClose(false);
    EXPECT_TRUE(closeButtonShown());

    // An ad that draws its own close is taken down when the application comes back.
    screen->setUseCustomClose(true);
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        UIApplicationWillEnterForegroundNotification, nullptr);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
}

TEST_F(AdAppViewControllerTest, AnAdThatSentTheUserToAnotherAppIsStillUpWhenTheyComeBack) {
    auto page = FakeWebViewEngine::latest();
    screen->loadHTMLBaseURL("<p>ad</p>", NSURL::URLWithString("https://ads.test/"));
    present();
    auto comeBack = [this] { return stage->stillUpAfterComingBack(environment, screen); };
    const auto& opener = screen->adViewDelegate()->opener();
    // Before its page has loaded, the ad goes as any other.
    opener->setDidOpenAnotherApplication(true);
    EXPECT_TRUE(screen->shouldDismissOnApplicationEnteringForeground());
    opener->setDidOpenAnotherApplication(true);
    page->finishLoad();

    EXPECT_TRUE(comeBack()) << "the ad that opened another app stays";
    EXPECT_FALSE(opener->didOpenAnotherApplication());
    EXPECT_FALSE(comeBack()) << "the next return closes it";
}

TEST_F(AdAppViewControllerTest, ThePagesOrientationWishesFollowTheLockRules) {
    struct Step {
        const char* orientation;
        const char* override;
        unsigned wish;
    };
    // Locked to a side, the screen keeps it unless overridden; after "any" any wish goes.
    const Step steps[] = {
        {"landscape", nullptr, 24}, {"portrait", nullptr, 24},  {"portrait", "1", 6},
        {"any", "1", 30},           {"landscape", nullptr, 24}, {"sideways", "1", 24},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.orientation) + (step.override ? " override" : ""));
        forceOrientation(step.orientation, step.override);
        EXPECT_EQ(screen->adOrientations(), step.wish);
    }
    // A page not on an ad app screen is not listened to.
    auto banner = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
    handler->adViewDidReceiveForcedOrientationAction(banner, {{"orientation", "portrait"}});
}

TEST_F(AdAppViewControllerTest, AWishTheInterfaceDoesNotMeetTurnsTheScreenAQuarter) {
    present();
    forceOrientation("landscape");
    auto root = screen->view();
    EXPECT_EQ(screen->forcedAdOrientation(), 3);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 2u); // the interface stays portrait
    EXPECT_FALSE(CGAffineTransformIsIdentity(root->transform()));
    EXPECT_EQ(screen->adView()->orientation(), 3);

    // "any" never turns it.
    forceOrientation("any", "1");
    EXPECT_EQ(screen->forcedAdOrientation(), 0);
    EXPECT_TRUE(CGAffineTransformIsIdentity(root->transform()));
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 30u);
}

TEST_F(AdAppViewControllerTest, KeptToTheApplicationsOrientationsThePlatformTurns) {
    NSUserDefaults::standardUserDefaults()->setBoolForKey(
        true, "/zivido/ads/view_controller_only_supports_application_orientation");
    // The application's screen stands upright only.
    auto upright = PortraitScreen::init();
    stage->window->setRootViewController(upright);
    auto application = UIApplication::sharedApplication();
    ASSERT_TRUE(screen->presentFromViewControllerCompletion(upright, nullptr));
    environment.fastForwardBy(1);
    forceOrientation("landscape");
    environment.fastForwardBy(1);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 24u);
    EXPECT_TRUE(CGAffineTransformIsIdentity(screen->view()->transform()));
    // The invisible screen came and went, and the interface turned with it: the ad's screen
    // is on top again, sideways, and its page heard so.
    EXPECT_EQ(upright->presentedViewController(), screen);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientation::LandscapeRight);
    EXPECT_EQ(screen->view()->frame().size, UIScreen::mainScreen()->bounds().size);
    EXPECT_EQ(screen->adView()->orientation(), 3);

    // Closed, it leaves the application standing as its own screen can.
    screen->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientation::Portrait);
    EXPECT_EQ(upright->view()->frame().size, UIScreen::mainScreen()->bounds().size);
    EXPECT_LT(upright->view()->frame().size.width, upright->view()->frame().size.height);
}

TEST_F(AdAppViewControllerTest, TheAudioSessionPlaysWhileTheScreenIsUp) {
    auto session = AVAudioSession::sharedInstance();
    session->setCategory(AVAudioSessionCategoryRecord);
    present();
    EXPECT_EQ(session->category(), AVAudioSessionCategoryPlayAndRecord);
    screen->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    EXPECT_EQ(session->category(), AVAudioSessionCategoryRecord);
    session->setCategory(AVAudioSessionCategorySoloAmbient);
}

} // namespace

namespace {

class ExpandedPageEndTest : public FullScreenTest<ZADExpandedAdAppViewController> {};

// An expanded banner whose page went unasked (its process killed, or ended for not
// answering) has nothing left to show: its screen goes once, at once, instead of standing
// black with its close, the banner comes back to its place hidden, and its slot fails the
// ad once.
TEST_F(ExpandedPageEndTest, AnExpandedBannerWhosePageGoesIsClosedAndItsAdFailsOnce) {
    const std::pair<const char*, std::function<void(FakeWebViewEngine&)>> ends[] = {
        {"its process was killed",
         [](FakeWebViewEngine& page) { page.endPage(UIWebViewPageEnd::ProcessEnded); }},
        {"it stopped answering",
         [this](FakeWebViewEngine& page) {
             page.setResponsive(false);
             environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
         }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        takeDownScreenLeftUp(screen, environment);
        stage = std::make_shared<FullScreenStage>();
        stage->listenToSlot(stage);
        stage->loadReadyAd(environment);
        ASSERT_EQ(stage->slot->state(), ZADSlot::ValidAd);
        auto banner = ZADSlotRendering::adView(*stage->slot->adViewEvents());
        auto place = UIView::initWithFrame(stage->window->bounds());
        banner->setFrame(CGRectMake(20, 600, 320, 50));
        place->addSubview(banner);
        stage->root->view()->addSubview(place);
        banner->setViewController(stage->root);
        auto opener = ZADOpener::init();
        opener->setSlot(stage->slot->adViewEvents());
        opener->setViewController(stage->root);
        opener->setAdView(banner);
        screen = stage->expand(*opener, environment);
        ASSERT_TRUE(screen);
        ASSERT_EQ(stage->root->presentedViewController(), screen);
        stage->heard.clear();
        EventLog::clear();

        end(*stage->adPage);
        environment.fastForwardBy(1);
        EXPECT_FALSE(stage->root->presentedViewController());
        EXPECT_EQ(banner->superview(), place);
        EXPECT_TRUE(banner->isHidden());
        EXPECT_EQ(stage->slot->state(), ZADSlot::Failed);
        EXPECT_EQ(std::ranges::count(stage->heard, "did dismiss"), 1);
        const auto lines = EventLog::entries();
        EXPECT_EQ(
            std::ranges::count_if(
                lines, [](const std::string& line) { return line.starts_with("ad: failed "); }),
            1)
            << ::testing::PrintToString(lines);
    }
}

} // namespace
