// A slot's swipe to the store sheet, played with a finger: the geometry its page hears
// (sampled no more often than a floor), pans that start outside the swipeable areas, the
// sheet following the finger and flung in or let go, the page's events, and the slot's
// hold on itself while the sheet is up.
#include "ads/core/ZADAd.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/ZADSwipeToViewControllerConfigurations.h"
#include "ads/render/transitions/ZADSwipeToViewControllerPresenter.h"
#include "ads/render/transitions/ZADViewControllerFullScreenSwipeAnimation.h"
#include "platform/foundation/EventLog.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/ads/render/OneFinger.h"
#include "tests/support/ads/render/PageCommands.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

const PlistValue::Dictionary kMetadata{{"creative", "swipe-1"}};

// The banner's owner: the view that carries the swipe, in the root screen.
class SwipingOwner : public ZADSlotDelegate {
public:
    std::shared_ptr<UIView> swipeToViewControllerView() override { return view; }
    std::shared_ptr<UIViewController> rootViewController() const override { return root; }

    std::shared_ptr<UIView> view = UIView::initWithFrame(CGRectMake(0, 380, 320, 50));
    std::shared_ptr<UIViewController> root;
};

class SwipeToViewControllerPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage->listenToSlot(stage);
        owner->root = stage->root;
        stage->root->view()->addSubview(owner->view);
        stage->slot->setSlotDelegate(owner);
        // Swipes may start in the banner's top 30 points only (a pan starts where the
        // finger is once it has travelled 10 points).
        stage->slot->loadRequest(FullScreenStage::readyAdRequest(
            {{"swipe_to_viewcontroller",
              PlistValue::Dictionary{
                  {"app_store_product_id", 123},
                  {"swipeable_rectangles",
                   PlistValue::Array{PlistValue::Dictionary{
                       {"x", 0.0}, {"y", 0.0}, {"width", 320.0}, {"height", 30.0}}}},
                  {"swipe_event_creative_metadata", kMetadata},
                  {"swipe_animation_transition_duration", 0.5}}}}));
        environment.runUntilIdle();
        stage->adPage->finishLoad();
        environment.runUntilIdle();
        ASSERT_TRUE(stage->slot->ad());
        adView()->setFrame(owner->view->bounds());
        owner->view->addSubview(adView());
    }
    std::shared_ptr<UIView> adView() const { return stage->slot->adView()->view(); }
    std::shared_ptr<ZADSwipeToViewControllerPresenter> presenter() const {
        return std::dynamic_pointer_cast<ZADSwipeToViewControllerPresenter>(
            stage->slot->swipeToViewController());
    }
    void enable(int64_t direction) {
        ASSERT_TRUE(stage->slot->ad()->swipeToViewControllerConfigurations());
        stage->slot->ad()->swipeToViewControllerConfigurations()->setSwipeDirection(direction);
        stage->slot->adViewEvents()->enableSwipeToViewController();
        ASSERT_TRUE(stage->slot->swipeToViewControllerEnabled());
    }
    std::vector<PlistValue> sent(const char* name) const {
        return messagesSentTo(*stage->adPage, name);
    }
    std::shared_ptr<SKStoreProductViewController> sheet() const {
        return std::dynamic_pointer_cast<SKStoreProductViewController>(
            stage->root->presentedViewController());
    }
    // A swipe far up, released: the sheet comes in and stays up.
    std::shared_ptr<SKStoreProductViewController> swipeSheetIn() {
        finger.down(CGPointMake(100, 409));
        finger.moveTo(CGPointMake(100, 200), 20);
        finger.up();
        environment.fastForwardBy(1);
        return sheet();
    }
    // The presentation is over: no sheet, the root screen back, the slot's hold ended.
    void expectScreenGivenBack() const {
        EXPECT_FALSE(stage->root->presentedViewController());
        EXPECT_EQ(stage->root->view()->superview(), stage->window);
        EXPECT_FALSE(presenter()->isHoldingSlot());
        ASSERT_FALSE(stage->heard.empty());
        EXPECT_EQ(stage->heard.back(), "did dismiss");
    }

    TaskEnvironment environment;
    std::shared_ptr<FullScreenStage> stage = std::make_shared<FullScreenStage>();
    std::shared_ptr<SwipingOwner> owner = std::make_shared<SwipingOwner>();
    OneFinger finger{environment, stage->window};
};

