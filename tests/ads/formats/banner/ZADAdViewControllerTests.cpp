// The banner container over real banners on the scripted web-view engine: when its banner
// is made, where the banner and the content stand with the banner hidden and shown at the
// top and the bottom, the swipe that hides the banner for a while (under mock time),
// hiding on request, the turn of the interface, and the rebuild for a ZEZ request that
// keeps the purchase delegate. Settings given before the banner exists touch nothing.
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADInAppPurchaseDelegate.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZEZRequest.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/formats/public/ZADAdViewController.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZEZBannerView.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISwipeGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

// Counts the loads recorded in the log. Clearing the log resets this count, which is how tests
// count from a chosen point.
long containerLoadCount() {
    const auto entries = EventLog::entries();
    return std::count_if(entries.begin(), entries.end(),
                         [](const std::string& entry) { return entry.starts_with("ad: load "); });
}

// A delegate that ignores purchases. Only its identity is checked, to see that it moves to a
// rebuilt banner.
class PurchaseHandler : public ZADInAppPurchaseDelegate {
public:
    void didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>&) override {}
};

class AdViewControllerTest : public ::testing::Test {
public:
    // The scripted core page must open first, and a failed ASSERT in SetUp skips the test body.
    // The log is cleared last so that counts start from what the test itself does.
    void SetUp() override {
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        screen = UIScreen::mainScreen()->bounds();
        window = UIWindow::initWithFrame(screen);
        window->makeKeyAndVisible();
        controller = ZADAdViewController::init();
        content = UIView::initWithFrame(screen);
        content->setBackgroundColor(UIColor::whiteColor());
        EventLog::clear();
    }

    // The window is hidden before the core page is ended, with the environment passed so any
    // remaining queued work can run.
    void TearDown() override {
        window->setHidden(true);
        ScriptedCorePage::end(*corePage, environment);
    }

    // The controller on screen with its content and ad unit.
    void showWithUnit() {
        // Content comes before the unit and the root. Idling lets queued load work run. The ASSERT
        // below returns only from this helper, not from the calling test.
        controller->setView(content);
        controller->setAdViewAdUnitID("container-unit");
        window->setRootViewController(controller);
        environment.runUntilIdle();
        ASSERT_TRUE(controller->bannerView());
    }

    // Forces constraint changes into frames before any frame is read.
    void layOut() { controller->view()->layoutIfNeeded(); }

    TaskEnvironment environment;
    TestHome home;
    FakeWebViewEngine* corePage = nullptr;
    CGRect screen{};
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<ZADAdViewController> controller;
    std::shared_ptr<UIView> content;
};

// With no loaded view there is no banner, and a unit set now starts no load.
TEST_F(AdViewControllerTest, TheAdUnitSetBeforeTheViewLoadsWaitsForIt) {
    controller->setAdViewAdUnitID("container-unit");
    EXPECT_FALSE(controller->bannerView());
    EXPECT_EQ(containerLoadCount(), 0);

    // Reading `view()` loads the view, and the stored unit then makes the banner and starts its
    // single load.
    const auto root = controller->view();
    const auto banner = controller->bannerView();
    ASSERT_TRUE(banner);
    EXPECT_EQ(root, controller->contentView());
    EXPECT_EQ(banner->superview(), root);
    EXPECT_EQ(controller->originalContentView()->superview(), root);
    EXPECT_EQ(banner->rootViewController(), controller);
    EXPECT_EQ(banner->adUnitID(), "container-unit");
    // The banner's default size is the portrait smart banner.
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeSmartBannerPortrait));
    EXPECT_EQ(containerLoadCount(), 1) << "loaded once made";
}

// A content view given after the ad unit loads the view without viewDidLoad: the banner is
// made then all the same. The container given as its own content changes nothing.
TEST_F(AdViewControllerTest, AContentViewGivenAfterTheAdUnitGetsItsBanner) {
    controller->setAdViewAdUnitID("container-unit");
    // Giving a content view loads the view without going through viewDidLoad, yet the stored unit
    // still makes the banner here.
    controller->setView(content);
    ASSERT_TRUE(controller->bannerView());
    EXPECT_EQ(controller->bannerView()->superview(), controller->contentView());
    EXPECT_EQ(content->superview(), controller->contentView());

    // Handing the controller its own container keeps the earlier content as the original. The
    // container stays the view and has no superview.
    controller->setView(controller->contentView());
    EXPECT_EQ(controller->originalContentView(), content);
    EXPECT_FALSE(controller->contentView()->superview());
    EXPECT_EQ(controller->view(), controller->contentView());
}

