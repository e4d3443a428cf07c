/*
 * Tests the alert controller, the classic alert view and their drawn panel inside a fixture that
 * makes a 375x667 window key with a root controller and clears the event log first. After an
 * animated presentation or dismissal, the test fast-forwards one transition duration so the log,
 * the layout and the handlers settle before they are checked. Action handlers run only when the
 * dismissal transition ends, or at once if the application terminates first. The drawn panel is
 * reached by casting the controller's view to AlertPanelView. Its rects drive pixel checks on
 * window snapshots and real touches through TouchInjector.
 */
#include "harness/TouchInjector.h"
#include "platform/foundation/EventLog.h"
#include "platform/uikit/AlertPanelView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Members are initialized in declaration order, so the task environment and home exist before the
// window and root controller are built; SetUp then runs on those members.
class AlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing the log first means entries().back() in a test is always that test's own
        // presentation.
        EventLog::clear();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    TaskEnvironment environment;
    TestHome home;
    // Later expectations derive from this frame: an alert's vertical middle at 667 / 2 = 333.5,
    // sheet buttons 375 - 16 wide and ending at 667 - 8.
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<UIViewController> root = UIViewController::init();
};

TEST_F(AlertTest, ControllerRunsTheTappedActionAfterItIsDismissed) {
    auto alert = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
        "Remind info", "You can choose 5 photos at most", UIAlertControllerStyle::Alert);
    std::vector<std::string> tapped;
    // Both actions share one recording handler; the order they are added in is the order they
    // appear in the log's bracketed list.
    for (const char* title : {"cancel", "OK"}) {
        alert->addAction(UIAlertAction::actionWithTitleStyleHandler(
            title, UIAlertActionStyle::Default,
            [&tapped](const auto& action) { tapped.push_back(action->title()); }));
    }
    root->presentViewControllerAnimatedCompletion(alert, true, nullptr);
    // One transition duration finishes the animated presentation, so the log entry and the root's
    // appearance can be checked.
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    auto entries = EventLog::entries();
    ASSERT_FALSE(entries.empty());
    // The logged form is "alert: <title>: <message> [<titles joined by | >]".
    EXPECT_EQ(entries.back(), "alert: Remind info: You can choose 5 photos at most [cancel | OK]");
    // The screen under an alert stays on screen.
    EXPECT_TRUE(root->isAppeared());

    // An unknown title is refused and leaves the alert up, as the next tap still succeeds.
    EXPECT_FALSE(alert->tapActionWithTitle("Nope"));
    EXPECT_TRUE(alert->tapActionWithTitle("OK"));
    // The first accepted tap closes the alert to further taps even before its dismissal has run.
    EXPECT_FALSE(alert->tapActionWithTitle("cancel")); // answered once only
    // The handler is held back until the dismissal transition completes.
    EXPECT_TRUE(tapped.empty());
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(tapped, std::vector<std::string>{"OK"});
    // The completed dismissal clears the root's presented controller.
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The end does not wait for a dismissal under way: an action tapped just before the
// application terminates is carried out as it terminates (a Save is saved), once.
TEST_F(AlertTest, AnActionTappedBeforeTheEndIsCarriedOutAsTheApplicationTerminates) {
    auto alert = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
        "", "", UIAlertControllerStyle::ActionSheet);
    std::vector<std::string> tapped;
    for (const char* title : {"Copy", "Save"}) {
        alert->addAction(UIAlertAction::actionWithTitleStyleHandler(
            title, UIAlertActionStyle::Default,
            [&tapped](const auto& action) { tapped.push_back(action->title()); }));
    }
    root->presentViewControllerAnimatedCompletion(alert, true, nullptr);
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    // The tap starts the dismissal, and the next line terminates before its transition has
    // elapsed.
    ASSERT_TRUE(alert->tapActionWithTitle("Save"));
    UIApplication::sharedApplication()->terminate(0);
    // Termination runs the pending handler synchronously, without fast-forwarding.
    EXPECT_EQ(tapped, std::vector<std::string>{"Save"});
    // Letting the transition finish afterwards must not run the handler a second time.
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(tapped, std::vector<std::string>{"Save"}) << "carried out once";
}