TEST_F(SwipeToViewControllerPresenterTest, ThePageHearsTheGeometryOnlyWhenItChanges) {
    environment.fastForwardBy(2);
    const auto heard = sent("onAdVisible");
    ASSERT_EQ(heard.size(), 1u);
    const auto& parameters = *heard[0].dictionary();
    EXPECT_EQ(parameters.at("creativeFrame"),
              PlistValue(PlistValue::Dictionary{
                  {"x", 0.0}, {"y", 380.0}, {"width", 320.0}, {"height", 50.0}}));
    EXPECT_EQ(parameters.at("deviceOrientation"), PlistValue("portrait"));
    EXPECT_EQ(parameters.at("anySuperViewScrollable"), PlistValue("0"));
    EXPECT_TRUE(parameters.at("deviceFrame").dictionary());

    // Into a scroll view: the page hears again, once.
    auto scroller = UIScrollView::initWithFrame(CGRectMake(0, 0, 320, 480));
    stage->root->view()->addSubview(scroller);
    scroller->addSubview(owner->view);
    environment.fastForwardBy(2);
    ASSERT_EQ(sent("onAdVisible").size(), 2u);
    EXPECT_EQ(sent("onAdVisible")[1].dictionary()->at("anySuperViewScrollable"), PlistValue("1"));
}

TEST_F(SwipeToViewControllerPresenterTest, TheGeometryIsSampledNoMoreOftenThanTheFloor) {
    const struct {
        double given; // by the core page; 0 when it gave none
        double sampled;
    } cases[] = {{0, 0.1}, {0.02, 0.1}, {0.1, 0.1}, {0.35, 0.35}};
    auto core = ZADSDKCoreController::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        core->setSwipeToViewSamplingInterval(c.given);
        presenter()->unscheduleSwipeToViewControllerChecker();
        presenter()->scheduleSwipeToViewControllerChecker();
        // Moved, the banner is heard at the next sample, not before.
        owner->view->setFrame(CGRectOffset(owner->view->frame(), 0, -1));
        const size_t heard = sent("onAdVisible").size();
        environment.fastForwardBy(c.sampled - 0.005);
        EXPECT_EQ(sent("onAdVisible").size(), heard);
        environment.fastForwardBy(0.01);
        EXPECT_EQ(sent("onAdVisible").size(), heard + 1);
    }
    core->setSwipeToViewSamplingInterval(0);
}

// A banner's page may ask before the banner's owner names its root controller: the swipe is
// on, and the controller is looked for when a finger starts one.
TEST_F(SwipeToViewControllerPresenterTest, APageMayEnableTheSwipeBeforeTheOwnerNamesARoot) {
    const auto root = owner->root;
    owner->root = nullptr;
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    EXPECT_FALSE(swipeSheetIn());
    environment.fastForwardBy(1);

    owner->root = root;
    auto shown = swipeSheetIn();
    ASSERT_TRUE(shown);
    // Closed, so the slot's hold on itself while presenting ends.
    shown->finish();
    environment.fastForwardBy(1);
    expectScreenGivenBack();
}

// A driver of the app waits for this line before a finger swipes: the impression comes
// before the page turns the swipe on.
TEST_F(SwipeToViewControllerPresenterTest, TurningTheSwipeOnIsToldInTheEventLog) {
    EventLog::clear();
    const std::string line = "ad: swipe enabled " + stage->slot->adUnitID();
    EXPECT_THAT(EventLog::entries(), Not(Contains(line)));
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    EXPECT_THAT(EventLog::entries(), Contains(line));
}

TEST_F(SwipeToViewControllerPresenterTest, APanOutsideTheSwipeableAreasIsCancelled) {
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    // 45 points into the banner, below its swipe area, and sideways.
    finger.down(CGPointMake(100, 425));
    finger.moveTo(CGPointMake(200, 425), 6);
    finger.up();
    environment.fastForwardBy(2);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_TRUE(presenter()->swipeGestureRecognizer()->isEnabled());
    EXPECT_FALSE(presenter()->isHoldingSlot());
    EXPECT_THAT(sent("onSwipeableViewControllerPresentationCanceled"), IsEmpty());
    EXPECT_THAT(sent("onSwipeableViewControllerPresentationFinished"), IsEmpty());
}

