// The in-app browser over a slot showing an ad (which takes the loading core, hence here):
// the landing page's navigations counted by scheme, its load times, and leaving the
// application for it, all in the ad's statistics.
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/browser/ZADBrowserViewController.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/foundation/NSURL.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenTest.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/ads/render/ScriptedCorePage.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gtest/gtest.h>

namespace {

// An http landing page. The last test expects this exact text among the URLs the application
// opened.
constexpr const char* kStatisticsLanding = "http://landing.test/app";

class BrowserStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The core page has to be open before the slot loads. ASSERT_NE only ends SetUp, and gtest
        // then skips the test body.
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        slot = RenderedSlot::make();
        // The slot's ad web view is the newest engine right after make(), so it is captured here,
        // before the browser makes one of its own.
        auto adPage = FakeWebViewEngine::latest();
        window->setRootViewController(root);
        window->makeKeyAndVisible();

        auto ad = ZADBannerAd::init();
        ad->setAdHTML("<p>ad</p>");
        ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/ad"));
        // Each step of the slot's load is drained before the next one: the request, then the ad's
        // headers, then the finish of the ad page. After that the slot holds the ad whose
        // statistics are read.
        slot->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        slot->loadAdHeaders(ad, {});
        environment.runUntilIdle();
        adPage->finishLoad();
        environment.runUntilIdle();
        ASSERT_EQ(slot->ad(), ad);
        statistics = ad->statistics();

        // The browser reports through the slot's ad-view events, which is how its counts end up in
        // this ad's statistics.
        browser->setSlot(slot->adViewEvents());
        browser->loadReferringURL(NSURL::URLWithString(kStatisticsLanding), nullptr);
        browser->presentFromViewControllerCompletion(root, nullptr);
        // Advancing past the transition lets the first appearance run. That appearance creates the
        // landing page's web view, which must be a different engine from the ad page's.
        environment.fastForwardBy(UIViewController::kTransitionDuration);
        landingPage = FakeWebViewEngine::latest();
        ASSERT_NE(landingPage, adPage);
    }

    void TearDown() override {
        // The browser is taken down first, and only then is the core page ended.
        takeDownScreenLeftUp(browser, environment);
        ScriptedCorePage::end(*corePage, environment);
    }

    PlistValue statistic(const std::string& key) const {
        // An absent key comes back as a null PlistValue, which several tests check with isNull.
        return statistics->objectForKeyedSubscript(key);
    }

    TaskEnvironment environment;
    FakeWebViewEngine* corePage = nullptr;
    std::shared_ptr<ZADSlot> slot;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<ZADBrowserViewController> browser = ZADBrowserViewController::init();
    FakeWebViewEngine* landingPage = nullptr;
    std::shared_ptr<ZADStatisticDictionary> statistics;
};

// Each row gives the running totals after its navigation. For example, the third row's upper-case
// HTTPS raises the https count from 1 to 2, so the scheme is compared without regard to case.
TEST_F(BrowserStatisticsTest, ClickedAndSubmittedNavigationsCountByScheme) {
    using Type = UIWebViewNavigationType;
    const struct {
        const char* url;
        Type type;
        int64_t http;
        int64_t https;
    } steps[] = {
        {"http://landing.test/a", Type::LinkClicked, 1, 0},
        {"https://landing.test/b", Type::LinkClicked, 1, 1},
        {"HTTPS://landing.test/form", Type::FormSubmitted, 1, 2},
        {"http://landing.test/form", Type::FormSubmitted, 2, 2},
        // Not the user's own step forward: nothing counts.
        {"http://landing.test/a", Type::BackForward, 2, 2},
        {"https://landing.test/b", Type::Reload, 2, 2},
        {"https://landing.test/form", Type::FormResubmitted, 2, 2},
        {"http://landing.test/script", Type::Other, 2, 2},
        // Other schemes leave the page and count nothing.
        {"mailto:someone@landing.test", Type::LinkClicked, 2, 2},
    };
    // The user taps the landing page's links (a composer comes only from a tap).
    browser->adView()->setTouched(true);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.url);
        // Navigations happen one after another on the same page, so the counts build up across the
        // rows.
        landingPage->navigate(step.url, step.type);
        EXPECT_EQ(statistic("plpnc").integerValue(), step.http);
        EXPECT_EQ(statistic("plpsnc").integerValue(), step.https);
    }
    // The mail link's composer came up over the browser: the user cancels it.
    auto mail = std::dynamic_pointer_cast<MFMailComposeViewController>(
        UIViewController::topMostPresentedBy(root));
    ASSERT_TRUE(mail);
    mail->mailComposeDelegate()->mailComposeControllerDidFinishWithResultError(
        *mail, MFMailComposeResult::Cancelled, nullptr);
    // The second of time lets the cancelled composer's dismissal finish before TearDown runs.
    environment.fastForwardBy(1);
}

TEST_F(BrowserStatisticsTest, TheLandingPageIsTimedFromItsFirstStartToItsLastFinish) {
    // This reads the same monotonic millisecond clock that the statistics compare against, so it
    // moves with fastForwardBy.
    auto now = [] { return static_cast<int64_t>(ZADMonotonicTimeInMilliseconds()); };
    const PlistValue start = statistic("tlanding_page_load_start");
    ASSERT_FALSE(start.isNull()) << "the kept page started loading on the first appearance";
    EXPECT_LE(start.integerValue(), now());
    EXPECT_TRUE(statistic("tlanding_page_load_end").isNull());
    environment.fastForwardBy(2);
    landingPage->finishLoad();
    // The end time is stamped at finishLoad, two seconds after the start.
    EXPECT_EQ(statistic("tlanding_page_load_end").integerValue(), now());

    environment.fastForwardBy(3);
    landingPage->navigate("http://landing.test/next", UIWebViewNavigationType::LinkClicked);
    environment.fastForwardBy(1);
    landingPage->finishLoad();
    // A second page keeps the first start time and moves only the end, here to 6 seconds after
    // SetUp (2 + 3 + 1).
    EXPECT_EQ(statistic("tlanding_page_load_start"), start);
    EXPECT_EQ(statistic("tlanding_page_load_end").integerValue(), now());
}

TEST_F(BrowserStatisticsTest, OpeningThePageOutsideIsAClickThatLeavesTheApplication) {
    landingPage->finishLoad();
    EXPECT_TRUE(statistic("pcbo").isNull());
    // The Safari button is enabled only when no load is running, which is why the page is finished
    // first.
    ASSERT_TRUE(browser->safariButton()->isEnabled());
    browser->safariButton()->performAction();
    environment.runUntilIdle();
    // One tap sets pcbo to true, raises pcc to 1, and opens the landing URL outside the
    // application.
    EXPECT_EQ(statistic("pcbo"), PlistValue(true));
    EXPECT_EQ(statistic("pcc").integerValue(), 1);
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(),
              std::vector<std::string>{kStatisticsLanding});
}

} // namespace
