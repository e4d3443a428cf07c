// The store product sheet: what it shows of the parameters, the load's answer, and a real
// tap on "Done" reaching the delegate (or dismissing a sheet that has none).
#include "harness/TouchInjector.h"
#include "platform/foundation/EventLog.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

class RecordingDelegate : public SKStoreProductViewControllerDelegate {
public:
    void productViewControllerDidFinish(SKStoreProductViewController& sheet) override {
        ++finished;
        sheet.dismissViewControllerAnimatedCompletion(false, nullptr);
    }
    int finished = 0;
};

class SKStoreProductViewControllerTest : public testing::Test {
protected:
    SKStoreProductViewControllerTest() {
        EventLog::clear();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void present() {
        root->presentViewControllerAnimatedCompletion(sheet, true, nullptr);
        environment.fastForwardBy(UIViewController::kTransitionDuration);
    }
    bool tapDone() {
        const auto views =
            TouchInjector::viewsWithLabel(window, SKStoreProductViewController::kDoneTitle);
        return views.size() == 1 && TouchInjector::tapAt(TouchInjector::tapPointOfView(*views[0]));
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<SKStoreProductViewController> sheet = SKStoreProductViewController::init();
};

TEST_F(SKStoreProductViewControllerTest, LoadsWhatTheParametersName) {
    struct Case {
        const char* name;
        SKStoreProductViewController::Parameters parameters;
        bool result;
        const char* shown;
    };
    const Case cases[] = {
        {"identifier", {{SKStoreProductParameterITunesItemIdentifier, "42"}}, true, "Product 42"},
        {"with tokens",
         {{SKStoreProductParameterITunesItemIdentifier, "42"},
          {SKStoreProductParameterCampaignToken, "spring"},
          {SKStoreProductParameterAffiliateToken, "aff"}},
         true,
         "Product 42\nAffiliate token aff\nCampaign token spring"},
        {"no identifier",
         {{SKStoreProductParameterAffiliateToken, "aff"}},
         false,
         "Affiliate token aff"},
        {"nothing", {}, false, "No product available"},
        {"not a number",
         {{SKStoreProductParameterITunesItemIdentifier, "4x2"}},
         false,
         "Product 4x2"},
        {"zero", {{SKStoreProductParameterITunesItemIdentifier, "00"}}, false, "Product 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto product = SKStoreProductViewController::init();
        std::optional<bool> answer;
        std::shared_ptr<NSError> error;
        product->loadProductWithParametersCompletionBlock(
            c.parameters, [&](bool result, const std::shared_ptr<NSError>& failure) {
                answer = result;
                error = failure;
            });
        EXPECT_FALSE(answer) << "the answer comes later, on the main queue";
        environment.runUntilIdle();
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.result);
        EXPECT_EQ(error != nullptr, !c.result);
        EXPECT_EQ(product->productDescription(), c.shown);
    }
}

TEST_F(SKStoreProductViewControllerTest, DoneTellsTheDelegateWhichDismisses) {
    auto delegate = std::make_shared<RecordingDelegate>();
    sheet->setDelegate(delegate);
    sheet->loadProductWithParametersCompletionBlock(
        {{SKStoreProductParameterITunesItemIdentifier, "7"}}, nullptr);
    present();
    ASSERT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(EventLog::entries().back(), "store: Product 7");
    ASSERT_TRUE(tapDone());
    environment.runUntilIdle();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SKStoreProductViewControllerTest, DoneWithoutADelegateDismissesTheSheet) {
    present();
    ASSERT_TRUE(tapDone());
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