TEST_F(SwipeToViewControllerPresenterTest, TheSheetFollowsTheFingerAndAFlingBringsItIn) {
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    finger.down(CGPointMake(100, 409));
    finger.moveTo(CGPointMake(100, 300), 6);
    auto shown = sheet();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->parameters().at(SKStoreProductParameterITunesItemIdentifier), "123");
    // Bottom to top without a picture of the ad, the sheet's top edge is the finger.
    EXPECT_DOUBLE_EQ(shown->view()->convertRectToView(shown->view()->bounds(), nullptr).origin.y,
                     300);
    finger.moveTo(CGPointMake(100, 200), 3);
    EXPECT_DOUBLE_EQ(shown->view()->convertRectToView(shown->view()->bounds(), nullptr).origin.y,
                     200);
    // No geometry reaches the page while the sheet is coming.
    const size_t visible = sent("onAdVisible").size();
    owner->view->setFrame(CGRectMake(0, 100, 320, 50));
    environment.fastForwardBy(1);
    EXPECT_EQ(sent("onAdVisible").size(), visible);

    finger.up();
    environment.fastForwardBy(1);
    EXPECT_EQ(sheet(), shown);
    EXPECT_EQ(shown->view()->frame(), stage->window->bounds());
    EXPECT_EQ(shown->view()->superview(), stage->window);
    EXPECT_THAT(sent("onSwipeableViewControllerPresentationFinished"),
                ElementsAre(PlistValue(kMetadata)));
    EXPECT_TRUE(presenter()->isHoldingSlot());

    shown->finish();
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_THAT(sent("onSwipeToViewControllerDismissed"), ElementsAre(PlistValue(kMetadata)));
    EXPECT_FALSE(presenter()->isHoldingSlot());
    ASSERT_FALSE(stage->heard.empty());
    EXPECT_EQ(stage->heard.back(), "did dismiss");
}

TEST_F(SwipeToViewControllerPresenterTest, ARootControllerNeverShownPresentsFromTheScreenOnShow) {
    // As an application may give its banner a controller that is never on screen.
    owner->root = UIViewController::init();
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    finger.down(CGPointMake(100, 409));
    finger.moveTo(CGPointMake(100, 200), 20);
    finger.up();
    environment.fastForwardBy(1);
    ASSERT_TRUE(sheet());
    EXPECT_THAT(sent("onSwipeableViewControllerPresentationFinished"),
                ElementsAre(PlistValue(kMetadata)));
    // Closed, the sheet lets the slot go as from any screen.
    sheet()->finish();
    environment.fastForwardBy(1);
    EXPECT_FALSE(presenter()->isHoldingSlot());
}

TEST_F(SwipeToViewControllerPresenterTest, AReleaseAtRestOrMovingBackLetsTheSheetGo) {
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    for (bool moveBack : {false, true}) {
        SCOPED_TRACE(moveBack ? "moving back" : "at rest");
        finger.down(CGPointMake(100, 409));
        finger.moveTo(CGPointMake(100, 120), 30);
        ASSERT_TRUE(sheet());
        if (moveBack) {
            finger.moveTo(CGPointMake(100, 140));
        } else {
            finger.rest();
        }
        finger.up();
        environment.fastForwardBy(1);
        EXPECT_FALSE(stage->root->presentedViewController());
        EXPECT_EQ(stage->root->view()->superview(), stage->window);
        EXPECT_EQ(owner->view->window(), stage->window);
        EXPECT_FALSE(presenter()->isHoldingSlot());
    }
    EXPECT_THAT(sent("onSwipeableViewControllerPresentationCanceled"),
                ElementsAre(PlistValue(kMetadata), PlistValue(kMetadata)));
    EXPECT_THAT(sent("onSwipeableViewControllerPresentationFinished"), IsEmpty());
    // Each sheet that never came left the slot's intermission.
    EXPECT_THAT(stage->heard,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "will present",
                            "will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "did dismiss", "kAdModalViewControllerWillPresentFullScreen",
                            "will present", "will dismiss",
                            "kAdModalViewControllerDidDismissFullScreen", "did dismiss"));
}

TEST_F(SwipeToViewControllerPresenterTest, APanDuringTheSettleOfAnUndoneSheetIsIgnoredWhole) {
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    finger.down(CGPointMake(100, 409));
    finger.moveTo(CGPointMake(100, 120), 30);
    finger.rest();
    finger.up();
    // The sheet slides back out; a second swipe on the banner, which the owner keeps above
    // the transition, starts and ends meanwhile.
    ASSERT_TRUE(presenter()->isHoldingSlot());
    stage->window->addSubview(owner->view);
    finger.down(CGPointMake(100, 409));
    finger.moveTo(CGPointMake(100, 300), 3);
    finger.up();
    EXPECT_TRUE(presenter()->isHoldingSlot());
    EXPECT_THAT(sent("onSwipeableViewControllerPresentationCanceled"), IsEmpty());
    environment.fastForwardBy(1);
    expectScreenGivenBack();
    EXPECT_THAT(sent("onSwipeableViewControllerPresentationCanceled"),
                ElementsAre(PlistValue(kMetadata)));
}

