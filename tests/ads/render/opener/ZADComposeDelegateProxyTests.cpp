// The composers' delegate proxies: without a delegate the proxy takes its composer down
// and lets itself go; with one it only forwards the end, and the delegate does the rest.
#include "ads/render/opener/ZADMailComposeDelegateProxy.h"
#include "ads/render/opener/ZADMessageComposeDelegateProxy.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/messageui/MFMessageComposeViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Keeps every result the delegate hears, in order, to show the proxy forwards the finish.
class RecordingMailDelegate : public MFMailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinishWithResultError(MFMailComposeViewController&,
                                                       MFMailComposeResult result,
                                                       const std::shared_ptr<NSError>&) override {
        results.push_back(result);
    }
    std::vector<MFMailComposeResult> results;
};

// A key, visible window with a root screen to present composers from.
class ComposeDelegateProxyTest : public ::testing::Test {
protected:
    ComposeDelegateProxyTest() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void present(const std::shared_ptr<UIViewController>& composer) {
        root->presentViewControllerAnimatedCompletion(composer, false, nullptr);
        // One second lets the unanimated presentation complete before the test goes on.
        environment.fastForwardBy(1);
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIViewController> root = UIViewController::init();
};

TEST_F(ComposeDelegateProxyTest, WithoutADelegateTheProxyTakesItsComposerDownAndGoes) {
    auto mail = MFMailComposeViewController::init();
    // Only a weak pointer is held here, so expired() tells whether anything else still keeps the
    // proxy.
    std::weak_ptr<ZADMailComposeDelegateProxy> mailProxy =
        ZADMailComposeDelegateProxy::associatedDelegateProxyForController(mail);
    ASSERT_FALSE(mailProxy.expired()) << "the composer keeps its proxy";
    EXPECT_EQ(mail->mailComposeDelegate(), mailProxy.lock());
    present(mail);
    // The finish is sent through the composer's delegate, which is the proxy.
    mail->mailComposeDelegate()->mailComposeControllerDidFinishWithResultError(
        *mail, MFMailComposeResult::Sent, nullptr);
    EXPECT_EQ(root->presentedViewController(), mail) << "taken down on a later turn";
    // After one turn the composer is down, the proxy released and the composer's delegate cleared.
    environment.fastForwardBy(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(mailProxy.expired());
    EXPECT_FALSE(mail->mailComposeDelegate());

    // The message composer follows the same path with a cancelled result.
    auto message = MFMessageComposeViewController::init();
    std::weak_ptr<ZADMessageComposeDelegateProxy> messageProxy =
        ZADMessageComposeDelegateProxy::associatedDelegateProxyForController(message);
    present(message);
    message->messageComposeDelegate()->messageComposeViewControllerDidFinishWithResult(
        *message, MessageComposeResult::Cancelled);
    environment.fastForwardBy(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(messageProxy.expired());
}

// A composer that never finishes but goes with the screen it stood on takes its proxy
// along: nothing else holds either.
TEST_F(ComposeDelegateProxyTest, AComposerGoneWithTheScreenUnderItTakesItsProxyAlong) {
    auto under = UIViewController::init();
    present(under);
    std::weak_ptr<MFMailComposeViewController> mailGone;
    std::weak_ptr<ZADMailComposeDelegateProxy> mailProxy;
    {
        // The composer is held strongly only inside this scope; after it, only its presentation
        // keeps it.
        auto mail = MFMailComposeViewController::init();
        mailGone = mail;
        mailProxy = ZADMailComposeDelegateProxy::associatedDelegateProxyForController(mail);
        under->presentViewControllerAnimatedCompletion(mail, false, nullptr);
        environment.fastForwardBy(1);
    }
    ASSERT_FALSE(mailProxy.expired()) << "kept by its composer while it is up";
    // Dismissing from the root takes down both the screen and the composer on it.
    root->dismissViewControllerAnimatedCompletion(false, nullptr);
    environment.fastForwardBy(1);
    // This drops the last strong reference to the screen; composer and proxy go with it.
    under.reset();
    EXPECT_TRUE(mailGone.expired());
    EXPECT_TRUE(mailProxy.expired());
}

TEST_F(ComposeDelegateProxyTest, WithADelegateTheProxyOnlyForwardsTheEnd) {
    auto mail = MFMailComposeViewController::init();
    auto delegate = std::make_shared<RecordingMailDelegate>();
    std::weak_ptr<ZADMailComposeDelegateProxy> proxy =
        ZADMailComposeDelegateProxy::associatedDelegateProxyForController(mail);
    // Once a delegate is set, the proxy forwards the finish and leaves the dismissal to it.
    proxy.lock()->setMailComposeDelegate(delegate);
    present(mail);
    mail->mailComposeDelegate()->mailComposeControllerDidFinishWithResultError(
        *mail, MFMailComposeResult::Cancelled, nullptr);
    environment.fastForwardBy(1);
    EXPECT_THAT(delegate->results, ElementsAre(MFMailComposeResult::Cancelled));
    // The composer is still up, because the recording delegate dismisses nothing.
    EXPECT_EQ(root->presentedViewController(), mail);
    ASSERT_FALSE(proxy.expired());

    // Another composer replaces the first, which no longer calls the proxy; stopping lets
    // the proxy go.
    auto second = MFMailComposeViewController::init();
    // Moving the proxy to a second composer clears the first composer's delegate.
    proxy.lock()->setMailComposeViewController(second);
    EXPECT_FALSE(mail->mailComposeDelegate());
    EXPECT_EQ(second->mailComposeDelegate(), proxy.lock());
    // Stopping releases the proxy, which only the composer held, and clears the second composer's
    // delegate.
    proxy.lock()->stopProxying();
    EXPECT_TRUE(proxy.expired());
    EXPECT_FALSE(second->mailComposeDelegate());
    // The first composer is still presented and is dismissed here.
    root->dismissViewControllerAnimatedCompletion(false, nullptr);
    environment.fastForwardBy(1);
}

} // namespace
