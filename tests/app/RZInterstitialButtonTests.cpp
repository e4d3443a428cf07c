// The "Ad" button: hidden while no interstitial is ready and following the ad controller's
// word on it, a tap presents the interstitial, and type 1 draws a round border in the
// title's colour.
#include "app/RZInterstitialButton.h"
#include "harness/TouchInjector.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/graphics/CGContext.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "services/advertise/CVAdvertiseController.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {
// An interstitial whose readiness the test sets; presenting it says it is no longer ready,
// as the real controller does.
class FakeInterstitials : public CVAdvertiseController {
public:
    bool ready = false;
    std::vector<std::shared_ptr<UIViewController>> presentedFrom;
    bool showInterstitialLoadingState() override { return ready; }
    void showInterstitial(const std::shared_ptr<UIViewController>& controller) override {
        presentedFrom.push_back(controller);
        ready = false;
        post(false);
    }
    static void post(bool ready) {
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(
            kAdvertiseZividoInterstitialNotification, NSNumber::numberWithBool(ready));
    }
};

class RZInterstitialButtonTest : public ::testing::Test {
protected:
    void SetUp() override { CVAdvertiseController::installShareInstance(advertiser); }
    void TearDown() override { CVAdvertiseController::installShareInstance(nullptr); }

    // The button drawn alone at scale 2: whether the point shows mostly the colour.
    static bool shows(RZInterstitialButton& button, CGPoint point, uint32_t rgb) {
        button.layoutIfNeeded();
        UIGraphicsBeginImageContextWithOptions(button.bounds().size, false, 2);
        ViewRenderer::renderInContext(button, UIGraphicsGetCurrentContext());
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        const uint32_t pixel = image->cgImage()->pixelAt(size_t(point.x * 2), size_t(point.y * 2));
        for (int shift : {16, 8, 0}) {
            const int want = int((rgb >> shift) & 0xff);
            const int got = int((pixel >> shift) & 0xff);
            if (std::abs(want - got) > 0x50) {
                return false;
            }
        }
        return (pixel >> 24) > 0x80;
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<FakeInterstitials> advertiser = std::make_shared<FakeInterstitials>();
};

TEST_F(RZInterstitialButtonTest, HiddenUntilAnInterstitialIsReadyThenFollowsTheNotification) {
    for (bool readyAtStart : {false, true}) {
        SCOPED_TRACE(readyAtStart);
        advertiser->ready = readyAtStart;
        auto button = RZInterstitialButton::buttonWithTypeViewController(1, nullptr);
        EXPECT_EQ(button->isHidden(), !readyAtStart);
        EXPECT_EQ(button->frame(), CGRectMake(0, 0, 30, 30));
        EXPECT_EQ(button->currentTitle(), "Ad");
        EXPECT_EQ(button->buttonType(), UIButtonType::System);
        FakeInterstitials::post(true);
        EXPECT_FALSE(button->isHidden());
        FakeInterstitials::post(false);
        EXPECT_TRUE(button->isHidden());
    }
    // A button gone is no longer told.
    { auto gone = RZInterstitialButton::buttonWithTypeViewController(0, nullptr); }
    FakeInterstitials::post(true);
}

TEST_F(RZInterstitialButtonTest, ATapPresentsTheInterstitialAndItsPresentationHidesTheButton) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    auto screen = UIViewController::init();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    advertiser->ready = true;
    auto button = RZInterstitialButton::buttonWithTypeViewController(1, screen);
    button->setFrame(CGRectMake(100, 100, 30, 30));
    screen->view()->addSubview(button);
    ASSERT_FALSE(button->isHidden());
    ASSERT_TRUE(TouchInjector::tapAt(CGPointMake(115, 115)));
    environment.runUntilIdle();
    ASSERT_EQ(advertiser->presentedFrom.size(), 1u);
    EXPECT_EQ(advertiser->presentedFrom[0], screen);
    EXPECT_TRUE(button->isHidden());

    // Once the presenting screen is gone, the controller picks the top-most one.
    auto orphan = RZInterstitialButton::buttonWithTypeViewController(1, UIViewController::init());
    advertiser->ready = true;
    orphan->showAd();
    ASSERT_EQ(advertiser->presentedFrom.size(), 2u);
    EXPECT_EQ(advertiser->presentedFrom[1], nullptr);
    // Nothing is presented while none is ready.
    orphan->showAd();
    EXPECT_EQ(advertiser->presentedFrom.size(), 2u);
}

TEST_F(RZInterstitialButtonTest, TypeOneDrawsARoundBorderInTheTitleColourTypeZeroNone) {
    advertiser->ready = true;
    const auto red = UIColor::colorWithRedGreenBlueAlpha(1, 0, 0, 1);
    // The top of the 22-point circle around the title, and a corner outside it.
    const CGPoint top = CGPointMake(15, 4);
    const CGPoint corner = CGPointMake(5, 5);

    auto round = RZInterstitialButton::buttonWithTypeViewControllerTextColor(1, nullptr, red);
    EXPECT_TRUE(shows(*round, top, 0xff0000));
    EXPECT_FALSE(shows(*round, corner, 0xff0000));
    EXPECT_EQ(round->titleLabel()->frame(), CGRectMake(4, 4, 22, 22));
    EXPECT_EQ(round->titleLabel()->layer()->cornerRadius(), 11);
    EXPECT_EQ(round->titleLabel()->font()->pointSize(), 12);

    // A title colour set later is the border's at the next layout.
    round->setTitleColorForState(UIColor::colorWithRedGreenBlueAlpha(0, 0, 1, 1),
                                 UIControlStateNormal);
    EXPECT_TRUE(shows(*round, top, 0x0000ff));

    auto plain = RZInterstitialButton::buttonWithTypeViewControllerTextColor(0, nullptr, red);
    EXPECT_FALSE(shows(*plain, top, 0xff0000));
    EXPECT_EQ(plain->titleLabel()->layer()->borderWidth(), 0);
    EXPECT_EQ(plain->titleLabel()->font()->pointSize(), 17);
}
} // namespace
