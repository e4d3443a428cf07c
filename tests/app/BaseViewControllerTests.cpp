/*
 * Drives screens derived from BaseViewController in a window, with a FakeAdvertiser installed as
 * the shared ad controller by SetUp and removed again by TearDown. The appearance counter is kept
 * in NSUserDefaults under kViewAppearBeforeFullscreenAdKey and decides when an interstitial is
 * asked for. Banners and native ads reach the screens only when the test calls the fake's deliver
 * methods. show() makes a fresh Screen the window's root, which counts as one appearance, and
 * appearAgain() adds one more each time it is called.
 */
#include "app/BaseViewController.h"
#include "app/RZCommonConfig.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartzcore/CAAnimation.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "services/advertise/CVAdvertiseController.h"
#include "services/rateprompt/RatePrompt.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {
// An ad controller whose banners come from the test; it counts interstitial requests.
class FakeAdvertiser : public CVAdvertiseController {
public:
    // Each call to showInterstitialLoadingState adds one here. ratingEventsAtCheck records
    // RatePrompt's event count at the latest such call, so a test can tell whether an appearance's
    // rating event was logged before the check.
    int interstitialChecks = 0;
    uint64_t ratingEventsAtCheck = 0;
    bool showInterstitialLoadingState() override {
        ++interstitialChecks;
        ratingEventsAtCheck = RatePrompt::sharedInstance()->eventCount();
        return false;
    }
    // Calls the controller's own banner-loaded callback, as if an ad network had just produced a
    // banner.
    void deliverBanner(const std::shared_ptr<UIView>& banner) { bannerViewDidLoad(banner); }
    void deliverNativeAd(const std::shared_ptr<UIView>& view) {
        // The size reported with the native ad is taken from the view's bounds, so the caller only
        // sets the frame.
        nativeExpressViewDidLoad(view, view->bounds().size);
    }
};

// offset is returned as the banner's distance from the bottom of the view. wantsBanner turns
// banner loading off. Each setAdEdgeInsets call is recorded, and tests read the latest one with
// back().
class Screen : public BaseViewController {
public:
    float offset = 0;
    bool wantsBanner = true;
    std::vector<UIEdgeInsets> insets;
    float adViewBottomOffsetFromSuperViewBottom() const override { return offset; }
    bool needLoadBannerAdView() const override { return wantsBanner; }
    void setAdEdgeInsets(const UIEdgeInsets& value) override { insets.push_back(value); }
};

class BaseViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CVAdvertiseController::installShareInstance(advertiser);
        window->makeKeyAndVisible();
    }
    void TearDown() override { CVAdvertiseController::installShareInstance(nullptr); }

    // Setting the window's root controller makes the screen appear, so each call counts as one
    // appearance; TheCountIsSharedBetweenScreens relies on this.
    std::shared_ptr<Screen> show(float offset = 0) {
        auto screen = std::make_shared<Screen>();
        screen->offset = offset;
        window->setRootViewController(screen);
        return screen;
    }
    // A disappear then an appear, neither animated; each call raises the counter by exactly one.
    static void appearAgain(const std::shared_ptr<UIViewController>& screen) {
        screen->beginAppearanceTransition(false, false);
        screen->endAppearanceTransition();
        screen->beginAppearanceTransition(true, false);
        screen->endAppearanceTransition();
    }
    static std::shared_ptr<UIView> banner(double height) {
        return UIView::initWithFrame(CGRectMake(0, 0, 320, height));
    }
    // Reads the persisted counter directly, so it reflects what would survive a relaunch.
    int64_t count() {
        return NSUserDefaults::standardUserDefaults()->integerForKey(
            kViewAppearBeforeFullscreenAdKey);
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<FakeAdvertiser> advertiser = std::make_shared<FakeAdvertiser>();
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
};

// show() is appearance 1 and the loop adds 2 to 20, so the count is 20 with no check yet. The 21st
// appearance checks and resets the count to 0. Appearances 22 to 41 are 20 more, so the 42nd
// triggers the second check.
TEST_F(BaseViewControllerTest, InterstitialIsAskedForOnThe21stAppearance) {
    auto screen = show();
    for (int appearance = 2; appearance <= 20; ++appearance) {
        appearAgain(screen);
    }
    EXPECT_EQ(count(), 20);
    EXPECT_EQ(advertiser->interstitialChecks, 0);
    appearAgain(screen); // the 21st
    EXPECT_EQ(advertiser->interstitialChecks, 1);
    EXPECT_EQ(count(), 0);
    for (int appearance = 22; appearance <= 41; ++appearance) {
        appearAgain(screen);
    }
    EXPECT_EQ(advertiser->interstitialChecks, 1);
    appearAgain(screen); // the 42nd
    EXPECT_EQ(advertiser->interstitialChecks, 2);
}

// The menu appears 1 + 9 = 10 times and the picker's first appearance is the 11th. Its loop adds 9
// more to reach 20, so its next appearance is the 21st of all.
TEST_F(BaseViewControllerTest, TheCountIsSharedBetweenScreens) {
    auto menu = show();
    for (int i = 1; i < 10; ++i) {
        appearAgain(menu);
    }
    auto picker = show(); // the 11th appearance
    for (int i = 12; i < 21; ++i) {
        appearAgain(picker);
    }
    EXPECT_EQ(advertiser->interstitialChecks, 0);
    appearAgain(picker); // the picker's 11th, the 21st in all
    EXPECT_EQ(advertiser->interstitialChecks, 1);
}

