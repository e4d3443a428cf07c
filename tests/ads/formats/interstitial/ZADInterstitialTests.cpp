// The interstitial over a real slot on the scripted web-view engine: single use, when it
// is ready, where its content stands on the screen, presenting it over the application's screen
// (the page hears "onshow", then "onhide" as its close button takes it down, the delegate hears the
// screen come and go in order; a page that asks to close before it is shown closes nothing),
// staying up for a user back from the app the ad opened, a banner's video paused until
// every interstitial over it has gone, presentations that fail (reported as failures
// only), the split-screen fit rule and a window that shrinks under the ad.
#include "ads/core/ZADAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADInAppPurchaseDelegate.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/interstitial/ZADInterstitialViewController.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "ads/formats/reward/ZADInterstitialRewardBasedVideoAdDelegate.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/public/ZADAdReward.h"
#include "ads/render/public/ZADInAppPurchase.h"
#include "ads/render/screens/ZADAdAppAdViewDelegate.h"
#include "ads/render/video/ZADVideoPlayer.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/formats/PortraitScreen.h"
#include "tests/support/ads/formats/RecordingRewardInterstitialDelegate.h"
#include "tests/support/ads/render/FakeAVPlayerEngine.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/ads/render/SlotVideo.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class InterstitialTest : public ::testing::Test {
protected:
    void SetUp() override {
        interstitial = ZADInterstitial::initWithAdUnitID("unit-1");
        interstitial->setDelegate(delegate);
    }

    // Loads a ready ad (no server asked) and lets its page finish.
    void loadReadyAd(PlistValue::Dictionary adRecord = {}) {
        auto request = FullScreenStage::readyAdRequest(std::move(adRecord));
        interstitial->loadRequest(request);
        EXPECT_FALSE(interstitial->slot()) << "a load never starts inside the caller's call";
        environment.runUntilIdle();
        page = FakeWebViewEngine::latest();
        page->finishLoad();
        environment.runUntilIdle();
    }
    bool pageHeard(const std::string& event) const {
        return std::any_of(page->scripts.begin(), page->scripts.end(), [&](const auto& script) {
            return script.find("\"" + event + "\"") != std::string::npos;
        });
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<FullScreenStage> stage = std::make_shared<FullScreenStage>();
    std::shared_ptr<RecordingInterstitialDelegate> delegate =
        std::make_shared<RecordingInterstitialDelegate>();
    std::shared_ptr<ZADInterstitial> interstitial;
    FakeWebViewEngine* page = nullptr;
};

TEST_F(InterstitialTest, APageClosingBeforeItsScreenIsShownClosesNothing) {
    loadReadyAd();
    ASSERT_TRUE(interstitial->isReady());
    const auto close = [&] {
        page->navigate("zmsg://ad/close", UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    };
    // Its page, still waiting to be shown, asks to close: the screen stays whole.
    close();
    EXPECT_FALSE(pageHeard("onhide"));
    environment.fastForwardBy(1);
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->adView());
    EXPECT_TRUE(pageHeard("onshow"));
    EXPECT_THAT(delegate->heard, ElementsAre("received", "will present"));
    // Up, it closes (the page hears it before its screen goes, and the page with it).
    close();
    EXPECT_TRUE(pageHeard("onhide"));
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_THAT(delegate->heard,
                ElementsAre("received", "will present", "will dismiss", "did dismiss"));
}

// A page that asks for its own close control while it loads, before its screen exists,
// has it once its screen is made: the message waits for the screen, then is handled.
TEST_F(InterstitialTest, ACustomCloseAskedForWhileLoadingHoldsOnItsScreen) {
    interstitial->loadRequest(FullScreenStage::readyAdRequest());
    environment.runUntilIdle();
    page = FakeWebViewEngine::latest();
    page->navigate("zmsg://ad/customClose?custom_close=1", UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    page->finishLoad();
    environment.runUntilIdle();
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->useCustomClose());
    screen->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
}

// The interstitial as a slot sees it: its slot interfaces are protected bases, which a
// class derived from it may name.
struct AsItsSlotSeesIt : ZADInterstitial {
    static ZADSlotDelegate& of(ZADInterstitial& interstitial) { return interstitial; }
};

