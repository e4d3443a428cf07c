/*
 * Drives view controllers through a navigation controller in a window and checks the appearance
 * callbacks, push and pop, present and dismiss with their completions, child containment, and how
 * an interface rotation resizes the screen and windows and reaches the screens on show. Screen and
 * its subclasses append "name:event" entries to a vector owned by the fixture, so each test
 * compares one ordered list against the exact sequence expected. SetUp builds the navigation
 * around root and clears the log only after the window is shown, so root's first load and
 * appearance stay out of every test. The shared application keeps its orientation between tests,
 * which is why TearDown turns it back to Portrait.
 */
#include "platform/foundation/EventLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {
// Records its appearance callbacks as "Name:event".
class Screen : public UIViewController {
    NS_OBJECT(Screen)
public:
    // log_ refers to the fixture's vector, which must outlive the screen; the fixture declares log
    // before root, so it is built first and destroyed last.
    Screen(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(name_ + ":load"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ":willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ":didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ":willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ":didDisappear"); }
    // With the view's width at the time, to tell before the resize from after it.
    void willRotateToInterfaceOrientationDuration(UIInterfaceOrientation orientation,
                                                  double) override {
        // The width is read from the view at the call, so a turn from a 375-wide upright view logs
        // the old width on willRotate and the new one on didRotate, as in willRotate4@375 then
        // didRotateFrom1@667 in the tests.
        log_.push_back(name_ + ":willRotate" + std::to_string(static_cast<int>(orientation)) + "@" +
                       std::to_string(static_cast<int>(view()->frame().size.width)));
    }
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation from) override {
        log_.push_back(name_ + ":didRotateFrom" + std::to_string(static_cast<int>(from)) + "@" +
                       std::to_string(static_cast<int>(view()->frame().size.width)));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Also records the containment calls it hears, as "Name:willMove parent" (or "nil").
class ChildScreen : public Screen {
    NS_OBJECT(ChildScreen)
public:
    // The base is built first and copies name, so moving name into this class's own name_
    // afterwards does not empty the base's copy.
    ChildScreen(std::string name, std::vector<std::string>& log)
        : Screen(name, log), name_(std::move(name)), log_(log) {}
    // Any non-null parent logs as "parent", so the log does not name which controller it is.
    void willMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override {
        log_.push_back(name_ + ":willMove " + (parent ? "parent" : "nil"));
    }
    void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override {
        log_.push_back(name_ + ":didMove " + (parent ? "parent" : "nil"));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Turns only to the orientations it names, and only when it turns at all.
class FixedScreen : public UIViewController {
    NS_OBJECT(FixedScreen)
public:
    // Records nothing; it only answers the two rotation questions with the values given.
    FixedScreen(bool autorotates, unsigned orientations)
        : autorotates_(autorotates), orientations_(orientations) {}
    bool shouldAutorotate() const override { return autorotates_; }
    unsigned supportedInterfaceOrientations() const override { return orientations_; }

private:
    bool autorotates_;
    unsigned orientations_;
};

// A recording screen that stands only in the orientations it names.
class OrientedScreen : public Screen {
    NS_OBJECT(OrientedScreen)
public:
    OrientedScreen(std::string name, std::vector<std::string>& log, unsigned orientations)
        : Screen(std::move(name), log), orientations_(orientations) {}
    // Only the allowed orientations change; autorotation keeps UIViewController's answer.
    unsigned supportedInterfaceOrientations() const override { return orientations_; }

private:
    unsigned orientations_;
};

class UIViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the window is shown, so the event log holds only what this fixture's
        // screens report.
        EventLog::clear();
        navigation = UINavigationController::initWithRootViewController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Drops root's load and first appearance, so each test's log begins empty.
        log.clear();
    }
    // The application outlives the test: leave it upright.
    void TearDown() override {
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(
            UIInterfaceOrientation::Portrait);
    }

    TaskEnvironment environment;
    std::vector<std::string> log;
    // Built in the member initialiser, so log above must already exist.
    std::shared_ptr<Screen> root = std::make_shared<Screen>("root", log);
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(UIViewControllerTest, RotationResizesTheWindowsAndTellsTheScreensOnShow) {
    auto app = UIApplication::sharedApplication();
    auto shown = std::make_shared<Screen>("shown", log);
    navigation->pushViewControllerAnimated(shown, false);
    auto presented = std::make_shared<Screen>("presented", log);
    // Over the screen, as an alert is: the screen below stays in the window.
    presented->setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
    shown->presentViewControllerAnimatedCompletion(presented, false, nullptr);
    auto stretchy = UIView::initWithFrame(CGRectMake(10, 10, 355, 100));
    // 10 + 355 + 10 fills the 375-wide view; with a flexible width the 20 of margins is kept when
    // the window widens.
    stretchy->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    shown->view()->addSubview(stretchy);
    log.clear();

    app->rotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(window->frame(), CGRectMake(0, 0, 667, 375));
    // 667 - 20 = 647.
    EXPECT_EQ(stretchy->frame().size.width, 647) << "autoresizing followed the window";
    // Covered screens (root, under the pushed one) hear nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"shown:willRotate4@375", "presented:willRotate4@375",
                                             "shown:didRotateFrom1@667",
                                             "presented:didRotateFrom1@667"}));

    // Landscape to landscape: the size stays, the screens hear of it all the same; the same
    // orientation again is no turn at all.
    log.clear();
    // The second turn to the same orientation adds nothing, so the four entries all come from the
    // first.
    app->rotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeRight);
    app->rotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeRight);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(log.size(), 4u);

    app->rotateToInterfaceOrientation(UIInterfaceOrientation::Portrait);
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::Portrait);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 375, 667));
    // Back to 375 - 20.
    EXPECT_EQ(stretchy->frame().size.width, 355);
}

