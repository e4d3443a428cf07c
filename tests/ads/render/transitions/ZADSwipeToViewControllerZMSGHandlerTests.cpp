// The page's switch of its swipe to a full-screen view controller: the direction and
// draggability it writes into the swipe settings of the slot's ad, and the slot's swipe
// turned on and off.
#include "ads/core/ZADAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/ZADSwipeToViewControllerConfigurations.h"
#include "ads/render/transitions/ZADSwipeToViewControllerZMSGHandler.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenStage.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

// The slot's owner, with or without a view to carry the swipe.
class SwipeOwner : public ZADSlotDelegate {
public:
    std::shared_ptr<UIView> swipeToViewControllerView() override { return view; }
    std::shared_ptr<UIViewController> rootViewController() const override { return root; }

    std::shared_ptr<UIView> view = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
    std::shared_ptr<UIViewController> root = UIViewController::init();
};

// Each test starts with a loaded ad whose swipe settings hold only a product id, so every
// direction and draggability it reads was written by the handler or by the test itself.
class SwipeToViewControllerZMSGHandlerTest : public ::testing::Test {
protected:
    // The delegate is set only after the ad has loaded and its settings are known to exist, so the
    // slot already has its owner when the first message arrives.
    void SetUp() override {
        stage->slot->loadRequest(FullScreenStage::readyAdRequest(
            {{"swipe_to_viewcontroller", PlistValue::Dictionary{{"app_store_product_id", 123}}}}));
        environment.runUntilIdle();
        stage->adPage->finishLoad();
        environment.runUntilIdle();
        ASSERT_NE(stage->slot->ad(), nullptr);
        ASSERT_NE(configurations(), nullptr);
        stage->slot->setSlotDelegate(owner);
    }
    std::shared_ptr<ZADSwipeToViewControllerConfigurations> configurations() const {
        return stage->slot->ad()->swipeToViewControllerConfigurations();
    }
    // A message name the handler knows is answered true even when it changes nothing, so each send
    // also asserts that the name was recognised.
    void send(const char* name, ZADNotification::Parameters parameters = {}) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(name, std::move(parameters)), nullptr));
    }

    TaskEnvironment environment;
    std::shared_ptr<FullScreenStage> stage = std::make_shared<FullScreenStage>();
    std::shared_ptr<SwipeOwner> owner = std::make_shared<SwipeOwner>();
    // The handler is built from the slot's ad view events; the stand-alone test below builds one
    // from an empty slot instead.
    std::shared_ptr<ZADSwipeToViewControllerZMSGHandler> handler =
        ZADSwipeToViewControllerZMSGHandler::initWithSlot(stage->slot->adViewEvents());
};

TEST_F(SwipeToViewControllerZMSGHandlerTest, EnablingWritesThePagesChoiceAndSwitchesTheSwipeOn) {
    struct Case {
        std::optional<const char*> direction;
        std::optional<const char*> draggable;
        int64_t expectedDirection;
        bool expectedDraggable;
    };
    // Direction strings must match exactly: "TOP_TO_BOTTOM" gives 0, like "left_to_right" or no
    // direction at all. Only "1" makes the ad draggable: "true", "0" and a missing value all give
    // false.
    const Case cases[] = {
        {"top_to_bottom", "1", 1, true},
        {"bottom_to_top", "0", 2, false},
        // Any other direction is none, and the swipe is still switched on.
        {"left_to_right", "true", 0, false},
        {"TOP_TO_BOTTOM", std::nullopt, 0, false},
        {std::nullopt, "1", 0, true},
    };
    const auto settings = configurations();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.direction.value_or("(absent)")) + " " +
                     c.draggable.value_or("(absent)"));
        // Before each case the swipe is turned off and both settings are seeded with values the
        // case does not expect: direction 7 and the opposite draggability. The assertions can then
        // pass only if the message overwrote both, including when a parameter is absent.
        stage->slot->adViewEvents()->disableSwipeToViewController();
        settings->setSwipeDirection(7);
        settings->setAdDraggable(!c.expectedDraggable);
        ZADNotification::Parameters parameters;
        if (c.direction) {
            parameters["swipe_direction"] = *c.direction;
        }
        if (c.draggable) {
            parameters["ad_draggable"] = *c.draggable;
        }
        send("enableSwipeToViewController", parameters);
        EXPECT_EQ(settings->swipeDirection(), c.expectedDirection);
        EXPECT_EQ(settings->isAdDraggable(), c.expectedDraggable);
        EXPECT_TRUE(stage->slot->swipeToViewControllerEnabled());
    }
}

// Disabling does more than switch the swipe off. It resets the settings to direction 0 and not
// draggable, so a later enable without parameters does not bring back the old choice.
TEST_F(SwipeToViewControllerZMSGHandlerTest, DisablingSwitchesTheSwipeOffAndForgetsTheChoice) {
    send("enableSwipeToViewController",
         {{"swipe_direction", "bottom_to_top"}, {"ad_draggable", "1"}});
    ASSERT_TRUE(stage->slot->swipeToViewControllerEnabled());
    send("disableSwipeToViewController");
    EXPECT_FALSE(stage->slot->swipeToViewControllerEnabled());
    EXPECT_EQ(configurations()->swipeDirection(), 0);
    EXPECT_FALSE(configurations()->isAdDraggable());

    // The next ad starts without the last one's swipe.
    send("enableSwipeToViewController");
    stage->loadReadyAd(environment);
    EXPECT_FALSE(stage->slot->swipeToViewControllerEnabled());
}

// The owner is present but returns no view to carry the gesture. After that the slot has no
// delegate at all, and in both cases enabling leaves the swipe off.
TEST_F(SwipeToViewControllerZMSGHandlerTest, WithoutAViewToCarryTheGestureTheSwipeStaysOff) {
    owner->view = nullptr;
    send("enableSwipeToViewController", {{"swipe_direction", "top_to_bottom"}});
    EXPECT_FALSE(stage->slot->swipeToViewControllerEnabled());
    stage->slot->setSlotDelegate({});
    send("enableSwipeToViewController");
    EXPECT_FALSE(stage->slot->swipeToViewControllerEnabled());
}

// An ad whose response gave no swipe settings has nowhere a swipe may start.
TEST_F(SwipeToViewControllerZMSGHandlerTest, AnAdWithoutSwipeSettingsIsNeverSwiped) {
    stage->loadReadyAd(environment);
    ASSERT_FALSE(stage->slot->ad()->swipeToViewControllerConfigurations());
    send("enableSwipeToViewController", {{"swipe_direction", "top_to_bottom"}});
    EXPECT_FALSE(stage->slot->swipeToViewControllerEnabled());
    // Besides the swipe staying off, no gesture recognizer is attached to the owner's view.
    EXPECT_TRUE(owner->view->gestureRecognizers().empty());
}

// With an empty slot both swipe messages are still reported as handled, even with parameters. An
// unknown name such as "swipe" is reported as not handled.
TEST(SwipeToViewControllerZMSGHandlerAloneTest, WithoutItsSlotTheMessagesDoNothing) {
    auto handler = ZADSwipeToViewControllerZMSGHandler::initWithSlot({});
    for (const char* name : {"enableSwipeToViewController", "disableSwipeToViewController"}) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(name, {{"swipe_direction", "top_to_bottom"}}),
            nullptr))
            << name;
    }
    EXPECT_FALSE(handler->handleNotificationAdView(
        ZADNotification::initWithNameParameters("swipe", {}), nullptr));
}

} // namespace