TEST_F(InterstitialTest, ItShowsOnceAndItsCloseButtonTakesItDown) {
    CapturedLog log;
    interstitial->presentFromRootViewController(stage->root);
    environment.runUntilIdle();
    EXPECT_THAT(log.lines(), Contains("<Zivido> Cannot present interstitial. It is not ready."));
    EXPECT_FALSE(interstitial->hasBeenUsed());
    auto& mainScreen = *UIScreen::mainScreen();
    EXPECT_FALSE(AsItsSlotSeesIt::of(*interstitial).coordinatesOfContentInScreen(mainScreen))
        << "no slot yet";

    loadReadyAd();
    ASSERT_TRUE(interstitial->isReady());
    EXPECT_FALSE(AsItsSlotSeesIt::of(*interstitial).coordinatesOfContentInScreen(mainScreen))
        << "not on screen";
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    EXPECT_TRUE(interstitial->hasBeenUsed());
    EXPECT_FALSE(interstitial->viewController());
    auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->placement(), interstitial);
    // Up, the ad's content covers the screen and says so.
    const auto position =
        AsItsSlotSeesIt::of(*interstitial).coordinatesOfContentInScreen(mainScreen);
    ASSERT_TRUE(position);
    EXPECT_EQ(position->at("width"), PlistValue(mainScreen.bounds().size.width));
    EXPECT_EQ(position->at("height"), PlistValue(mainScreen.bounds().size.height));
    EXPECT_EQ(position->at("visible"), PlistValue(true));
    EXPECT_TRUE(pageHeard("onshow"));
    EXPECT_FALSE(pageHeard("onhide"));

    screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The page hears it before its screen goes (and the ad view with it).
    environment.runUntilIdle();
    EXPECT_TRUE(pageHeard("onhide"));
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_THAT(delegate->heard,
                ElementsAre("received", "will present", "will dismiss", "did dismiss"));
    EXPECT_EQ(interstitial->slot()->state(), ZADSlot::Invalidated);

    // Used: a second presentation is only logged, a load fails with code 6.
    delegate->heard.clear();
    interstitial->presentFromRootViewController(stage->root);
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, IsEmpty());
    EXPECT_THAT(log.lines(), Contains(testing::HasSubstr("has been used")));
    interstitial->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard,
                ElementsAre("failed " + std::to_string(ZADRequestError::InterstitialAlreadyUsed)));
}

// An interstitial whose page went unasked has nothing to show: loaded, it fails and is no
// longer ready; up, its screen goes at once and its ad fails.
TEST_F(InterstitialTest, AnInterstitialWhosePageGoesFailsAndItsScreenCloses) {
    loadReadyAd();
    ASSERT_TRUE(interstitial->isReady());
    page->endPage(UIWebViewPageEnd::ProcessEnded);
    environment.fastForwardBy(1);
    EXPECT_FALSE(interstitial->isReady());
    EXPECT_THAT(delegate->heard, ElementsAre("received", "failed 11"));

    interstitial = ZADInterstitial::initWithAdUnitID("unit-1");
    interstitial->setDelegate(delegate);
    delegate->heard.clear();
    loadReadyAd();
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    ASSERT_TRUE(stage->root->presentedViewController());
    page->endPage(UIWebViewPageEnd::MemoryBound);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_THAT(delegate->heard, ElementsAre("received", "will present", "failed 11",
                                             "will dismiss", "did dismiss"));
}

TEST_F(InterstitialTest, ThePagesRewardReachesOnlyADelegateThatTakesRewards) {
    const auto rewarded = std::make_shared<RecordingRewardInterstitialDelegate>();
    struct Case {
        std::shared_ptr<RecordingInterstitialDelegate> delegate;
        std::vector<std::string> heard;
    };
    for (const auto& [caseDelegate, expected] :
         {Case{rewarded, {"received", "will present", "video start", "reward coins 5"}},
          Case{delegate, {"received", "will present"}}}) {
        interstitial = ZADInterstitial::initWithAdUnitID("unit-1");
        interstitial->setDelegate(caseDelegate);
        loadReadyAd();
        interstitial->presentFromRootViewController(stage->root);
        environment.fastForwardBy(1);
        for (const char* message :
             {"reward?action=video_start", "reward?action=grant&type=coins&amount=5"}) {
            page->navigate(std::string("zmsg://ad/") + message, UIWebViewNavigationType::Other);
            environment.runUntilIdle();
        }
        EXPECT_EQ(caseDelegate->heard, expected);
        auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
            stage->root->presentedViewController());
        ASSERT_TRUE(screen);
        screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        environment.fastForwardBy(1);
    }
}