TEST_F(UIViewControllerTest, AScreenCoveredByAFullScreenPresentationTakesTheTurnLater) {
    auto cover = std::make_shared<Screen>("cover", log);
    root->presentViewControllerAnimatedCompletion(cover, false, nullptr);
    log.clear();
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    // Root sits under a full-screen presentation, so only cover hears the turn.
    EXPECT_EQ(log, (std::vector<std::string>{"cover:willRotate4@375", "cover:didRotateFrom1@667"}));
    root->dismissViewControllerAnimatedCompletion(false, nullptr);
    // After the dismiss, the navigation's view comes back at the landscape size, though it was out
    // of the window during the turn.
    EXPECT_EQ(navigation->view()->frame(), CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(root->view()->frame().size.width, 667);
}

TEST_F(UIViewControllerTest, AScreenConfiguredWideTurnsUpright) {
    // A 667 by 375 main screen at scale 2; turning to Portrait swaps it to 375 by 667 and the
    // window follows.
    UIScreen::configureMainScreen(CGSizeMake(667, 375), 2);
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::Portrait);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(window->frame(), CGRectMake(0, 0, 375, 667));
}

TEST_F(UIViewControllerTest, WindowShowsTheRootThroughItsNavigationController) {
    EXPECT_TRUE(root->isAppeared());
    EXPECT_EQ(root->view()->window(), window);
    EXPECT_EQ(root->navigationController(), navigation);
    // The root fills the whole window.
    EXPECT_EQ(root->view()->frame(), CGRectMake(0, 0, 375, 667));
    // Only the screen, not its container, is a screen of the event log.
    EXPECT_EQ(EventLog::entries(), std::vector<std::string>{"screen: Screen"});
}

TEST_F(UIViewControllerTest, PushAndPopSwapTheVisibleScreen) {
    auto next = std::make_shared<Screen>("next", log);
    navigation->pushViewControllerAnimated(next, true);
    // An animated push starts the appearance of the new screen and the disappearance of the old at
    // once; their did callbacks wait for the transition.
    EXPECT_EQ(log,
              (std::vector<std::string>{"next:load", "next:willAppear", "root:willDisappear"}));
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(log.back(), "next:didAppear");
    // Once the transition ends, only the top screen's view stays in the navigation's view.
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(next->view()->superview(), navigation->view());

    // The same controller twice is refused.
    navigation->pushViewControllerAnimated(next, false);
    // The refused push leaves the stack at root and next.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    log.clear();
    EXPECT_EQ(navigation->popViewControllerAnimated(false), next);
    EXPECT_EQ(log, (std::vector<std::string>{"root:willAppear", "next:willDisappear",
                                             "next:didDisappear", "root:didAppear"}));
    // Popping the only screen left returns nullptr and keeps the root.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr);
}

