/*
 * Tests the main menu: three image buttons with captions on a background image view. The tests
 * check their layout on several screen sizes and orientations. They also check where a tap leads
 * under each photo library access answer. The fixture builds the menu inside a navigation
 * controller and a window sized to the main screen, and tests that configure another screen call
 * show again. Global queues run only when a test drives them, so an access answer coming on a pool
 * queue and moved to the main queue can be stepped through. Teardown sets portrait and the 375 x
 * 667 screen back for later tests.
 */
#include "app/ImagePickerViewController.h"
#include "app/MainViewController.h"
#include "app/SettingsViewController.h"
#include "harness/TouchInjector.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
class MainViewControllerTest : public ::testing::Test {
protected:
    // Built on whatever screen is configured when the test starts, normally the default.
    void SetUp() override { show(); }
    void TearDown() override {
        // Orientation goes back to portrait before the screen size is reset.
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(
            UIInterfaceOrientation::Portrait);
        UIScreen::configureMainScreen(CGSizeMake(375, 667), 2);
    }

    // Each call replaces the menu, navigation controller and window, so a new screen size takes
    // effect.
    void show() {
        menu = MainViewController::init();
        navigation = UINavigationController::initWithRootViewController(menu);
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    // Buttons in the background view's subview order, which tapButton indexes into.
    std::vector<std::shared_ptr<UIButton>> buttons() const {
        std::vector<std::shared_ptr<UIButton>> found;
        for (const auto& view : menu->backImageView()->subviews()) {
            if (auto button = std::dynamic_pointer_cast<UIButton>(view)) {
                found.push_back(button);
            }
        }
        return found;
    }
    // Captions in subview order, so caption i sits under button i.
    std::vector<std::shared_ptr<UILabel>> captions() const {
        std::vector<std::shared_ptr<UILabel>> found;
        for (const auto& view : menu->backImageView()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
                found.push_back(label);
            }
        }
        return found;
    }
    // Index 0 is the template collage, 1 the free collage and 2 Settings.
    void tapButton(size_t index) {
        TouchInjector::tapAt(TouchInjector::tapPointOfView(*buttons().at(index)));
    }
    // A picker is presented inside its own navigation controller, so that is unwrapped to its top
    // controller; an alert comes back as presented, and null when nothing is presented.
    std::shared_ptr<UIViewController> presentedRoot() const {
        auto presented = std::dynamic_pointer_cast<UINavigationController>(
            navigation->presentedViewController());
        return presented ? presented->topViewController() : navigation->presentedViewController();
    }

    // Pool tasks run only when a test calls runAllTasks, and main-queue work only on runUntilIdle
    // or a fast-forward.
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
    std::shared_ptr<MainViewController> menu;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UIWindow> window;
};