TEST_F(SwipeToViewControllerPresenterTest, APanCancelledMidDragLetsTheSheetGo) {
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    finger.down(CGPointMake(100, 409));
    finger.moveTo(CGPointMake(100, 200), 20);
    ASSERT_TRUE(sheet());
    // As the system cancels a gesture under way.
    presenter()->swipeGestureRecognizer()->setEnabled(false);
    environment.fastForwardBy(1);
    EXPECT_FALSE(stage->root->presentedViewController());
    EXPECT_TRUE(presenter()->swipeGestureRecognizer()->isEnabled());
    EXPECT_FALSE(presenter()->isHoldingSlot());
    EXPECT_THAT(sent("onSwipeableViewControllerPresentationCanceled"),
                ElementsAre(PlistValue(kMetadata)));
    finger.up();
}

TEST_F(SwipeToViewControllerPresenterTest, TheSlotHoldsItselfUntilTheSheetIsClosed) {
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    auto shown = swipeSheetIn();
    ASSERT_TRUE(shown);
    std::weak_ptr<ZADSlot> slot = stage->slot;
    stage->slot.reset();
    environment.runUntilIdle();
    ASSERT_FALSE(slot.expired());
    shown->finish();
    environment.fastForwardBy(1);
    EXPECT_TRUE(slot.expired());
}

// A response's malformed rectangles are told once, when its ad is read, however often the
// sampler, the page's switch, touches and the sheet's events read the settings after.
TEST_F(SwipeToViewControllerPresenterTest, AResponsesMalformedRectanglesAreToldOnce) {
    CapturedLog log;
    stage->slot->loadRequest(FullScreenStage::readyAdRequest(
        {{"swipe_to_viewcontroller",
          PlistValue::Dictionary{
              {"app_store_product_id", 123},
              {"swipeable_rectangles",
               PlistValue::Array{PlistValue("junk"), PlistValue::Dictionary{{"x", 1.0}},
                                 PlistValue::Dictionary{
                                     {"x", 0.0}, {"y", 0.0}, {"width", 320.0}, {"height", 30.0}}}},
              {"swipe_event_creative_metadata", kMetadata}}}}));
    environment.runUntilIdle();
    stage->adPage->finishLoad();
    environment.runUntilIdle();
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    environment.fastForwardBy(2);
    finger.down(CGPointMake(100, 425));
    finger.moveTo(CGPointMake(200, 425), 6);
    finger.up();
    auto shown = swipeSheetIn();
    ASSERT_TRUE(shown);
    shown->finish();
    environment.fastForwardBy(1);
    EXPECT_THAT(sent("onSwipeToViewControllerDismissed"), ElementsAre(PlistValue(kMetadata)));
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) {
                                return line.find("swipeable rectangle") != std::string::npos;
                            }),
              1);
}

TEST_F(SwipeToViewControllerPresenterTest, TheNextAdEndsTheSamplerAndTheGesture) {
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    ASSERT_TRUE(presenter()->swipeToViewControllerChecker());
    stage->loadReadyAd(environment);
    EXPECT_FALSE(presenter()->swipeToViewControllerChecker());
    EXPECT_FALSE(stage->slot->swipeToViewControllerEnabled());
    EXPECT_TRUE(owner->view->gestureRecognizers().empty());
}

TEST_F(SwipeToViewControllerPresenterTest, TheNextAdLetsGoOfASheetThatIsUp) {
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    auto shown = swipeSheetIn();
    ASSERT_TRUE(shown);
    stage->loadReadyAd(environment);
    EXPECT_FALSE(presenter()->swipeableStoreProductViewController());
    // Closing it still gives the screen back and ends the slot's hold.
    shown->finish();
    environment.fastForwardBy(1);
    expectScreenGivenBack();
}

TEST_F(SwipeToViewControllerPresenterTest, TheNextAdKeepsASheetStillComingUntilItIsUndone) {
    enable(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
    finger.down(CGPointMake(100, 409));
    finger.moveTo(CGPointMake(100, 200), 20);
    ASSERT_TRUE(sheet());
    // The next ad takes the gesture off, which cancels the drag: the sheet slides back out.
    stage->loadReadyAd(environment);
    EXPECT_TRUE(presenter()->swipeableStoreProductViewController());
    finger.up();
    environment.fastForwardBy(1);
    expectScreenGivenBack();
}

} // namespace
