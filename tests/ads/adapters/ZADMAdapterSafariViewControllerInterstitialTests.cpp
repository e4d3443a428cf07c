// The web-page interstitial adapter, its connector recording, the browser's web views
// scripted: banners and native ads refused, the page's address checked when the ad is asked
// for (never first when it is shown), the browser presented from the application's screen,
// its first load taking the render-in-browser setting away, and "Done" telling will-dismiss
// then did-dismiss; after stopBeingDelegate the browser tells the adapter nothing.
#include "ads/adapters/ZADMAdapterSafariViewControllerInterstitial.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/safariservices/SFSafariViewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/adapters/RecordingConnector.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using WebPageConnector = RecordingConnector<ZADMAdNetworkConnector>;

PlistValue::Dictionary webPageEntry(std::optional<PlistValue> tabURL) {
    PlistValue::Dictionary data{{"pubid", "pub-web"}};
    if (tabURL) {
        data["tab_url"] = *tabURL;
    }
    return {{"id", "web-page"},
            {"adapters", PlistValue::Array{"ZADMAdapterSafariViewControllerInterstitial"}},
            {"data", PlistValue(std::move(data))}};
}

class WebPageInterstitialTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeWebViewEngine::install();
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        root = UIViewController::init();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // A connector whose adapter was asked for its interstitial.
    std::shared_ptr<WebPageConnector> asked(std::optional<PlistValue> tabURL) {
        auto connector = WebPageConnector::initWithEntry(webPageEntry(std::move(tabURL)));
        EXPECT_NE(connector, nullptr);
        if (connector) {
            connector->adapter()->getInterstitial();
        }
        return connector;
    }
    static ZADMAdapterSafariViewControllerInterstitial& adapterOf(WebPageConnector& connector) {
        return dynamic_cast<ZADMAdapterSafariViewControllerInterstitial&>(*connector.adapter());
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
};

TEST_F(WebPageInterstitialTest, BannersAndNativeAdsAreRefused) {
    auto connector = WebPageConnector::initWithEntry(webPageEntry(PlistValue("https://ads.test/")));
    ASSERT_NE(connector, nullptr);
    connector->adapter()->getBannerWithSize(kZADAdSizeBanner);
    connector->adapter()->getNativeAdWithAdTypesOptions({"1"}, {});
    EXPECT_THAT(connector->heard, ElementsAre("didFailAd 0 Banner load request is not supported.",
                                              "didFailAd 0 Native load request is not supported."));
    EXPECT_EQ(connector->lastDomain(), "com.zivido.ads");
    // The native connector asks only adapters whose class says they answer.
    const auto* classMethods = ZADMAdNetworkAdapter::adapterClassMethods(
        *NSClassFromString("ZADMAdapterSafariViewControllerInterstitial"));
    ASSERT_NE(classMethods, nullptr);
    EXPECT_TRUE(classMethods->instancesRespondToSelector("getNativeAdWithAdTypes:options:"));
}

TEST_F(WebPageInterstitialTest, TheAddressIsCheckedWhenTheAdIsAskedFor) {
    struct Case {
        const char* name;
        std::optional<PlistValue> tabURL;
        const char* heard;
    };
    const Case cases[] = {
        {"absent", std::nullopt, "didFailAd 3 tab_url is absent or empty"},
        {"empty", PlistValue(""), "didFailAd 3 tab_url is absent or empty"},
        {"not text", PlistValue(5), "didFailAd 3 tab_url is absent or empty"},
        {"no scheme", PlistValue("ads.test/landing"),
         "didFailAd 3 tab_url is not an http or https URL"},
        {"unparsable", PlistValue("http://exa mple.test/%zz"),
         "didFailAd 3 tab_url is not an http or https URL"},
        {"script", PlistValue("javascript:alert(1)"),
         "didFailAd 3 tab_url is not an http or https URL"},
        {"another scheme", PlistValue("ftp://ads.test/page"),
         "didFailAd 3 tab_url is not an http or https URL"},
        {"no host", PlistValue("http://"), "didFailAd 3 tab_url is not an http or https URL"},
        {"a web page", PlistValue("HTTPS://ads.test/landing"), "didReceiveInterstitial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto connector = asked(c.tabURL);
        ASSERT_NE(connector, nullptr);
        EXPECT_THAT(connector->heard, ElementsAre(c.heard));
        // Nothing is fetched before the page is shown.
        EXPECT_EQ(adapterOf(*connector).safariViewController(), nullptr);
    }
}

TEST_F(WebPageInterstitialTest, ThePageIsShownFullScreenAndDoneDismissesIt) {
    NSUserDefaults::standardUserDefaults()->setBoolForKey(
        true, ZADMAdapterSafariViewControllerInterstitial::kRenderInBrowserKey);
    auto connector = asked(PlistValue("https://ads.test/landing"));
    auto& adapter = adapterOf(*connector);
    connector->heard.clear();

    adapter.presentInterstitialFromRootViewController(root);
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    const auto browser =
        std::dynamic_pointer_cast<SFSafariViewController>(root->presentedViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->URL()->absoluteString(), "https://ads.test/landing");
    EXPECT_EQ(browser->view()->frame(), UIScreen::mainScreen()->bounds());
    EXPECT_THAT(connector->heard, ElementsAre("willPresentInterstitial"));

    // The first load's end takes the setting away, loaded or not.
    auto* page = FakeWebViewEngine::latest();
    ASSERT_NE(page, nullptr);
    page->failLoad(NSError::errorWithDomainCodeUserInfo("NSURLErrorDomain", -1004, {}));
    environment.runUntilIdle();
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()
                    ->objectForKey(ZADMAdapterSafariViewControllerInterstitial::kRenderInBrowserKey)
                    .isNull());

    browser->done();
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_THAT(connector->heard, ElementsAre("willPresentInterstitial", "willDismissInterstitial",
                                              "didDismissInterstitial"));
}

