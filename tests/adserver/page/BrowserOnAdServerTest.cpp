// The in-app browser on the real engine, on our server's landing pages: a link followed,
// back and forward through the page's history with the toolbar's arrows enabled as it
// allows, the form sent, and the referring page's host sent as the first page's Referer.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/browser/ZADBrowserViewController.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIWindow.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserOnAdServer, FollowsALinkGoesBackAndForwardAndSendsTheForm) {
    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    ASSERT_EQ(server.error(), "");
    // A key window with a root controller gives the browser something to present from.
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    const std::string first = server.baseURL() + "/landing/tidepool-sketch";
    const std::string second = server.baseURL() + "/landing/quillfern-journal";
    auto browser = ZADBrowserViewController::init();
    // The second URL is the referring ad page. Only its host, "ads.test", is expected as the
    // Referer of the first landing (see the check at the end).
    browser->loadReferringURL(NSURL::URLWithString(first),
                              NSURL::URLWithString("https://ads.test/ad?unit=1"));
    browser->presentFromViewControllerCompletion(root, nullptr);
    // Moving the clock by the transition duration finishes the presentation, so the ad view
    // exists.
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    auto adView = browser->adView();
    ASSERT_TRUE(adView);
    // Until the page at `url` has loaded, with the toolbar showing the reload button again.
    auto shows = [&](const std::string& url) {
        return turnMainContextUntil([&] {
            auto request = adView->request();
            return request && request->URL()->absoluteString().starts_with(url) &&
                   !adView->isLoading() && browser->safariButton()->isEnabled();
        });
    };
    ASSERT_TRUE(shows(first));
    EXPECT_FALSE(browser->backButton()->isEnabled());
    EXPECT_FALSE(browser->forwardButton()->isEnabled());

    // Clicks the page's "next" element, which leads to the second landing page and enables the
    // back arrow.
    adView->stringByEvaluatingJavaScriptFromString("document.getElementById('next').click()");
    ASSERT_TRUE(shows(second));
    EXPECT_TRUE(browser->backButton()->isEnabled());
    EXPECT_FALSE(browser->forwardButton()->isEnabled());

    // Going back enables forward and disables back, because the first page has no earlier history.
    browser->backButton()->performAction();
    ASSERT_TRUE(shows(first));
    EXPECT_FALSE(browser->backButton()->isEnabled());
    EXPECT_TRUE(browser->forwardButton()->isEnabled());

    browser->forwardButton()->performAction();
    ASSERT_TRUE(shows(second));
    EXPECT_TRUE(browser->backButton()->isEnabled());
    EXPECT_FALSE(browser->forwardButton()->isEnabled());

    // Fills the email field and submits the signup form. The server answers on the second page
    // with "subscribed=1".
    adView->stringByEvaluatingJavaScriptFromString(
        "document.querySelector('input[type=email]').value = 'me@example.test';"
        "document.querySelector('#signup button').click()");
    ASSERT_TRUE(shows(second + "?subscribed=1"));
    EXPECT_EQ(adView->stringByEvaluatingJavaScriptFromString(
                  "document.querySelector('.notice').textContent"),
              "You are on the list. Thank you!");

    std::vector<std::string> landings;
    std::string firstReferer;
    // Hits are read in the order the server logged them, so the first landing hit's headers give
    // the first page's Referer.
    for (const auto& hit : server.hits()) {
        const std::string path = hit.value("path", "");
        if (path.starts_with("/landing/")) {
            landings.push_back(path);
            if (landings.size() == 1) {
                firstReferer = hit.value("headers", nlohmann::json::object()).value("Referer", "");
            }
        }
    }
    ASSERT_FALSE(landings.empty());
    EXPECT_EQ(landings.front(), "/landing/tidepool-sketch");
    // The last landing hit is the second page, since the form's submission goes to that same path.
    EXPECT_EQ(landings.back(), "/landing/quillfern-journal");
    EXPECT_EQ(firstReferer, "ads.test");
}

} // namespace
