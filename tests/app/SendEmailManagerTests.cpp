/*
 * Tests the shared mail manager. Feedback mails and the app's own mails open a mail composer on
 * the top screen, and the composer's result decides what the user sees. The fixture fixes the
 * locale, gives the shared config a feedback address and shows a window whose root screen receives
 * the presentations. settle() advances the clock by one transition so that presentations and
 * dismissals finish. A sent mail is written under the test home as Outbox/mail-N.eml, and whether
 * mail can be sent at all is read from a MessageUI preferences file that writeMailSetting()
 * writes.
 */
#include "app/RZCommonConfig.h"
#include "app/SendEmailManager.h"
#include "harness/TouchInjector.h"
#include "platform/foundation/NSLocale.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ShownTips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
class SendEmailManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSLocale::setOverride("en_US", {"en-US"});
        // The composer's recipient comes from this shared setting, not from anything passed to the
        // manager.
        RZCommonConfig::shareInstance()->setFadebackEmail("feedback@mixphotos.example");
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override { NSLocale::clearOverride(); }

    // One transition's duration is enough for a present or dismiss animation to complete.
    void settle() { environment.fastForwardBy(UIViewController::kTransitionDuration); }
    // Only a composer presented by the root counts; an alert presented there gives null.
    std::shared_ptr<MFMailComposeViewController> composer() const {
        return std::dynamic_pointer_cast<MFMailComposeViewController>(
            root->presentedViewController());
    }
    // Requires exactly one view with the label under the window, taps the point the injector picks
    // for it, then lets the resulting transition finish.
    void tap(const std::string& label) {
        auto views = TouchInjector::viewsWithLabel(window, label);
        ASSERT_EQ(views.size(), 1u) << label;
        TouchInjector::tapAt(TouchInjector::tapPointOfView(*views.front()));
        settle();
    }
    fs::path outbox(const std::string& name) const {
        return fs::path(home.path()) / "Outbox" / name;
    }
    // Writes a property list with a single canSendMail key, which the manager's check reads; tests
    // that never write it still get a composer.
    void writeMailSetting(bool canSendMail) {
        std::ofstream(fs::path(home.path()) / "Library/Preferences/MessageUI.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>canSendMail</key>"
            << (canSendMail ? "<true/>" : "<false/>") << "</dict></plist>";
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<SendEmailManager> manager = SendEmailManager::sharedInstance();
};

TEST_F(SendEmailManagerTest, TheFeedbackMailGoesToTheFeedbackAddressWithTheSubjectAlone) {
    // The subject is passed through unchanged and the body is left empty.
    manager->sendFadebackEmail("Suggestions-MixPhotos(V19),US,iPhone/iPod,10.3.3");
    settle();
    ASSERT_TRUE(composer());
    EXPECT_EQ(composer()->subject(), "Suggestions-MixPhotos(V19),US,iPhone/iPod,10.3.3");
    EXPECT_EQ(composer()->toRecipients(), (std::vector<std::string>{"feedback@mixphotos.example"}));
    EXPECT_EQ(composer()->messageBody(), "");
    EXPECT_TRUE(composer()->isHTML());
    // The manager receives the composer's result itself, which is how Send leads to the tip below.
    EXPECT_EQ(composer()->mailComposeDelegate(), manager);
    tap("Send");
    // The first mail sent in a fresh home is numbered 1.
    EXPECT_TRUE(fs::exists(outbox("mail-1.eml")));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(shownTips(), (std::vector<std::string>{"Email sent successfully"}));
    // The overlay is on the window for a second.
    EXPECT_EQ(window->subviews().size(), 2u);
    // Two seconds is past the overlay's one second.
    environment.fastForwardBy(2);
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(SendEmailManagerTest, ACancelledOrSavedMailShowsNothing) {
    // Both passes run in one home, so the outbox check on the second pass also shows that the
    // first pass wrote nothing.
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "cancelled");
        manager->sendFadebackEmail("Hi");
        settle();
        ASSERT_TRUE(composer());
        if (saved) {
            // The composer has no draft button: its delegate is told as a draft's would be.
            manager->mailComposeControllerDidFinishWithResultError(
                *composer(), MFMailComposeResult::Saved, nullptr);
            settle();
        } else {
            tap("Cancel");
        }
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_TRUE(shownTips().empty());
        EXPECT_EQ(window->subviews().size(), 1u);
        EXPECT_FALSE(fs::exists(outbox("mail-1.eml")));
    }
}

// The user sees that it failed; the log says why, in words of its own.
TEST_F(SendEmailManagerTest, AMailThatCannotBeWrittenShowsTheFailure) {
    // A plain file named Outbox stops the folder from being made, so writing mail-1.eml fails.
    std::ofstream(fs::path(home.path()) / "Outbox") << "a file where the folder should be";
    CapturedLog log;
    manager->sendFadebackEmail("Hi");
    settle();
    tap("Send");
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(shownTips(), (std::vector<std::string>{"Failed to send email"}));
    // The log line carries the manager's prefix and the full path that could not be written.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "SendEmailManager: the mail was not sent: Cannot write to the "
                               "outbox: " +
                               outbox("mail-1.eml").string()}));
}

TEST_F(SendEmailManagerTest, WithoutAMailAccountAnAlertSaysSoAndNoComposerOpens) {
    writeMailSetting(false);
    // The check returns false and presents the alert itself, with an empty title and a single OK
    // action.
    EXPECT_FALSE(manager->checkEmailBasement());
    settle();
    auto alert = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "Unable to send email. Please set up your mail account.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    EXPECT_TRUE(alert->tapActionWithTitle("OK"));
    settle();
    EXPECT_FALSE(root->presentedViewController());

    // Sending while mail is unavailable presents the same alert instead of a composer, and no
    // Outbox folder is made.
    manager->sendFadebackEmail("Hi");
    settle();
    alert = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_FALSE(fs::exists(fs::path(home.path()) / "Outbox"));

    // The setting is read on each check, so writing true before dismissing the alert makes the
    // next check pass.
    writeMailSetting(true);
    alert->tapActionWithTitle("OK");
    settle();
    EXPECT_TRUE(manager->checkEmailBasement());
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SendEmailManagerTest, AMailOfTheAppsOwnGoesToNoOneWithItsHTMLBody) {
    // The app's own mail has no recipients, and its body is kept as given and marked as HTML.
    manager->sendEmailWithSubjectBodyContent("A collage", "<b>Look</b>");
    settle();
    ASSERT_TRUE(composer());
    EXPECT_EQ(composer()->subject(), "A collage");
    EXPECT_TRUE(composer()->toRecipients().empty());
    EXPECT_EQ(composer()->messageBody(), "<b>Look</b>");
    EXPECT_TRUE(composer()->isHTML());
}

TEST_F(SendEmailManagerTest, EveryWayOfMakingTheManagerGivesTheSameOne) {
    // init and alloc both return the shared instance rather than a new one.
    EXPECT_EQ(SendEmailManager::init(), manager);
    EXPECT_EQ(SendEmailManager::alloc(), manager);
    // The root is found as the top-most controller because nothing is presented over it.
    EXPECT_EQ(manager->topMostController(), root);
}
} // namespace