TEST_F(MainViewControllerTest, LayoutOnASmallScreen) {
    UIScreen::configureMainScreen(CGSizeMake(320, 568), 2);
    show();
    // The first row starts at 568 / 5.5, about 103.27, and each row is 130 below the last.
    double top = 568 / 5.5;
    auto all = buttons();
    ASSERT_EQ(all.size(), 3u);
    // Tags in subview order differ from the order of the buttons on screen.
    const long tags[] = {1, 2, 0};
    for (size_t i = 0; i < 3; ++i) {
        CGRect frame = all[i]->frame();
        // Centred: (320 - 100) / 2 = 110.
        EXPECT_EQ(frame.origin.x, 110);
        EXPECT_NEAR(frame.origin.y, top + 130.0 * static_cast<double>(i), 1e-9);
        EXPECT_EQ(frame.size, CGSizeMake(100, 100));
        EXPECT_EQ(all[i]->tag(), tags[i]);
        EXPECT_EQ(all[i]->autoresizingMask(), 63u);
        EXPECT_TRUE(all[i]->currentImage());
    }
    auto labels = captions();
    ASSERT_EQ(labels.size(), 3u);
    // Each caption starts under its 100-point button: 103.27 + 100 and 103.27 + 260 + 100 round to
    // 203.3 and 463.3.
    EXPECT_NEAR(labels[0]->frame().origin.y, 203.3, 0.05);
    EXPECT_NEAR(labels[2]->frame().origin.y, 463.3, 0.05);
    // Captions span the full screen width and are 30 high.
    EXPECT_EQ(labels[1]->frame().size, CGSizeMake(320, 30));
    EXPECT_EQ(labels[0]->text(), "ZevaraDer");
    EXPECT_EQ(labels[2]->text(), "Settings");
    EXPECT_EQ(labels[0]->autoresizingMask(), 58u);
    // The menu shows without a navigation bar.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}

// On a screen too short for the rows at their usual place, they rise (below the status
// bar) so that the banner along the foot, 50 points high on a phone, covers neither the
// Settings button nor its caption; on one too short for the three one above another (a
// phone held sideways, started so or turned), they stand side by side. Each caption stays
// right under its button, and nothing covers anything else.
TEST_F(MainViewControllerTest, OnAShortScreenTheRowsStayClearOfTheBanner) {
    const struct {
        CGSize screen;
        bool turned;
    } cases[] = {
        {CGSizeMake(320, 480), false}, {CGSizeMake(375, 470), false}, {CGSizeMake(480, 320), false},
        {CGSizeMake(667, 375), false}, {CGSizeMake(480, 320), true},  {CGSizeMake(667, 375), true},
    };
    const auto application = UIApplication::sharedApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.width)) + "x" +
                     std::to_string(int(c.screen.height)) + (c.turned ? " turned" : ""));
        // A turned case starts on the upright screen, its sides swapped, and is then rotated, so
        // the bounds end up as c.screen either way.
        UIScreen::configureMainScreen(
            c.turned ? CGSizeMake(c.screen.height, c.screen.width) : c.screen, 2);
        show();
        if (c.turned) {
            application->rotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft);
        }
        ASSERT_EQ(UIScreen::mainScreen()->bounds().size, c.screen);
        const auto all = buttons();
        const auto labels = captions();
        ASSERT_EQ(all.size(), 3u);
        ASSERT_EQ(labels.size(), 3u);
        std::vector<CGRect> placed;
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(labels[i]->text());
            const CGRect button = all[i]->frame();
            const CGRect caption = labels[i]->frame();
            EXPECT_EQ(button.size, CGSizeMake(100, 100));
            // Caption top at the button's bottom and centred under it.
            EXPECT_NEAR(caption.origin.y, CGRectGetMaxY(button), 1e-9);
            EXPECT_NEAR(CGRectGetMidX(caption), CGRectGetMidX(button), 1e-9);
            EXPECT_EQ(caption.size.height, 30);
            for (const CGRect frame : {button, caption}) {
                // Clear of the 20-point strip at the top and of the 50-point banner at the foot.
                EXPECT_GE(frame.origin.y, 20);
                EXPECT_LE(CGRectGetMaxY(frame), c.screen.height - 50);
                EXPECT_GE(frame.origin.x, 0);
                EXPECT_LE(CGRectGetMaxX(frame), c.screen.width);
                // Side by side, captions meet edge to edge (to a rounding error).
                for (const CGRect other : placed) {
                    // Shrinking by 1e-9 keeps frames that only touch, or overlap by a rounding
                    // error, from counting as covering each other.
                    EXPECT_TRUE(
                        CGRectIsEmpty(CGRectIntersection(CGRectInset(frame, 1e-9, 1e-9), other)));
                }
                placed.push_back(frame);
            }
        }
        // Upright again before the next case builds its menu.
        application->rotateToInterfaceOrientation(UIInterfaceOrientation::Portrait);
    }
}

// Turned sideways and back, the menu stands as it did at load.
TEST_F(MainViewControllerTest, TurnedBackUprightTheMenuStandsAsAtLoad) {
    // Frames from the default screen built in SetUp.
    std::vector<CGRect> atLoad;
    for (const auto& view : menu->backImageView()->subviews()) {
        atLoad.push_back(view->frame());
    }
    const auto application = UIApplication::sharedApplication();
    application->rotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeRight);
    application->rotateToInterfaceOrientation(UIInterfaceOrientation::Portrait);
    std::vector<CGRect> now;
    for (const auto& view : menu->backImageView()->subviews()) {
        now.push_back(view->frame());
    }
    // Every subview, buttons, captions and any other, must be back in its loaded frame.
    EXPECT_EQ(now, atLoad);
}

TEST_F(MainViewControllerTest, LayoutOnTheDefaultScreen) {
    // Top of the first row, 667 / 5.5, about 121.27; x is (375 - 100) / 2 = 137.5.
    double top = 667 / 5.5;
    auto all = buttons();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->frame().origin.x, 137.5);
    EXPECT_NEAR(all[2]->frame().origin.y, top + 260, 1e-9);
    // Caption 1 sits under button 1: top + 130 + 100.
    EXPECT_NEAR(captions()[1]->frame().origin.y, top + 230, 1e-9);
    EXPECT_EQ(menu->backImageView()->frame(), CGRectMake(0, 0, 375, 667));
    EXPECT_TRUE(menu->backImageView()->isUserInteractionEnabled());
}

