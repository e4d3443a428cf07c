// What "wait-for-painted-banner" takes for a painted banner: a web view whose page has been
// painted, inside a banner view that is shown and lies on the key window.
#include "harness/ads/ScenarioPaintedBanner.h"

#include "ads/core/public/ZADAdSize.h"
#include "ads/formats/public/ZADBannerView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gtest/gtest.h>

namespace {

class MenuScreen : public UIViewController {
    NS_OBJECT(MenuScreen)
};
class LandingScreen : public UIViewController {
    NS_OBJECT(LandingScreen)
};

class ScenarioPaintedBannerTest : public ::testing::Test {
protected:
    void SetUp() override { FakeWebViewEngine::install(); }

    // A web view of the banner's size whose page has loaded, not yet on any window.
    static std::shared_ptr<UIWebView> loadedPage() {
        auto page = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 50));
        page->loadHTMLStringBaseURL("<body>", nullptr);
        FakeWebViewEngine::latest()->finishLoad();
        return page;
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
};

TEST_F(ScenarioPaintedBannerTest, OnlyAShownBannerOnTheWindowWithAPaintedPageCounts) {
    enum class Place { InBanner, DeepInBanner, BesideBanner };
    struct Case {
        const char* name;
        Place place;
        bool bannerHidden;
        double bannerAlpha;
        bool pageHidden;
        double bannerTop;
        bool painted;
    };
    const Case cases[] = {
        {"in a banner on the window", Place::InBanner, false, 1, false, 617, true},
        {"deep in a banner's own views", Place::DeepInBanner, false, 1, false, 617, true},
        // Some other web view on the screen is no banner.
        {"beside the banner", Place::BesideBanner, false, 1, false, 617, false},
        {"in a hidden banner", Place::InBanner, true, 1, false, 617, false},
        {"in a transparent banner", Place::InBanner, false, 0, false, 617, false},
        {"in a hidden view of the banner", Place::InBanner, false, 1, true, 617, false},
        // A scenario's own loads keep their banners below the screen's foot.
        {"in a banner off the window", Place::InBanner, false, 1, false, 700, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
        window->makeKeyAndVisible();
        auto banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
        banner->setFrame(CGRectMake(27.5, test.bannerTop, 320, 50));
        banner->setHidden(test.bannerHidden);
        banner->setAlpha(test.bannerAlpha);
        auto page = loadedPage();
        page->setHidden(test.pageHidden);
        window->addSubview(banner);
        switch (test.place) {
        case Place::InBanner:
            banner->addSubview(page);
            break;
        case Place::DeepInBanner: {
            auto holder = UIView::initWithFrame(banner->bounds());
            holder->addSubview(page);
            banner->addSubview(holder);
            break;
        }
        case Place::BesideBanner:
            window->addSubview(page);
            break;
        }
        environment.runUntilIdle();
        EXPECT_EQ(ScenarioPaintedBanner::isOnScreen(), test.painted);
    }
}

// The impression may come before the page's first picture: until it arrives, the banner is
// not painted.
TEST_F(ScenarioPaintedBannerTest, ABannerCountsOnceItsPagesPictureHasArrived) {
    window->makeKeyAndVisible();
    auto banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
    banner->setFrame(CGRectMake(27.5, 617, 320, 50));
    banner->addSubview(loadedPage());
    window->addSubview(banner);
    EXPECT_FALSE(ScenarioPaintedBanner::isOnScreen()) << "the picture is on its way";
    EXPECT_FALSE(ScenarioPaintedBanner::isOnScreenOrAbsent());
    environment.runUntilIdle();
    EXPECT_TRUE(ScenarioPaintedBanner::isOnScreen());
    EXPECT_TRUE(ScenarioPaintedBanner::isOnScreenOrAbsent());
}

// A screen whose banner's load failed has none to wait for; one kept off the screen (a
// scenario's own load) is none on it either.
TEST_F(ScenarioPaintedBannerTest, WithoutABannerOnTheScreenThereIsNothingToWaitFor) {
    window->makeKeyAndVisible();
    EXPECT_TRUE(ScenarioPaintedBanner::isOnScreenOrAbsent());
    auto offScreen = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
    offScreen->setFrame(CGRectMake(27.5, 700, 320, 50));
    offScreen->addSubview(loadedPage());
    window->addSubview(offScreen);
    EXPECT_TRUE(ScenarioPaintedBanner::isOnScreenOrAbsent());
    EXPECT_FALSE(ScenarioPaintedBanner::isOnScreen());
}

// A page on the screen on top (an expanded ad, a landing page) counts once it is painted at
// its size with something on it; one under the screen on top (the menu's banner under a
// presented screen) does not.
TEST_F(ScenarioPaintedBannerTest, APageCountsOnTheScreenOnTopOnly) {
    window->makeKeyAndVisible();
    auto menu = std::make_shared<MenuScreen>();
    window->setRootViewController(menu);
    menu->view()->addSubview(loadedPage());
    environment.runUntilIdle();
    EXPECT_TRUE(ScenarioPaintedBanner::isPageOnTopScreen()) << "the menu is on top";
    auto landing = std::make_shared<LandingScreen>();
    menu->presentViewControllerAnimatedCompletion(landing, false, nullptr);
    environment.runUntilIdle();
    EXPECT_FALSE(ScenarioPaintedBanner::isPageOnTopScreen()) << "the menu's page is under it";
    // Its web view's first picture may be of the blank page it starts with, clear all over.
    for (const CGColor& colour : {CGColorMake(0, 0, 0, 0), CGColorMake(1, 1, 1, 1)}) {
        for (const auto& subview : landing->view()->subviews()) {
            subview->removeFromSuperview();
        }
        auto page = UIWebView::initWithFrame(landing->view()->bounds());
        page->loadHTMLStringBaseURL("<body>", nullptr);
        FakeWebViewEngine::latest()->pageColor = colour;
        FakeWebViewEngine::latest()->finishLoad();
        landing->view()->addSubview(page);
        environment.runUntilIdle();
        EXPECT_EQ(ScenarioPaintedBanner::isPageOnTopScreen(), colour.a > 0);
    }
}

} // namespace