TEST_F(BaseViewControllerTest, TheCountIsKeptAcrossLaunches) {
    auto menu = show();
    for (int i = 1; i < 10; ++i) {
        appearAgain(menu);
    }
    // The defaults are written out before relaunchDefaults, so the 10 appearances are read back
    // from storage rather than from memory.
    NSUserDefaults::standardUserDefaults()->synchronize();
    home.relaunchDefaults();
    EXPECT_EQ(count(), 10);
}

TEST_F(BaseViewControllerTest, EachAppearanceLogsOneRatingEventBeforeTheInterstitialCheck) {
    uint64_t before = RatePrompt::sharedInstance()->eventCount();
    auto screen = show();
    appearAgain(screen);
    // Two appearances, from show and appearAgain, log two rating events.
    EXPECT_EQ(RatePrompt::sharedInstance()->eventCount(), before + 2);
    // Setting the counter to 20 makes the next appearance the 21st, which triggers the check.
    // ratingEventsAtCheck equal to before + 3 shows that this appearance's event was already
    // logged when the check ran.
    NSUserDefaults::standardUserDefaults()->setIntegerForKey(20, kViewAppearBeforeFullscreenAdKey);
    appearAgain(screen);
    EXPECT_EQ(advertiser->interstitialChecks, 1);
    EXPECT_EQ(advertiser->ratingEventsAtCheck, before + 3);
}

TEST_F(BaseViewControllerTest, BannerSitsAtTheBottomRaisedByTheOffset) {
    auto picker = show(150);
    advertiser->deliverBanner(banner(50));
    ASSERT_TRUE(picker->bannerView());
    EXPECT_EQ(picker->bannerView()->superview(), picker->view());
    // The banner is as wide as the view and sits offset points above the bottom: 667 - 150 - 50 =
    // 467. The bottom inset equals the banner's height, 50.
    EXPECT_EQ(picker->bannerView()->frame(), CGRectMake(0, 667 - 150 - 50, 375, 50));
    EXPECT_EQ(picker->insets.back(), UIEdgeInsetsMake(0, 0, 50, 0));
    // The first banner arrives without a transition.
    EXPECT_EQ(picker->bannerView()->layer()->animationForKey("fadeMoveIn"), nullptr);

    auto first = picker->bannerView();
    advertiser->deliverBanner(banner(50));
    // The container view is reused; only its contents are swapped, so it still holds exactly one
    // subview.
    EXPECT_EQ(picker->bannerView(), first); // the same container, new contents
    EXPECT_EQ(first->subviews().size(), 1u);
    auto transition = first->layer()->animationForKey("fadeMoveIn");
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->duration(), 0.25);

    RZCommonConfig::shareInstance()->setEnableBannerViewAnimation(false);
    // Letting a second pass allows the 0.25 s transition to end, so the absence of the key
    // afterwards comes from the disabled setting alone.
    environment.fastForwardBy(1);
    advertiser->deliverBanner(banner(50));
    EXPECT_EQ(first->layer()->animationForKey("fadeMoveIn"), nullptr);
    // The config is a shared instance, so the setting is restored for tests that run later.
    RZCommonConfig::shareInstance()->setEnableBannerViewAnimation(true);
}

TEST_F(BaseViewControllerTest, ABannerOnlyReachesTheScreenShownLast) {
    auto menu = show();
    auto settings = show();
    advertiser->deliverBanner(banner(50));
    EXPECT_FALSE(menu->bannerView());
    EXPECT_TRUE(settings->bannerView());
    // Only the last root screen gets the banner, at 667 - 0 - 50 = 617.
    EXPECT_EQ(settings->bannerView()->frame().origin.y, 617);
}

TEST_F(BaseViewControllerTest, AScreenWithoutBannersMakesNoContainer) {
    // Built by hand instead of through show() so that wantsBanner is already false when the screen
    // first appears.
    auto screen = std::make_shared<Screen>();
    screen->wantsBanner = false;
    window->setRootViewController(screen);
    advertiser->deliverBanner(banner(50));
    EXPECT_FALSE(screen->bannerView());
    EXPECT_TRUE(screen->insets.empty());
}

TEST_F(BaseViewControllerTest, NativeAdReplacesThePreviousOne) {
    auto screen = show();
    screen->achieveNativeAdView();
    auto first = UIView::initWithFrame(CGRectMake(10, 10, 300, 100));
    advertiser->deliverNativeAd(first);
    auto held = screen->nativeAdView();
    ASSERT_TRUE(held);
    // The held view is placed at the origin, although the delivered view's frame started at 10,
    // 10.
    EXPECT_EQ(held->frame().origin, CGPointMake(0, 0));
    screen->view()->addSubview(held);
    advertiser->deliverNativeAd(UIView::initWithFrame(CGRectMake(0, 0, 300, 80)));
    // The second native ad removes the earlier view from wherever the screen had put it.
    EXPECT_EQ(held->superview(), nullptr);
    EXPECT_NE(screen->nativeAdView(), held);
}
} // namespace