// The hidden and shown layouts of the table: the constants, and the frames they give.
TEST_F(AdViewControllerTest, TheBannersPlaceHiddenAndShownAtTheTopAndTheBottom) {
    showWithUnit();
    const auto banner = controller->bannerView();
    // The banner's own height `h` drives every expected constant and frame.
    const double h = banner->frame().size.height;
    ASSERT_GT(h, 0);
    const double W = screen.size.width;
    const double H = screen.size.height;
    struct Case {
        const char* name;
        long vertical;
        bool shown;
        double top;
        double bottom;
        double bannerConstant;
        CGRect bannerFrame;
        CGRect contentFrame;
    };
    // Vertical 1 is the top and 0 the bottom. Hidden at the top, the constant −20−h puts the
    // banner at y −h, just off screen. Hidden at the bottom, the constant h puts it at y H. Shown,
    // the content shrinks by h: it starts at 20+h at the top, or ends at H−h at the bottom.
    const Case cases[] = {
        {"top, hidden", 1, false, 0, 0, -20 - h, CGRectMake(0, -h, W, h),
         CGRectMake(0, 20, W, H - 20)},
        {"top, shown", 1, true, h, 0, 0, CGRectMake(0, 20, W, h),
         CGRectMake(0, 20 + h, W, H - 20 - h)},
        {"bottom, hidden", 0, false, 0, 0, h, CGRectMake(0, H, W, h), CGRectMake(0, 20, W, H - 20)},
        {"bottom, shown", 0, true, 0, -h, 0, CGRectMake(0, H - h, W, h),
         CGRectMake(0, 20, W, H - 20 - h)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller->setAdViewPositionVertical(c.vertical);
        // A received ad shows the banner. A swipe hides it, and waiting out the hiding time still
        // leaves it hidden, because only a new ad shows it again.
        if (c.shown) {
            controller->adViewDidReceiveAd(*banner);
        } else {
            controller->bannerSwiped();
            environment.fastForwardBy(ZADAdViewController::kSwipeHideDuration);
        }
        layOut();
        EXPECT_EQ(controller->topConstraint()->constant(), c.top);
        EXPECT_EQ(controller->bottomConstraint()->constant(), c.bottom);
        EXPECT_EQ(controller->bannerPositionConstraintVertical()->constant(), c.bannerConstant);
        EXPECT_EQ(banner->frame(), c.bannerFrame);
        EXPECT_EQ(content->frame(), c.contentFrame);
    }
    // Horizontally the banner keeps its width, whichever edge it stands on.
    controller->setAdViewPositionHorizontal(2);
    layOut();
    EXPECT_EQ(CGRectGetMaxX(banner->frame()), W);
    EXPECT_EQ(controller->bannerPositionConstraintHorizontal()->firstAttribute(),
              NSLayoutAttribute::Trailing);
}

// An MRAID creative in the banner hears, at its readiness, where the banner is shown, not the
// off-screen start of its slide-in: its page is ready while the banner still waits there.
TEST_F(AdViewControllerTest, AnMRAIDCreativeIsReadyWhereTheBannerIsShown) {
    const struct {
        const char* name;
        long vertical;
        bool turned; // the next ad's page, after a turn to landscape and back
    } cases[] = {{"at the foot", 0, false},
                 {"at the top", 1, false},
                 {"at the foot after a turn", 0, true},
                 {"at the top after a turn", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case lets the vertical position be stored before its banner
        // exists.
        controller = ZADAdViewController::init();
        controller->setAdViewPositionVertical(c.vertical);
        FakeWebViewEngine* adPage = nullptr;
        {
            // Comparing the latest engine before and after showing proves that the banner made its
            // own ad page.
            const auto before = FakeWebViewEngine::latest();
            showWithUnit();
            adPage = FakeWebViewEngine::latest();
            ASSERT_NE(adPage, before);
        }
        const auto banner = controller->bannerView();
        const auto slot = banner->slot()->wholeSlot();
        // The slot learns that the MRAID ad loaded before its page finishes. That order makes the
        // page ready while the banner is still waiting off screen.
        const auto showAd = [&] {
            auto ad = ZADBannerAd::init();
            ad->setAdHTML("<p>ad</p>");
            ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/ad"));
            slot->loadAdHeaders(ad, {});
            environment.runUntilIdle();
            slot->MRAIDBridge()->MRAIDAdDidLoad();
            environment.runUntilIdle();
            adPage->finishLoad();
            environment.runUntilIdle();
        };
        showAd();
        // After a turn to landscape and back, the scripts are cleared, so only the second ad's
        // readiness and sizes are searched.
        if (c.turned) {
            for (const auto to :
                 {UIInterfaceOrientation::LandscapeLeft, UIInterfaceOrientation::Portrait}) {
                UIApplication::sharedApplication()->rotateToInterfaceOrientation(to);
                environment.runUntilIdle();
            }
            adPage->scripts.clear();
            showAd();
        }

        // Finds the first script that announces readiness. The position checks below look only at
        // scripts sent before it.
        const auto ready = std::find_if(
            adPage->scripts.begin(), adPage->scripts.end(), [](const std::string& script) {
                return script.find("onReadyEventReceived") != std::string::npos;
            });
        ASSERT_NE(ready, adPage->scripts.end());
        // Walks backwards from just before the ready script to the latest one mentioning `name`.
        // If none is found it returns an empty string, so the expectation fails and shows an empty
        // script.
        const auto lastBefore = [&](const char* name) {
            for (auto it = std::make_reverse_iterator(ready); it != adPage->scripts.rend(); ++it) {
                if (it->find(name) != std::string::npos) {
                    return *it;
                }
            }
            return std::string();
        };
        // The banner's shown rectangle in window coordinates, less 20 and truncated to an integer.
        // For example, a banner at window y 70 must appear as "y":50.0.
        const CGRect shown = banner->convertRectToView(banner->bounds(), nullptr);
        const std::string y =
            "\"y\":" + std::to_string(static_cast<int>(shown.origin.y - 20)) + ".0";
        EXPECT_NE(lastBefore("onSizeChanged").find(y), std::string::npos)
            << y << " in " << lastBefore("onSizeChanged");
        EXPECT_NE(lastBefore("onDefaultPositionReceived").find(y), std::string::npos)
            << y << " in " << lastBefore("onDefaultPositionReceived");
        // Clearing the root and idling takes this controller off screen before the next case
        // replaces it.
        window->setRootViewController(nullptr);
        environment.runUntilIdle();
    }
}

TEST_F(AdViewControllerTest, TwoSwipesWithinTheHidingTimeReloadOnce) {
    controller->setAllowsHidingAds(true);
    showWithUnit();
    const auto banner = controller->bannerView();
    // Allowing hiding puts exactly one recognizer on the banner, and it responds to swipes to the
    // right.
    ASSERT_EQ(banner->gestureRecognizers().size(), 1u);
    EXPECT_EQ(controller->swipeRecognizer()->direction(), UISwipeGestureRecognizerDirectionRight);
    // The first ad's load ends, so that a reload can start.
    banner->slot()->wholeSlot()->cancelLoad();
    EventLog::clear();

    controller->bannerSwiped();
    environment.fastForwardBy(2);
    // A second swipe 2 seconds in does not restart the hiding time. The reload comes at the full
    // hiding time after the first swipe: none at 0.1 before it, one at 0.1 after.
    controller->bannerSwiped();
    environment.fastForwardBy(ZADAdViewController::kSwipeHideDuration - 2 - 0.1);
    EXPECT_EQ(containerLoadCount(), 0);
    environment.fastForwardBy(0.2);
    EXPECT_EQ(containerLoadCount(), 1);
    // That load ends too: a second reload would start.
    banner->slot()->wholeSlot()->cancelLoad();
    // The second swipe starts no reload of its own in the following 10 seconds.
    environment.fastForwardBy(10);
    EXPECT_EQ(containerLoadCount(), 1);

    // Once handled, the next swipe hides it again.
    banner->slot()->wholeSlot()->cancelLoad();
    controller->bannerSwiped();
    environment.fastForwardBy(ZADAdViewController::kSwipeHideDuration);
    // The log was not cleared, so this count of 2 includes the earlier reload.
    EXPECT_EQ(containerLoadCount(), 2);

    // Turning hiding off removes the recognizer from the banner and drops the controller's
    // reference to it.
    controller->setAllowsHidingAds(false);
    EXPECT_TRUE(banner->gestureRecognizers().empty());
    EXPECT_FALSE(controller->swipeRecognizer());
}

TEST_F(AdViewControllerTest, ShownAgainTheBannerReloadsAndTheContentWaitsForTheAd) {
    showWithUnit();
    const auto banner = controller->bannerView();
    // At the top with an ad received, the content gives up exactly the banner's height.
    controller->setAdViewPositionVertical(1);
    controller->adViewDidReceiveAd(*banner);
    const double h = banner->frame().size.height;
    EXPECT_EQ(controller->topConstraint()->constant(), h);

    controller->setAdViewHidden(true);
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(controller->topConstraint()->constant(), 0);
    // An ad arriving while the banner is hidden leaves the top constant at 0.
    controller->adViewDidReceiveAd(*banner);
    EXPECT_EQ(controller->topConstraint()->constant(), 0) << "a hidden banner keeps no space";

    // The pending load is ended and the log cleared, so the load started by showing the banner
    // again counts as exactly 1.
    banner->slot()->wholeSlot()->cancelLoad();
    EventLog::clear();
    controller->setAdViewHidden(false);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(containerLoadCount(), 1);
    EXPECT_EQ(controller->topConstraint()->constant(), 0) << "not before the ad arrives";
    controller->adViewDidReceiveAd(*banner);
    EXPECT_EQ(controller->topConstraint()->constant(), h);
}

TEST_F(AdViewControllerTest, TurningTheInterfaceHidesTheBannerAndSwitchesItsSmartSize) {
    showWithUnit();
    const auto banner = controller->bannerView();
    controller->adViewDidReceiveAd(*banner);
    // The ad is shown at the bottom by default here, so the bottom constant is non-zero before the
    // turn.
    ASSERT_NE(controller->bottomConstraint()->constant(), 0);

    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    environment.runUntilIdle();
    // The turn hides the banner, giving back its space, and restores animated visibility
    // afterwards. The smart size also switches to landscape.
    EXPECT_EQ(controller->bottomConstraint()->constant(), 0);
    EXPECT_TRUE(controller->animatesVisibility()) << "put back after the turn";
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeSmartBannerLandscape));

    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::Portrait);
    // Turning back to portrait switches the smart size back.
    environment.runUntilIdle();
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeSmartBannerPortrait));
}