TEST_F(MainViewControllerTest, AskingGrantsAndOpensThePickerForTheTappedKind) {
    // With Ask the status stays not determined until the first question.
    PHPhotoLibrary::configure(home.path(), PHAccessAnswer::Ask);
    ASSERT_EQ(PHPhotoLibrary::authorizationStatus(), PHAuthorizationStatus::NotDetermined);
    tapButton(1); // the free collage
    EXPECT_FALSE(navigation->presentedViewController());
    GlobalThreadPool::shared().runAllTasks();            // the answer comes on another queue...
    EXPECT_FALSE(navigation->presentedViewController()); // ...and is moved to the main one
    environment.runUntilIdle();
    auto picker = std::dynamic_pointer_cast<ImagePickerViewController>(presentedRoot());
    ASSERT_TRUE(picker);
    // The free collage button opens the picker in style 1.
    EXPECT_EQ(picker->mixStyle(), 1);
    // The presentation finishes before it is dismissed without animation.
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    navigation->dismissViewControllerAnimatedCompletion(false, nullptr);

    // Already granted: the template button opens the picker at once.
    tapButton(0);
    // The stored grant opens it with no queue run at all.
    picker = std::dynamic_pointer_cast<ImagePickerViewController>(presentedRoot());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->mixStyle(), 0);
}

TEST_F(MainViewControllerTest, RefusedAccessShowsTheDenialAlertEveryTime) {
    // Denied: the first tap asks and receives a refusal.
    PHPhotoLibrary::configure(home.path(), PHAccessAnswer::Denied);
    tapButton(0);
    environment.runUntilIdle();
    // The second pass checks the alert raised by the tap at the end of the first, which comes
    // without any queue run.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto alert = std::dynamic_pointer_cast<UIAlertController>(presentedRoot());
        ASSERT_TRUE(alert) << attempt;
        EXPECT_EQ(alert->title(), "");
        EXPECT_EQ(alert->message(),
                  "You disabled access, please go to Settings-> Privacy->Photos to set up access");
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0]->title(), "OK");
        // Waits for the alert to finish appearing before tapping OK, and after, for it to go away.
        environment.fastForwardBy(UIViewController::kTransitionDuration);
        alert->tapActionWithTitle("OK");
        environment.fastForwardBy(UIViewController::kTransitionDuration);
        EXPECT_FALSE(navigation->presentedViewController());
        tapButton(1); // denied is stored: no new question, the alert again
    }
}

TEST_F(MainViewControllerTest, AnAnswerTheHomeCannotKeepIsToldThenThePickerOpens) {
    PHPhotoLibrary::configure(home.path(), PHAccessAnswer::Ask);
    // Where the answer would be written, a folder: the home cannot keep it.
    std::filesystem::create_directories(home.path() + "/Library/PhotosAccess.plist/x");
    tapButton(0);
    environment.runUntilIdle();
    auto alert = std::dynamic_pointer_cast<UIAlertController>(presentedRoot());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Photo access could not be saved");
    // The message tells the user they will be asked again.
    EXPECT_NE(alert->message().find("asked again"), std::string::npos) << alert->message();
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    alert->tapActionWithTitle("OK");
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    // Once OK is tapped, the picker opens with the answer given in this run.
    environment.runUntilIdle();
    ASSERT_TRUE(std::dynamic_pointer_cast<ImagePickerViewController>(presentedRoot()))
        << "the answer holds for this run";
}

TEST_F(MainViewControllerTest, RoutingByStatus) {
    struct Case {
        PHAccessAnswer answer;
        bool askFirst; // the status is settled by a first question before the tap
        bool opensPicker;
    };
    const Case cases[] = {
        {PHAccessAnswer::Granted, false, true},     {PHAccessAnswer::Denied, false, false},
        {PHAccessAnswer::Restricted, false, false}, {PHAccessAnswer::Ask, false, true},
        {PHAccessAnswer::Granted, true, true},      {PHAccessAnswer::Denied, true, false},
        {PHAccessAnswer::Restricted, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.answer)) + (c.askFirst ? " asked" : ""));
        // A new home for each case, so no stored answer carries over from the one before.
        TestHome fresh;
        show();
        PHPhotoLibrary::configure(fresh.path(), c.answer);
        if (c.askFirst) {
            // A question asked before the tap stores the answer, so the tap finds the status
            // settled.
            PHPhotoLibrary::requestAuthorization([](PHAuthorizationStatus) {});
            environment.runUntilIdle();
        }
        // Without a first question the tap asks; with one, the stored answer decides.
        EXPECT_EQ(PHPhotoLibrary::authorizationStatus() == PHAuthorizationStatus::NotDetermined,
                  !c.askFirst);
        tapButton(0);
        environment.runUntilIdle();
        auto shown = presentedRoot();
        EXPECT_EQ(std::dynamic_pointer_cast<ImagePickerViewController>(shown) != nullptr,
                  c.opensPicker);
        // Each case shows exactly one of the picker or an alert.
        EXPECT_EQ(std::dynamic_pointer_cast<UIAlertController>(shown) != nullptr, !c.opensPicker);
    }
}

TEST_F(MainViewControllerTest, SettingsArePushedWithTheirBarAndPopBackToTheBarlessMenu) {
    // Settings is pushed onto the menu's stack rather than presented.
    tapButton(2);
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    ASSERT_TRUE(std::dynamic_pointer_cast<SettingsViewController>(navigation->topViewController()));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    navigation->popViewControllerAnimated(false);
    // Popping back to the menu hides the bar again.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}
} // namespace