TEST_F(UIViewControllerTest, PresentAndDismissRunCompletionsAfterTheTransition) {
    auto modal = std::make_shared<Screen>("modal", log);
    bool presented = false, dismissed = false;
    root->presentViewControllerAnimatedCompletion(modal, true, [&] { presented = true; });
    // A child presents through its container.
    EXPECT_EQ(navigation->presentedViewController(), modal);
    EXPECT_EQ(navigation->visibleViewController(), modal);
    // The completion has not run after 0.3 s but has by 0.35 s, so the transition ends within that
    // span.
    environment.fastForwardBy(0.3);
    EXPECT_FALSE(presented);
    environment.fastForwardBy(0.05);
    EXPECT_TRUE(presented);
    EXPECT_FALSE(root->isAppeared());
    // A full-screen presentation takes the screen below out of the window.
    EXPECT_EQ(navigation->view()->superview(), nullptr);

    // A second presentation while one is shown is refused; its completion never runs.
    bool refused = true;
    navigation->presentViewControllerAnimatedCompletion(std::make_shared<Screen>("x", log), false,
                                                        [&] { refused = false; });
    EXPECT_TRUE(refused);

    // Dismissed through the presented screen itself; the completion runs when the transition ends.
    modal->dismissViewControllerAnimatedCompletion(true, [&] { dismissed = true; });
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(root->isAppeared());
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    // The navigation's view is back in the window.
    EXPECT_EQ(navigation->view()->superview(), window);
}

TEST_F(UIViewControllerTest, DismissingWithNothingPresentedCompletesAtOnce) {
    bool done = false;
    // With nothing presented the completion runs before the call returns, even when animated.
    root->dismissViewControllerAnimatedCompletion(true, [&] { done = true; });
    EXPECT_TRUE(done);
}
TEST_F(UIViewControllerTest, AChildOfAPlainScreenAppearsAndDisappearsWithItsView) {
    auto child = std::make_shared<ChildScreen>("child", log);
    // Adding the child calls willMove with the parent before its view is ever loaded.
    root->addChildViewController(child);
    child->view()->setFrame(CGRectMake(0, 0, 100, 100));
    // The child's view is loaded by the view() call above; joining root's view in the window makes
    // it appear.
    root->view()->addSubview(child->view());
    // didMove is logged once, from this explicit call, after the appearance.
    child->didMoveToParentViewController(root);
    EXPECT_EQ(log,
              (std::vector<std::string>{"child:willMove parent", "child:load", "child:willAppear",
                                        "child:didAppear", "child:didMove parent"}));
    EXPECT_EQ(child->parentViewController(), root);

    // Covered and uncovered with its parent.
    log.clear();
    auto cover = std::make_shared<Screen>("cover", log);
    // Both steps are unanimated, so the whole cover-and-uncover sequence is logged before the
    // check; in each phase the child follows its parent.
    navigation->presentViewControllerAnimatedCompletion(cover, false, nullptr);
    navigation->dismissViewControllerAnimatedCompletion(false, nullptr);
    EXPECT_EQ(
        log, (std::vector<std::string>{"cover:load", "cover:willAppear", "root:willDisappear",
                                       "child:willDisappear", "root:didDisappear",
                                       "child:didDisappear", "cover:didAppear", "root:willAppear",
                                       "child:willAppear", "cover:willDisappear",
                                       "cover:didDisappear", "root:didAppear", "child:didAppear"}));

    log.clear();
    // The child's view leaves the window first, so it disappears before
    // removeFromParentViewController, which logs didMove nil.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(log, (std::vector<std::string>{"child:willMove nil", "child:willDisappear",
                                             "child:didDisappear", "child:didMove nil"}));
    EXPECT_TRUE(root->childViewControllers().empty());

    // A child whose view enters a window while its parent is not on show waits for it.
    log.clear();
    auto hidden = UIViewController::init();
    hidden->addChildViewController(child);
    // The child's view was taken out of the window above, so it can join a parent whose own view
    // is not in any window.
    hidden->view()->addSubview(child->view());
    EXPECT_FALSE(child->isAppeared());
}