// A reward is earned by watching: a page's grant before its screen is up, a second grant,
// and a grant as the screen goes count for nothing.
TEST_F(InterstitialTest, APageGrantsOneRewardAndOnlyWhileItsScreenIsUp) {
    const auto rewarded = std::make_shared<RecordingRewardInterstitialDelegate>();
    interstitial->setDelegate(rewarded);
    loadReadyAd();
    const auto grant = [&](const char* amount) {
        page->navigate(std::string("zmsg://ad/reward?action=grant&type=coins&amount=") + amount,
                       UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    };
    grant("1");
    EXPECT_THAT(rewarded->heard, ElementsAre("received"));

    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    grant("2");
    grant("3");
    EXPECT_THAT(rewarded->heard, ElementsAre("received", "will present", "reward coins 2"));

    auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(screen);
    screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    grant("4");
    environment.fastForwardBy(1);
    EXPECT_THAT(rewarded->heard, ElementsAre("received", "will present", "reward coins 2",
                                             "will dismiss", "did dismiss"));
}

// A page's messages wait their turn: a grant it sent while loading is judged by when it
// was sent, not by when it is handled, and does not use up the viewer's reward.
TEST_F(InterstitialTest, AGrantSentBeforeTheScreenIsUpCountsForNothingWhenHandledLater) {
    const auto rewarded = std::make_shared<RecordingRewardInterstitialDelegate>();
    interstitial->setDelegate(rewarded);
    loadReadyAd();
    page->navigate("zmsg://ad/reward?action=grant&type=early&amount=7",
                   UIWebViewNavigationType::Other);
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    EXPECT_THAT(rewarded->heard, ElementsAre("received", "will present"));

    page->navigate("zmsg://ad/reward?action=grant&type=coins&amount=10",
                   UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    EXPECT_THAT(rewarded->heard, ElementsAre("received", "will present", "reward coins 10"));

    // Taken down as a viewer would: a screen left up keeps itself and its ad alive.
    auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(screen);
    screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
}

// The application's own handler of the purchases its ads offer.
class RecordingPurchaseHandler : public ZADInAppPurchaseDelegate {
public:
    void didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase) override {
        products.push_back(purchase->productID() + " x" + std::to_string(purchase->quantity()));
        purchases.push_back(purchase);
    }
    std::vector<std::string> products;
    std::vector<std::shared_ptr<ZADInAppPurchase>> purchases;
};

// An in-app purchase ad shown full screen reaches the application's own handler.
TEST_F(InterstitialTest, APurchaseItsPageOffersReachesTheApplicationsHandler) {
    const auto handler = std::make_shared<RecordingPurchaseHandler>();
    interstitial->setInAppPurchaseDelegate(handler);
    loadReadyAd();
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    page->navigate("zmsg://ad/open?a=in_app_purchase&product_id=coins&quantity=2",
                   UIWebViewNavigationType::LinkClicked);
    environment.runUntilIdle();
    EXPECT_THAT(handler->products, ElementsAre("coins x2"));
    auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(screen);
    screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    environment.fastForwardBy(1);
}

// A purchase made takes the ad's screen down; a purchase that ends any other way leaves the
// user on the ad.
TEST_F(InterstitialTest, OnlyAPurchasesSuccessTakesTheAdsScreenDown) {
    const std::pair<long, bool> cases[] = {
        {ZADInAppPurchase::Success, true},
        {ZADInAppPurchase::Cancel, false},
        {ZADInAppPurchase::Error, false},
        {ZADInAppPurchase::InvalidProduct, false},
    };
    for (const auto& [status, takesDown] : cases) {
        SCOPED_TRACE(ZADInAppPurchase::stringForStatus(status));
        const auto handler = std::make_shared<RecordingPurchaseHandler>();
        interstitial = ZADInterstitial::initWithAdUnitID("unit-1");
        interstitial->setDelegate(delegate);
        interstitial->setInAppPurchaseDelegate(handler);
        loadReadyAd();
        interstitial->presentFromRootViewController(stage->root);
        environment.fastForwardBy(1);
        const auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
            stage->root->presentedViewController());
        ASSERT_TRUE(screen);
        page->navigate("zmsg://ad/open?a=in_app_purchase&product_id=coins&quantity=1",
                       UIWebViewNavigationType::LinkClicked);
        environment.runUntilIdle();
        ASSERT_EQ(handler->purchases.size(), 1u);
        EXPECT_EQ(handler->purchases[0]->adViewController(), screen);

        handler->purchases[0]->reportPurchaseStatus(status);
        environment.fastForwardBy(1);
        EXPECT_EQ(stage->root->presentedViewController() == nullptr, takesDown);
        if (!takesDown) {
            screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
            environment.fastForwardBy(1);
        }
    }
}

