// The purchases kept in the home between launches: written as a new file put in place
// whole, whatever stands at its name or at the name an older run wrote it through.
#include "platform/storekit/SKPaymentQueue.h"

#include "platform/storekit/SKPayment.h"
#include "platform/storekit/SKPaymentTransaction.h"
#include "platform/storekit/SKProduct.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

// A link at the file's name or at its old temporary's, or a named pipe there: the target
// outside the home is left as it was, nothing waits on the pipe, and the purchase is kept.
TEST(SKPaymentQueueTest, APurchaseIsKeptWithoutWritingThroughALinkOrIntoAPipe) {
    namespace fs = std::filesystem;
    TaskEnvironment environment;
    const TestHome home;
    const TempFolder outside;
    const auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    window->setRootViewController(UIViewController::init());
    window->makeKeyAndVisible();
    const std::string kept = home.path() + "/Library/" + SKPaymentQueue::kTransactionsFileName;
    const struct {
        const char* name;
        std::string path;
        bool pipe;
    } cases[] = {
        {"a link at the file", kept, false},
        {"a link at its old temporary", kept + ".new", false},
        {"a pipe at its old temporary", kept + ".new", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.path() + "/Library");
        fs::create_directories(home.path() + "/Library");
        outside.write("target", "not ours");
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
        } else {
            fs::create_symlink(outside.file("target"), c.path);
        }
        SKPaymentQueue::resetForTesting();
        const auto queue = SKPaymentQueue::defaultQueue();
        queue->addPayment(
            SKPayment::paymentWithProduct(SKProduct::initWithProductIdentifierTitlePricePriceLocale(
                "coins", "Coins", 0.99, "en_US")));
        environment.runUntilIdle();
        ASSERT_NE(queue->confirmationAlert(), nullptr);
        ASSERT_TRUE(queue->confirmationAlert()->tapButtonWithTitle(SKPaymentQueue::kBuyTitle));
        environment.runUntilIdle();
        EXPECT_EQ(TempFolder::read(outside.file("target")), "not ours");
        struct stat info {};
        ASSERT_EQ(::lstat(kept.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // The next launch's queue holds the purchase again.
        SKPaymentQueue::resetForTesting();
        ASSERT_EQ(SKPaymentQueue::defaultQueue()->transactions().size(), 1u);
        EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions()[0]->transactionState(),
                  SKPaymentTransactionState::Purchased);
    }
    SKPaymentQueue::resetForTesting();
}

} // namespace
