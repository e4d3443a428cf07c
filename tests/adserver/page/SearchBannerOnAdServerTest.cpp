// The dynamic-height search banner end to end against our own ad server on the real engine:
// the search-ads page reads the request's fragment, gets its ads from the server and the
// banner grows to the height the page reports; the server's empty unit and its failing
// script reach the delegate as codes 1 and 2; a tap on an ad's title opens its landing page
// outside the application.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/public/ZADDynamicHeightSearchRequest.h"
#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADDynamicHeightSearchBannerView.h"
#include "ads/formats/public/ZADSearchBannerView.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/render/OneFinger.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class SearchHeard : public ZADBannerViewDelegate, public ZADAdSizeDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { lines.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>& error) override {
        lines.push_back("failed " + std::to_string(error->code()));
    }
    void adViewWillLeaveApplication(ZADBannerView&) override { lines.push_back("will leave"); }
    void adViewWillChangeAdSizeTo(ZADBannerView& banner, ZADAdSize size) override {
        height = size.size.height;
        // As an application does: the banner takes the height its ads need.
        banner.setFrame(CGRectMake(0, 0, banner.frame().size.width, std::max(1.0, height)));
    }
    std::vector<std::string> lines;
    double height = 0;
};

class SearchBannerOnAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.error(), "");
        ZADAdServer::setBaseURL(server.baseURL());
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(UIViewController::init());
        window->makeKeyAndVisible();
    }
    void TearDown() override { ZADAdServer::resetForTesting(); }

    std::shared_ptr<ZADSearchBannerView> load(const std::string& unit) {
        auto banner = ZADSearchBannerView::initWithAdSize(kZADAdSizeFluid);
        banner->setFrame(CGRectMake(0, 0, 320, 1));
        banner->setAdUnitID(unit);
        banner->setDelegate(heard);
        banner->setAdSizeDelegate(heard);
        window->rootViewController()->view()->addSubview(banner);
        auto request = ZADDynamicHeightSearchRequest::request();
        request->setQuery("photo frames");
        request->setNumberOfAds(2);
        request->setTitleLinkColor("#ff0000");
        banner->loadRequest(request);
        EXPECT_TRUE(turnMainContextUntil([&] { return !heard->lines.empty(); }));
        return banner;
    }

    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<SearchHeard> heard = std::make_shared<SearchHeard>();
};

TEST_F(SearchBannerOnAdServer, TheBannerGrowsToTheAdsOfItsPageAndATapOpensTheLandingPage) {
    const auto banner = load("search-demo");
    ASSERT_THAT(heard->lines, ElementsAre("received"));
    // Two ads of a title, a domain and a description each, and a heading.
    EXPECT_GT(heard->height, 80);
    EXPECT_LT(heard->height, 400);
    EXPECT_EQ(banner->frame().size.height, heard->height);
    const auto& webView = banner->dynamicHeightAdView()->adWebView();
    EXPECT_EQ(webView->frame().size, CGSizeMake(320, heard->height));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(
                  "getComputedStyle(document.querySelector('.title')).color"),
              "rgb(255, 0, 0)")
        << "the request's colour";
    EXPECT_THAT(webView->stringByEvaluatingJavaScriptFromString(
                    "document.querySelector('.heading').textContent"),
                HasSubstr("photo frames"));

    // The first title's link, clicked by a script after a tap on the ads: the link opens for
    // the tap, not for the click alone.
    OneFinger finger(environment, window);
    finger.down(CGPointMake(160, 20));
    finger.up();
    webView->stringByEvaluatingJavaScriptFromString("document.querySelector('.title').click()");
    EXPECT_TRUE(turnMainContextUntil([&] { return heard->lines.size() == 2; }));
    EXPECT_THAT(heard->lines, ElementsAre("received", "will leave"));
    EXPECT_THAT(UIApplication::sharedApplication()->openedURLs(),
                ElementsAre(server.baseURL() + "/landing/tidepool-sketch"));
}

TEST_F(SearchBannerOnAdServer, AnEmptyUnitAndAFailingScriptEndTheLoadWithTheirCodes) {
    load("search-empty");
    EXPECT_THAT(heard->lines, ElementsAre("failed 1"));
    heard->lines.clear();
    load("search-script-failure");
    EXPECT_THAT(heard->lines, ElementsAre("failed 2"));
}
} // namespace