TEST_F(InterstitialTest, ItsSlotAsksTheCorePageForInterstitialRecords) {
    loadReadyAd();
    EXPECT_EQ(interstitial->slot()->wholeSlot()->requestedAdType(),
              ZADSDKCoreControllerDelegate::kInterstitialAd);
}

// Whoever presents it as any full-screen screen, it keeps its interstitial alive while up.
TEST_F(InterstitialTest, ItsScreenPresentedAsAnyFullScreenScreenHoldsTheInterstitial) {
    loadReadyAd();
    std::shared_ptr<ZADViewController> screen = interstitial->viewController();
    ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, nullptr));
    environment.fastForwardBy(1);
    EXPECT_EQ(interstitial->viewController()->placement(), interstitial);
    screen->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
}

// The slot loaded the page before the screen existed; a link in the ad that opened another
// app still leaves it up the first time the user comes back.
TEST_F(InterstitialTest, AnAdThatSentTheUserToAnotherAppIsStillUpWhenTheyComeBack) {
    loadReadyAd();
    // Loaded already, its screen is asked before its view is built.
    EXPECT_TRUE(interstitial->viewController()->shouldDismissOnApplicationEnteringForeground());
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(screen);
    const auto& opener = screen->adViewDelegate()->opener();
    opener->setDidOpenAnotherApplication(true);
    EXPECT_TRUE(stage->stillUpAfterComingBack(environment, screen));
    EXPECT_FALSE(opener->didOpenAnotherApplication());
    EXPECT_FALSE(stage->stillUpAfterComingBack(environment, screen));
}

// A banner's video made while an interstitial is up waits for that one too: a second
// interstitial shown over both and closed leaves it paused until the first has gone.
TEST_F(InterstitialTest, AVideoMadeUnderAnInterstitialPlaysOnlyOnceEveryInterstitialHasGone) {
    loadReadyAd();
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    auto first = std::dynamic_pointer_cast<ZADInterstitialViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(first);

    auto banner = RenderedSlot::make();
    auto adView = SlotVideo::setUp(*banner);
    ASSERT_TRUE(adView);
    stage->window->addSubview(adView);
    auto& media = *FakeAVPlayerEngine::latest();
    adView->videoHost()->videoPlayer()->playNativePlayer();

    auto second = ZADInterstitial::initWithAdUnitID("unit-2");
    second->loadRequest(FullScreenStage::readyAdRequest());
    environment.runUntilIdle();
    FakeWebViewEngine::latest()->finishLoad();
    environment.runUntilIdle();
    ASSERT_TRUE(second->isReady());
    second->presentFromRootViewController(first);
    environment.fastForwardBy(1);
    auto secondScreen =
        std::dynamic_pointer_cast<ZADInterstitialViewController>(first->presentedViewController());
    ASSERT_TRUE(secondScreen);
    EXPECT_FALSE(media.playing);

    secondScreen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    environment.fastForwardBy(1);
    ASSERT_FALSE(first->presentedViewController());
    EXPECT_FALSE(media.playing) << "played again while the first interstitial still covered it";

    first->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    environment.fastForwardBy(1);
    ASSERT_FALSE(stage->root->presentedViewController());
    EXPECT_TRUE(media.playing);
    adView->removeFromSuperview();
}

