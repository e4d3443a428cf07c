// The ad controller over the engine's banner view: the banner it makes on each kind of
// device, and how arrivals reach the screens that asked (the banner's own loading has
// tests of its own; here its page never answers, and arrivals are told as the banner
// tells them).
#include "services/advertise/CVZAAdvertiseController.h"

#include "ads/core/ZADAdSize.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/formats/ZADBannerView.h"
#include "ads/render/ZADSDKCoreWebView.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gtest/gtest.h>

namespace {

class ActiveApplication : public UIApplicationDelegate {};

class AdvertiseControllerTest : public ::testing::Test {
public:
    void SetUp() override {
        FakeWebViewEngine::install();
        UIApplication::sharedApplication()->launch(std::make_shared<ActiveApplication>());
        ZADSDKCoreController::sharedInstance();
        corePage = FakeWebViewEngine::latest();
    }
    // The core page never loads here; ending its load lets the waiting banner go.
    void TearDown() override {
        corePage->failLoad(NSURLErrorWithCode(NSURLErrorCannotConnectToHost,
                                              ZADSDKCoreWebView::SDKCoreURLString()));
        environment.runUntilIdle();
    }

    std::shared_ptr<CVZAAdvertiseController> makeController() {
        return CVZAAdvertiseController::initWithBannerAdUnit([this] {
            ++unitReads;
            return unit;
        });
    }

    TaskEnvironment environment;
    TestHome home;
    FakeWebViewEngine* corePage = nullptr;
    std::string unit = "pub-1/2";
    int unitReads = 0;
};

TEST_F(AdvertiseControllerTest, TheBannerHasTheDevicesSizeAndTheUnitConfiguredWhenItLoads) {
    struct Case {
        UIUserInterfaceIdiom idiom;
        CGSize screen;
        ZADAdSize size;
    };
    // The tablet first: the engine learns the screen's size once, when it starts.
    const Case cases[] = {
        {UIUserInterfaceIdiom::Pad, CGSizeMake(768, 1024), kZADAdSizeLeaderboard},
        {UIUserInterfaceIdiom::Phone, CGSizeMake(375, 667), kZADAdSizeBanner},
    };
    for (const auto& [idiom, screenSize, size] : cases) {
        SCOPED_TRACE(static_cast<int>(idiom));
        UIDevice::currentDevice()->setUserInterfaceIdiom(idiom);
        UIScreen::configureMainScreen(screenSize, 2);
        auto controller = makeController();
        unitReads = 0;
        unit = "pub-1/" + std::to_string(static_cast<int>(idiom));
        EXPECT_EQ(controller->bannerView(), nullptr) << "nothing loads before a screen asks";
        controller->achieveBannerView([](const auto&) {});
        environment.runUntilIdle();
        const auto banner = controller->bannerView();
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), size));
        EXPECT_EQ(banner->adUnitID(), unit);
        EXPECT_NE(banner->rootViewController(), nullptr);
        EXPECT_EQ(banner->delegate(), controller);
        // A second screen asking keeps the one banner.
        controller->achieveBannerView([](const auto&) {});
        controller->initAdvertise();
        EXPECT_EQ(controller->bannerView(), banner);
        EXPECT_EQ(unitReads, 1);
    }
}

TEST_F(AdvertiseControllerTest, EachArrivalGoesToTheScreenThatAskedLast) {
    UIScreen::configureMainScreen(CGSizeMake(375, 667), 2);
    auto controller = makeController();
    std::vector<std::string> heard;
    std::shared_ptr<UIView> lastContainer;
    const auto screen = [&](std::string name) {
        return [&, name](const std::shared_ptr<UIView>& container) {
            heard.push_back(name);
            lastContainer = container;
        };
    };
    controller->achieveBannerView(screen("menu"));
    controller->achieveBannerView(screen("picker"));
    environment.runUntilIdle();
    EXPECT_TRUE(heard.empty()) << "no banner has arrived yet";

    const auto banner = controller->bannerView();
    controller->adViewDidReceiveAd(*banner);
    ASSERT_EQ(heard, std::vector<std::string>{"picker"});
    // A container as wide as the screen and as high as the banner, the banner centred.
    EXPECT_EQ(lastContainer->frame(), CGRectMake(0, 0, 375, 50));
    EXPECT_EQ(banner->superview(), lastContainer);
    EXPECT_EQ(banner->frame(), CGRectMake(27.5, 0, 320, 50));

    // Once a banner is there, a screen that asks gets it at once; a refresh reaches it again.
    controller->achieveBannerView(screen("menu"));
    controller->adViewDidReceiveAd(*banner);
    EXPECT_EQ(heard, (std::vector<std::string>{"picker", "menu", "menu"}));
    EXPECT_EQ(banner->superview(), lastContainer);
}

} // namespace
