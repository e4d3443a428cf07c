// The proxy of a platform screen an ad puts up: one per screen, presented once, in the
// slot's intermission while up, and out of it when taken down or refused.
#include "ads/render/overlays/ZADIntermission.h"
#include "ads/render/overlays/ZADOverlayProxy.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenStage.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class OverlayProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stage records its own slot's events in stage->heard.
        stage->listenToSlot(stage);
        sheet = UIViewController::init();
        proxy = ZADOverlayProxy::initWithViewController(sheet);
        proxy->setSlot(stage->slot->adViewEvents());
    }

    TaskEnvironment environment;
    std::shared_ptr<FullScreenStage> stage = std::make_shared<FullScreenStage>();
    std::shared_ptr<UIViewController> sheet;
    std::shared_ptr<ZADOverlayProxy> proxy;
};

TEST_F(OverlayProxyTest, OneProxyPerScreenPresentedOnceAndInTheIntermissionWhileUp) {
    // A second proxy for the same controller is refused.
    EXPECT_FALSE(ZADOverlayProxy::initWithViewController(sheet));
    EXPECT_EQ(ZADOverlayProxy::overlayProxyForViewController(sheet), proxy);
    // A platform screen is not taken down on the foreground return.
    EXPECT_FALSE(proxy->shouldDismissOnApplicationEnteringForeground());
    int presented = 0;
    proxy->presentFromViewControllerCompletion(stage->root, [&] { ++presented; });
    // A second present while the first is up does nothing: one completion and one presentation.
    proxy->presentFromViewControllerCompletion(stage->root, [&] { ++presented; });
    environment.fastForwardBy(1);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(stage->root->presentedViewController(), sheet);
    // While up, the proxy belongs to the slot's intermission.
    EXPECT_EQ(proxy->intermission(), stage->slot->adViewEvents()->intermission());

    int dismissed = 0;
    proxy->relinquishScreenWithCompletion([&] { ++dismissed; });
    environment.fastForwardBy(1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(stage->root->presentedViewController());
    // Relinquishing leaves the intermission along with the screen.
    EXPECT_FALSE(proxy->intermission());
    EXPECT_THAT(stage->heard,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "will present",
                            "will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "did dismiss"));
}

TEST_F(OverlayProxyTest, ARefusedPresentationLeavesTheIntermissionAtOnce) {
    // Presenting from a fresh controller that is shown nowhere is refused. The proxy joins and
    // leaves at once, so the full begin-and-end sequence is heard with no screen.
    proxy->presentFromViewControllerCompletion(UIViewController::init(), nullptr);
    EXPECT_FALSE(proxy->intermission());
    EXPECT_THAT(stage->heard,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "will present",
                            "will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "did dismiss"));
}

} // namespace