TEST_F(UIViewControllerTest, TheScreenOnShowDecidesWhetherTheInterfaceTurns) {
    struct Case {
        const char* name;
        bool autorotates;
        unsigned orientations;
        bool turns;
    };
    const Case cases[] = {
        {"every orientation", true, UIInterfaceOrientationMaskAll, true},
        {"no turning", false, UIInterfaceOrientationMaskAll, false},
        {"portrait only", true, UIInterfaceOrientationMaskPortrait, false},
        {"landscape left", true, UIInterfaceOrientationMaskLandscapeLeft, true},
    };
    auto app = UIApplication::sharedApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FixedScreen is presented full screen over root, so it is the screen on show that
        // decides.
        auto shown = std::make_shared<FixedScreen>(c.autorotates, c.orientations);
        root->presentViewControllerAnimatedCompletion(shown, false, nullptr);
        // An alert over it does not decide.
        auto over = UIViewController::init();
        over->setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
        shown->presentViewControllerAnimatedCompletion(over, false, nullptr);
        app->rotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft);
        // It turns only when the screen autorotates and its mask includes LandscapeLeft.
        EXPECT_EQ(app->statusBarOrientation() == UIInterfaceOrientation::LandscapeLeft, c.turns);
        EXPECT_EQ(UIScreen::mainScreen()->bounds().size.width, c.turns ? 667 : 375);
        // The status bar spans the screen's current width and is 20 high, whether the interface
        // turned or not.
        EXPECT_EQ(app->statusBarFrame(),
                  CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 20));
        // The first dismiss removes over, the second removes shown; turning back to Portrait
        // starts the next case upright.
        shown->dismissViewControllerAnimatedCompletion(false, nullptr);
        root->dismissViewControllerAnimatedCompletion(false, nullptr);
        app->rotateToInterfaceOrientation(UIInterfaceOrientation::Portrait);
    }
}

TEST_F(UIViewControllerTest,
       AFullScreenScreenTurnsTheInterfaceItCannotStandInAndItsGoingTurnsItBack) {
    auto app = UIApplication::sharedApplication();
    auto upright =
        std::make_shared<OrientedScreen>("upright", log, UIInterfaceOrientationMaskPortrait);
    // Replaces the navigation built in SetUp, so upright is the root on show.
    window->setRootViewController(upright);
    auto sideways = std::make_shared<OrientedScreen>("sideways", log,
                                                     UIInterfaceOrientationMaskLandscapeRight |
                                                         UIInterfaceOrientationMaskLandscapeLeft);
    log.clear();

    // Upright allows only Portrait and sideways only landscape, so presenting it full screen turns
    // the interface to LandscapeRight without any rotation call.
    upright->presentViewControllerAnimatedCompletion(sideways, false, nullptr);
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::LandscapeRight);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(sideways->view()->frame(), CGRectMake(0, 0, 667, 375));
    // Its view is built and about to appear when it hears of the turn.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "sideways:load", "sideways:willAppear", "upright:willDisappear",
                       "upright:willRotate3@375", "sideways:willRotate3@375",
                       "upright:didRotateFrom1@667", "sideways:didRotateFrom1@667",
                       "upright:didDisappear", "sideways:didAppear"}));

    log.clear();
    // Dismissing turns back to Portrait inside the dismissal; only upright hears this turn,
    // sideways only disappears.
    upright->dismissViewControllerAnimatedCompletion(false, nullptr);
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::Portrait);
    EXPECT_EQ(upright->view()->frame(), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(log,
              (std::vector<std::string>{"upright:willAppear", "sideways:willDisappear",
                                        "upright:willRotate1@667", "upright:didRotateFrom3@375",
                                        "sideways:didDisappear", "upright:didAppear"}));

    // Over the screen, without covering it, nothing turns.
    sideways->setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
    // With the presentation over the screen, upright stays the screen on show, keeps Portrait, and
    // the dismiss below leaves the shared state as it was.
    upright->presentViewControllerAnimatedCompletion(sideways, false, nullptr);
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::Portrait);
    upright->dismissViewControllerAnimatedCompletion(false, nullptr);
}
} // namespace