TEST_F(AlertTest, AlertIsDrawnOverTheScreen) {
    auto alert = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
        "", "You disabled access", UIAlertControllerStyle::Alert);
    alert->addAction(
        UIAlertAction::actionWithTitleStyleHandler("OK", UIAlertActionStyle::Default, nullptr));
    // Presented without animation, so the panel is read and drawn right away with no fast-forward.
    root->presentViewControllerAnimatedCompletion(alert, false, nullptr);
    auto panel = std::dynamic_pointer_cast<AlertPanelView>(alert->view());
    ASSERT_TRUE(panel);
    CGRect box = panel->panelRect();
    // The alert panel keeps a fixed width of 270 inside the 375-wide window.
    EXPECT_EQ(box.size.width, 270);
    // Centred vertically: 667 / 2 = 333.5, with 0.5 of slack for rounding to whole points.
    EXPECT_NEAR(CGRectGetMidY(box), 333.5, 0.5);
    // A scale of 1 makes point coordinates equal pixel coordinates in the snapshot.
    auto shot = ViewRenderer::snapshotWindow(*window, 1);
    // Sampled 5 points in from the panel's left edge at its middle; (5, 5) lies on the dimmed
    // screen outside it.
    uint32_t inside = shot->cgImage()->pixelAt(static_cast<size_t>(box.origin.x + 5),
                                               static_cast<size_t>(CGRectGetMidY(box)));
    uint32_t outside = shot->cgImage()->pixelAt(5, 5);
    // Only the low byte of each pixel is compared as a measure of lightness.
    EXPECT_GT(inside & 0xff, outside & 0xff); // the panel is lighter than the dimmed screen

    // A tap on the drawn button answers like the button's title.
    CGRect button = panel->buttonRects().at(0);
    // tapAtPoint answers true for a point inside a drawn button and false for a point off the
    // panel.
    EXPECT_TRUE(panel->tapAtPoint(CGPointMake(CGRectGetMidX(button), CGRectGetMidY(button))));
    EXPECT_FALSE(panel->tapAtPoint(CGPointMake(5, 5)));
}

TEST_F(AlertTest, ActionSheetSetsCancelApartAtTheBottom) {
    // Each case lists actions in the order added, the expected top-to-bottom button order, and
    // whether the cancel button sits outside the panel; a Destructive action keeps its added place
    // while Cancel moves last.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, UIAlertActionStyle>> actions;
        std::vector<std::string> topDown; // the buttons from the top of the screen down
        bool cancelApart;
    } cases[] = {
        {"cancel added first",
         {{"Cancel", UIAlertActionStyle::Cancel},
          {"Copy", UIAlertActionStyle::Default},
          {"Save", UIAlertActionStyle::Default},
          {"Share", UIAlertActionStyle::Default}},
         {"Copy", "Save", "Share", "Cancel"},
         true},
        {"cancel added in the middle",
         {{"Copy", UIAlertActionStyle::Default},
          {"Cancel", UIAlertActionStyle::Cancel},
          {"Delete", UIAlertActionStyle::Destructive}},
         {"Copy", "Delete", "Cancel"},
         true},
        {"only cancel", {{"Cancel", UIAlertActionStyle::Cancel}}, {"Cancel"}, true},
        {"no cancel",
         {{"Copy", UIAlertActionStyle::Default}, {"Save", UIAlertActionStyle::Default}},
         {"Copy", "Save"},
         false},
    };
    // Every case presents a new sheet on the same root, which works because the tap at the end of
    // the previous case dismissed its sheet (checked at the bottom of the loop).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
            "", "", UIAlertControllerStyle::ActionSheet);
        std::string tapped;
        for (const auto& [title, style] : c.actions) {
            sheet->addAction(UIAlertAction::actionWithTitleStyleHandler(
                title, style, [&tapped](const auto& action) { tapped = action->title(); }));
        }
        root->presentViewControllerAnimatedCompletion(sheet, false, nullptr);
        auto panel = std::dynamic_pointer_cast<AlertPanelView>(sheet->view());
        ASSERT_TRUE(panel);

        std::vector<std::pair<double, std::string>> byTop;
        for (const auto& [title, style] : c.actions) {
            auto rect = panel->buttonRectForTitle(title);
            ASSERT_TRUE(rect);
            EXPECT_EQ(rect->size.width, 375 - 16);
            byTop.emplace_back(rect->origin.y, title);
        }
        // Pairs sort by origin.y first, so the titles come out from the top of the screen down.
        std::sort(byTop.begin(), byTop.end());
        std::vector<std::string> topDown;
        for (const auto& entry : byTop) {
            topDown.push_back(entry.second);
        }
        EXPECT_EQ(topDown, c.topDown);

        // The last button ends a margin above the screen's bottom; a set-apart cancel button
        // lies below the panel, a margin apart, with the dimmed screen showing between.
        const CGRect last = *panel->buttonRectForTitle(c.topDown.back());
        // The lowest button's bottom is 8 above the screen's bottom, 667 - 8 = 659, whether or not
        // it is a set-apart cancel button.
        EXPECT_EQ(CGRectGetMaxY(last), 667 - 8);
        const CGRect box = panel->panelRect();
        // A set-apart cancel button lies outside the panel's rect; otherwise, as in the no-cancel
        // case, the panel contains the last button.
        EXPECT_EQ(CGRectContainsRect(box, last), !c.cancelApart);
        auto shot = ViewRenderer::snapshotWindow(*window, 1);
        const auto shade = [&](double x, double y) {
            return shot->cgImage()->pixelAt(static_cast<size_t>(x), static_cast<size_t>(y)) & 0xff;
        };
        if (c.cancelApart) {
            EXPECT_EQ(CGRectGetMinY(last) - CGRectGetMaxY(box), 8);
            // At x = 187, about the middle of the 375-wide screen, a point 4 above the cancel
            // button falls in the dimmed gap and must be darker than a point 4 inside the button.
            EXPECT_LT(shade(187, CGRectGetMinY(last) - 4), shade(187, CGRectGetMinY(last) + 4));
        }
        // Nothing is drawn beyond the rounded corners (no hairline over the top one).
        const CGRect top = *panel->buttonRectForTitle(c.topDown.front());
        // The pixel one in from the top button's top-left corner must match the dimmed screen at
        // (4, 4), so the rounded corner leaves it undrawn.
        EXPECT_EQ(shade(CGRectGetMinX(top) + 1, CGRectGetMinY(top)), shade(4, 4));

        // A tap on the lowest button, where it is drawn, answers with it.
        const CGRect target = *panel->buttonRectForTitle(c.topDown.back());
        // A real touch goes through the window's hit-testing, unlike panel->tapAtPoint.
        TouchInjector::tapAt(CGPointMake(CGRectGetMidX(target), CGRectGetMidY(target)));
        // The handler fires only once this dismissal transition has elapsed.
        environment.fastForwardBy(UIViewController::kTransitionDuration);
        EXPECT_EQ(tapped, c.topDown.back());
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(AlertTest, AFingerOnTheButtonAnswersTheAlert) {
    auto alert = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
        "Remind info", "", UIAlertControllerStyle::Alert);
    bool cancelled = false;
    alert->addAction(UIAlertAction::actionWithTitleStyleHandler(
        "cancel", UIAlertActionStyle::Cancel, [&](const auto&) { cancelled = true; }));
    root->presentViewControllerAnimatedCompletion(alert, false, nullptr);
    auto panel = std::dynamic_pointer_cast<AlertPanelView>(alert->view());
    CGRect button = panel->buttonRects().at(0);
    // A single cancel-style button, tapped through the window, still runs its handler after the
    // dismissal.
    TouchInjector::tapAt(CGPointMake(CGRectGetMidX(button), CGRectGetMidY(button)));
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_TRUE(cancelled);
}