TEST_F(WebPageInterstitialTest, AfterStopBeingDelegateTheBrowserTellsNothing) {
    auto connector = asked(PlistValue("https://ads.test/landing"));
    auto& adapter = adapterOf(*connector);
    adapter.presentInterstitialFromRootViewController(root);
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    connector->heard.clear();
    adapter.stopBeingDelegate();
    ASSERT_NE(adapter.safariViewController(), nullptr);
    EXPECT_EQ(adapter.safariViewController()->delegate(), nullptr);
    adapter.safariViewController()->done();
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_THAT(connector->heard, IsEmpty());
}

// As the application does: it lets go of its interstitial (and so of the connector and the
// adapter) once told the ad will present; the browser's dismissal is still told, and then
// both go.
TEST_F(WebPageInterstitialTest, TheAdapterAndItsConnectorOutliveTheirOwnersWhileTheBrowserIsUp) {
    auto connector = asked(PlistValue("https://ads.test/landing"));
    std::weak_ptr<WebPageConnector> weakConnector = connector;
    std::weak_ptr<ZADMAdNetworkAdapter> weakAdapter = connector->adapter();
    connector->onWillPresentInterstitial = [&connector] { connector.reset(); };
    weakAdapter.lock()->presentInterstitialFromRootViewController(root);
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    ASSERT_EQ(connector, nullptr);
    ASSERT_FALSE(weakAdapter.expired());
    const auto kept = weakConnector.lock();
    ASSERT_NE(kept, nullptr);
    kept->onWillPresentInterstitial = nullptr;

    const auto browser =
        std::dynamic_pointer_cast<SFSafariViewController>(root->presentedViewController());
    ASSERT_NE(browser, nullptr);
    browser->done();
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_THAT(kept->heard, ElementsAre("didReceiveInterstitial", "willPresentInterstitial",
                                         "willDismissInterstitial", "didDismissInterstitial"));
    // Nothing keeps them once the browser has gone (the test's own hold aside).
    EXPECT_EQ(weakConnector.use_count(), 1);
}

// The application's letting go cancels the waterfall, whose manager asks the adapter to
// stop while the connector is still telling the ad will present: the connector must outlive
// its own call, and both go afterwards.
TEST_F(WebPageInterstitialTest, AStopAskedWhileTellingThePresentationEndsNothingInsideTheCall) {
    auto connector = asked(PlistValue("https://ads.test/landing"));
    std::weak_ptr<WebPageConnector> weakConnector = connector;
    std::weak_ptr<ZADMAdNetworkAdapter> weakAdapter = connector->adapter();
    connector->onWillPresentInterstitial = [&connector] {
        connector->askAdapterToStopBeingDelegate();
        connector.reset();
    };
    weakAdapter.lock()->presentInterstitialFromRootViewController(root);
    EXPECT_FALSE(weakConnector.expired()) << "let go inside its own call";
    environment.runUntilIdle();
    EXPECT_TRUE(weakConnector.expired());
    EXPECT_TRUE(weakAdapter.expired());
    // The browser stays up on its own; "Done" still takes it away.
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    const auto browser =
        std::dynamic_pointer_cast<SFSafariViewController>(root->presentedViewController());
    ASSERT_NE(browser, nullptr);
    browser->done();
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