TEST_F(InterstitialTest, APresentationThePlatformRefusesIsAFailureOnly) {
    loadReadyAd();
    delegate->heard.clear();
    interstitial->presentFromRootViewController(UIViewController::init()); // not on show
    environment.fastForwardBy(1);
    EXPECT_THAT(delegate->heard, ElementsAre("failed to present"));
    EXPECT_TRUE(interstitial->hasBeenUsed());
    // The intermission it began has ended: the slots reload again.
    EXPECT_THAT(stage->heard, ElementsAre("kAdModalViewControllerWillPresentFullScreen",
                                          "kAdModalViewControllerDidDismissFullScreen"));
}

TEST_F(InterstitialTest, AnOrientationTheApplicationRefusesIsAFailureOnly) {
    NSUserDefaults::standardUserDefaults()->setBoolForKey(
        true, "/zivido/ads/view_controller_only_supports_application_orientation");
    // The root screen allows portrait only; the ad wants landscape.
    auto portrait = PortraitScreen::init();
    stage->window->setRootViewController(portrait);
    interstitial->setAdUnitID("unit-1");
    loadReadyAd();
    ASSERT_TRUE(interstitial->isReady());
    interstitial->slot()->ad()->setSupportedOrientations(24);
    delegate->heard.clear();
    interstitial->presentFromRootViewController(portrait);
    environment.fastForwardBy(1);
    EXPECT_THAT(delegate->heard, ElementsAre("failed to present"));
    EXPECT_FALSE(interstitial->hasBeenUsed());
    EXPECT_FALSE(portrait->presentedViewController());
}

TEST(InterstitialFitTest, AnAdFitsTheWindowEitherWayRound) {
    struct Case {
        CGSize ad;
        CGSize window;
        double threshold;
        bool fits;
    };
    const Case cases[] = {
        {{320, 480}, {320, 480}, 1, true},  {{320, 480}, {480, 320}, 1, true},
        {{320, 480}, {400, 320}, 1, false}, {{320, 480}, {320.5, 480}, 1, true},
        {{320, 480}, {321, 480}, 1, false}, // strictly less than the threshold
        {{320, 480}, {330, 490}, 20, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            ZADInterstitial::canFitAdSizeInWindowSizeWithThreshold(c.ad, c.window, c.threshold),
            c.fits)
            << c.ad.width << "x" << c.ad.height << " in " << c.window.width << "x"
            << c.window.height;
    }
}

TEST_F(InterstitialTest, InSplitScreenAWindowTooSmallForTheAdClosesIt) {
    NSUserDefaults::standardUserDefaults()->setBoolForKey(
        true, "/zivido/ads/application_supports_split_screen");
    // An ad sized for another window is refused.
    loadReadyAd({{"_native_interstitial_size_width", PlistValue(320.0)},
                 {"_native_interstitial_size_height", PlistValue(480.0)},
                 {"_native_cropped_content_threshold", PlistValue(20.0)}});
    delegate->heard.clear();
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    EXPECT_THAT(delegate->heard, ElementsAre("failed to present"));

    // One of the window's size shows, and closes when the window shrinks below its content.
    auto other = ZADInterstitial::initWithAdUnitID("unit-2");
    other->setDelegate(delegate);
    interstitial = other;
    loadReadyAd({{"_native_interstitial_size_width", PlistValue(375.0)},
                 {"_native_interstitial_size_height", PlistValue(667.0)},
                 {"_native_cropped_content_threshold", PlistValue(20.0)}});
    interstitial->presentFromRootViewController(stage->root);
    environment.fastForwardBy(1);
    auto screen = std::dynamic_pointer_cast<ZADInterstitialViewController>(
        stage->root->presentedViewController());
    ASSERT_TRUE(screen);
    page->changeContent(CGSizeMake(375, 667));
    environment.runUntilIdle();
    CapturedLog log;
    screen->viewWillTransitionToSizeWithTransitionCoordinator(CGSizeMake(375, 600));
    environment.fastForwardBy(1);
    environment.runUntilIdle();
    EXPECT_EQ(screen->adView(), nullptr);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_THAT(log.lines(), Contains("<Zivido> Window size has changed and is too small for the "
                                      "interstitial. Ad will close."));
}

} // namespace