// Each callback appends one entry, so the order of the delegate calls can be compared; the
// did-dismiss entry gains " shown" only if the alert is still visible at that point.
struct Recorder : UIAlertViewDelegate {
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(UIAlertView&, long index) override {
        calls.push_back("clicked " + std::to_string(index));
    }
    void alertViewWillDismissWithButtonIndex(UIAlertView&, long index) override {
        calls.push_back("will " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView& alert, long index) override {
        calls.push_back("did " + std::to_string(index) + (alert.isVisible() ? " shown" : ""));
    }
};

TEST_F(AlertTest, ClassicAlertReportsTheButtonIndexToItsDelegate) {
    auto recorder = std::make_shared<Recorder>();
    auto alert = UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "Rate", "Please", recorder, "", {"Rate It Now"});
    // addButtonWithTitle returns the new button's index, 1 after "Rate It Now" at 0, and that
    // index is made the cancel index.
    alert->setCancelButtonIndex(alert->addButtonWithTitle("No, Thanks"));
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->cancelButtonIndex(), 1);
    alert->show();
    // Dropping the local reference leaves the window's subview list holding the alert, which is
    // fetched back as the last subview.
    alert.reset(); // the window keeps it while shown
    EXPECT_EQ(EventLog::entries().back(), "alert: Rate: Please [Rate It Now | No, Thanks]");
    auto shown = std::dynamic_pointer_cast<UIAlertView>(window->subviews().back());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->tapButtonWithTitle("No, Thanks"));
    // Clicked, will-dismiss and did-dismiss arrive in that order with the same index, all within
    // the tap call, and the alert is already hidden by did-dismiss.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
    EXPECT_FALSE(shown->isVisible());
    // A dismissed alert refuses further taps.
    EXPECT_FALSE(shown->tapButtonWithTitle("Rate It Now"));
}
} // namespace