TEST_F(AdViewControllerTest, AZEZRequestRebuildsTheBannerOnceKeepingThePurchaseDelegate) {
    showWithUnit();
    const auto plain = controller->bannerView();
    auto purchases = std::make_shared<PurchaseHandler>();
    plain->setInAppPurchaseDelegate(purchases);

    // A plain request does not rebuild the banner.
    controller->setRequest(ZADRequest::request());
    EXPECT_EQ(controller->bannerView(), plain) << "a plain request waits for the next load";

    // A ZEZ request replaces the banner: the old one leaves the container, and the new one takes
    // its place with the same purchase delegate.
    controller->setRequest(ZEZRequest::request());
    const auto zez = std::dynamic_pointer_cast<ZEZBannerView>(controller->bannerView());
    ASSERT_TRUE(zez);
    EXPECT_FALSE(plain->superview());
    EXPECT_EQ(zez->superview(), controller->contentView());
    EXPECT_EQ(zez->inAppPurchaseDelegate(), purchases);

    // Setting a plain request again keeps the ZEZ banner rather than rebuilding a plain one.
    controller->setRequest(ZADRequest::request());
    EXPECT_EQ(controller->bannerView(), zez) << "turning back does not rebuild";
}

// Until the view has loaded with an ad unit there is no banner: every setting is only
// stored, and the banner made later takes them.
TEST_F(AdViewControllerTest, SettingsBeforeTheBannerExistsTouchNoBanner) {
    controller->setRequest(ZEZRequest::request());
    controller->setAllowsHidingAds(true);
    controller->setAdViewPositionVertical(1);
    controller->setAdViewPositionHorizontal(0);
    controller->setAdViewHidden(true);
    controller->setAdViewHidden(false);
    controller->bannerSwiped();
    controller->willRotateToInterfaceOrientationDuration(UIInterfaceOrientation::LandscapeLeft,
                                                         0.3);
    controller->didRotateFromInterfaceOrientation(UIInterfaceOrientation::Portrait);
    // Letting the hiding time pass shows that the earlier swipe left nothing scheduled that could
    // touch a banner.
    environment.fastForwardBy(ZADAdViewController::kSwipeHideDuration);
    EXPECT_FALSE(controller->bannerView());
    // None of these setters or rotation callbacks loads the view.
    EXPECT_FALSE(controller->isViewLoaded());

    showWithUnit();
    const auto banner = controller->bannerView();
    // The banner made later takes the stored settings: the ZEZ request gives a ZEZ banner,
    // allowing hiding gives one recognizer, and positions 1 and 0 give the top and leading edges.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZEZBannerView>(banner));
    EXPECT_EQ(banner->gestureRecognizers().size(), 1u);
    EXPECT_EQ(controller->bannerPositionConstraintVertical()->firstAttribute(),
              NSLayoutAttribute::Top);
    EXPECT_EQ(controller->bannerPositionConstraintHorizontal()->firstAttribute(),
              NSLayoutAttribute::Leading);
}

} // namespace
