// The in-app browser on the scripted web-view engine: what its first appearance builds,
// the toolbar through a page's load, back and forward only where the page's history
// allows, Done, and the pages it refuses to load (anything but the web, local files
// above all).
#include "ads/render/ZADIntrinsicImages.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/browser/ZADBrowserAdView.h"
#include "ads/render/browser/ZADBrowserAdViewDelegate.h"
#include "ads/render/browser/ZADBrowserViewController.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenTest.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The https landing page. Each test passes it to loadReferringURL before or after presenting the
// browser.
constexpr const char* kBrowserLanding = "https://landing.test/app";

class BrowserViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is installed before the browser exists, so the web view it creates on
        // appearance is scripted.
        FakeWebViewEngine::install();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override { takeDownScreenLeftUp(browser, environment); }

    // Puts the browser up from the root screen; its page is the latest scripted engine.
    void present() {
        // ASSERTs inside this helper end only the helper, and the test that called it carries on.
        // The fast-forward lets the first appearance build the views and start the load.
        browser->presentFromViewControllerCompletion(root, nullptr);
        environment.fastForwardBy(UIViewController::kTransitionDuration);
        ASSERT_EQ(root->presentedViewController(), browser);
        ASSERT_TRUE(browser->adView());
        page = FakeWebViewEngine::latest();
        ASSERT_NE(page, nullptr);
    }

    std::vector<std::shared_ptr<UIBarButtonItem>> expectedItems(bool loading) const {
        // The toolbar alternates five buttons with one shared flexible-space item. The middle slot
        // shows the spinner while a load runs and the reload button otherwise.
        auto space = browser->flexibleSpaceButton();
        return {browser->backButton(),
                space,
                browser->forwardButton(),
                space,
                loading ? browser->spinnerContainingButton() : browser->reloadButton(),
                space,
                browser->safariButton(),
                space,
                browser->doneButton()};
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<ZADBrowserViewController> browser = ZADBrowserViewController::init();
    FakeWebViewEngine* page = nullptr;
};

TEST_F(BrowserViewControllerTest, TheFirstAppearanceBuildsTheViewsAndLoadsTheKeptPage) {
    // Before the browser appears, the URL is only kept and no ad view exists yet.
    browser->loadReferringURL(NSURL::URLWithString(kBrowserLanding),
                              NSURL::URLWithString("https://ads.test/ad?x=1"));
    EXPECT_EQ(browser->URLToLoad()->absoluteString(), kBrowserLanding);
    EXPECT_FALSE(browser->adView());
    present();

    // The first appearance uses up both kept URLs and requests the landing page once.
    EXPECT_FALSE(browser->URLToLoad());
    EXPECT_FALSE(browser->referringURLToLoad());
    EXPECT_THAT(page->calls, ElementsAre(std::string("request ") + kBrowserLanding));
    // Only the referring page's host.
    EXPECT_EQ(page->requestHeaders, (NSHTTPHeaderFields{{"Referer", "ads.test"}}));

    auto adView = std::dynamic_pointer_cast<ZADBrowserAdView>(browser->adView());
    ASSERT_TRUE(adView);
    EXPECT_EQ(adView->browserViewController(), browser);
    EXPECT_EQ(adView->delegate(), browser->adViewDelegate());
    EXPECT_FALSE(adView->showDebug());
    EXPECT_EQ(adView->dataDetectorTypes(), UIDataDetectorTypeAll);
    // The page ends where the toolbar begins, whose bottom edge lies a point below the
    // screen's.
    EXPECT_EQ(adView->frame(), CGRectMake(0, 0, 320, 437));
    EXPECT_EQ(browser->toolbar()->frame(), CGRectMake(0, 437, 320, 44));
    EXPECT_EQ(browser->toolbar()->superview(), browser->view());

    // A second appearance builds nothing new.
    auto first = browser->adView();
    // Driving the appearance transition by hand stands in for a second appearance.
    browser->beginAppearanceTransition(true, false);
    browser->endAppearanceTransition();
    EXPECT_EQ(browser->adView(), first);
}

TEST_F(BrowserViewControllerTest, ARefererIsTheReferringPagesHostOrNone) {
    const struct {
        const char* name;
        std::shared_ptr<NSURL> referrer;
        NSHTTPHeaderFields headers;
    } cases[] = {
        {"a web page",
         NSURL::URLWithString("http://Ads.Test:8080/a/b?c=d#e"),
         {{"Referer", "Ads.Test"}}},
        {"none", nullptr, {}},
        {"a URL without a host", NSURL::URLWithString("about:blank"), {}},
    };
    present();
    // Once the browser has appeared, each load is requested at once and replaces the recorded
    // request headers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browser->loadReferringURL(NSURL::URLWithString(kBrowserLanding), c.referrer);
        EXPECT_EQ(page->requestHeaders, c.headers);
    }
    // No URL loads nothing.
    const auto calls = page->calls.size();
    browser->loadReferringURL(nullptr, NSURL::URLWithString("https://ads.test/"));
    EXPECT_EQ(page->calls.size(), calls);
}

TEST_F(BrowserViewControllerTest, TheToolbarIsLowerOnlyOnAPhoneInLandscape) {
    const struct {
        const char* name;
        UIUserInterfaceIdiom idiom;
        UIInterfaceOrientation orientation;
        double height;
    } cases[] = {
        {"phone, portrait", UIUserInterfaceIdiom::Phone, UIInterfaceOrientation::Portrait, 44},
        {"phone, landscape", UIUserInterfaceIdiom::Phone, UIInterfaceOrientation::LandscapeLeft,
         30},
        {"pad, landscape", UIUserInterfaceIdiom::Pad, UIInterfaceOrientation::LandscapeRight, 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The idiom and orientation set here carry into later cases, so each case builds and
        // presents a fresh controller.
        UIDevice::currentDevice()->setUserInterfaceIdiom(c.idiom);
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(c.orientation);
        auto shown = ZADBrowserViewController::init();
        // The presentation is not animated, and frames are read at once without fast-forwarding.
        root->presentViewControllerAnimatedCompletion(shown, false, nullptr);
        const CGSize size = shown->view()->bounds().size;
        EXPECT_EQ(shown->toolbar()->frame(),
                  CGRectMake(0, size.height - c.height + 1, size.width, c.height));
        EXPECT_EQ(shown->adView()->frame(),
                  CGRectMake(0, 0, size.width, size.height - c.height + 1));
        root->dismissViewControllerAnimatedCompletion(false, nullptr);
    }
}

TEST_F(BrowserViewControllerTest, TheToolbarFollowsEachLoad) {
    browser->loadReferringURL(NSURL::URLWithString(kBrowserLanding), nullptr);
    present();
    // The spinner, the toolbar items and the Safari button's enabled state are all checked
    // together at each step.
    auto loading = [&](const char* step, bool isLoading) {
        SCOPED_TRACE(step);
        EXPECT_EQ(browser->toolbar()->items(), expectedItems(isLoading));
        EXPECT_EQ(browser->spinner()->isAnimating(), isLoading);
        // Leaving for a page that is not there yet is not offered.
        EXPECT_EQ(browser->safariButton()->isEnabled(), !isLoading);
    };
    loading("the kept page loads", true);
    EXPECT_FALSE(browser->backButton()->isEnabled());
    EXPECT_FALSE(browser->forwardButton()->isEnabled());
    page->finishLoad();
    loading("it has loaded", false);

    // The history flag is set before the link is followed, so the toolbar refresh at the start of
    // that load sees it.
    page->backPossible = true;
    ASSERT_TRUE(page->navigate("https://landing.test/next", UIWebViewNavigationType::LinkClicked));
    loading("a link loads", true);
    EXPECT_TRUE(browser->backButton()->isEnabled());
    EXPECT_FALSE(browser->forwardButton()->isEnabled());
    // A failed load puts the toolbar back in its not-loading state, just as a finished one does.
    page->failLoad(NSURLErrorWithCode(NSURLErrorCannotConnectToHost, "https://landing.test/next"));
    loading("it failed", false);
}

// Each finished page is an event line a scenario can wait for, numbered with its path; a
// page that keeps navigating cannot fill the log.
TEST_F(BrowserViewControllerTest, EachFinishedPageIsCountedInTheEventLogUpToItsBound) {
    // Clearing the log keeps earlier tests' lines out of the count.
    EventLog::clear();
    browser->loadReferringURL(NSURL::URLWithString(kBrowserLanding), nullptr);
    present();
    page->finishLoad();
    ASSERT_TRUE(page->navigate("https://landing.test/next", UIWebViewNavigationType::LinkClicked));
    page->finishLoad();
    auto pageLines = [] {
        std::vector<std::string> lines;
        for (const auto& line : EventLog::entries()) {
            if (line.find("browser page") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    EXPECT_THAT(pageLines(),
                ElementsAre("ad: browser page 1 loaded /app", "ad: browser page 2 loaded /next"));
    // Twice the bound in further loads leaves the total at the bound, including the first two
    // lines.
    for (int i = 0; i < 2 * ZADBrowserViewController::kLoggedPageLoads; ++i) {
        ASSERT_TRUE(page->navigate("https://landing.test/loop", UIWebViewNavigationType::Other));
        page->finishLoad();
    }
    EXPECT_EQ(pageLines().size(), size_t(ZADBrowserViewController::kLoggedPageLoads));
}

TEST_F(BrowserViewControllerTest, BackAndForwardGoOnlyWhereTheHistoryAllows) {
    browser->loadReferringURL(NSURL::URLWithString(kBrowserLanding), nullptr);
    present();
    page->finishLoad();
    // Clearing the calls leaves only what the controls below send.
    page->calls.clear();
    browser->backButton()->performAction(); // disabled: nothing
    // The back and forward methods also check the page's history, not just the disabled buttons.
    browser->back();
    browser->forward();
    EXPECT_TRUE(page->calls.empty());

    page->backPossible = true;
    page->forwardPossible = true;
    // The buttons take up the new history flags only when the toolbar is refreshed. Until then
    // they stay disabled, and tapping them does nothing.
    browser->refreshToolbar();
    browser->backButton()->performAction();
    browser->forwardButton()->performAction();
    browser->reloadButton()->performAction();
    browser->stop();
    EXPECT_THAT(page->calls, ElementsAre("back", "forward", "reload", "stop"));
}

TEST_F(BrowserViewControllerTest, ThePageHearsOfATurnOfTheInterface) {
    present();
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeRight);
    EXPECT_EQ(browser->adView()->orientation(),
              static_cast<int64_t>(UIInterfaceOrientation::LandscapeRight));
}

TEST_F(BrowserViewControllerTest, DoneTakesTheBrowserDown) {
    present();
    browser->doneButton()->performAction();
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(BrowserViewControllerTest, OnlyWebPagesLoadAndLocalFilesNever) {
    present();
    // The refused URLs include a file URL with an upper-case scheme, ftp, javascript and
    // about:blank. Each one logs exactly one line containing "refused".
    for (const char* url : {"file:///etc/passwd", "FILE:///etc/hosts", "ftp://files.test/a",
                            "javascript:alert(1)", "about:blank"}) {
        SCOPED_TRACE(url);
        CapturedLog log;
        page->calls.clear();
        browser->loadReferringURL(NSURL::URLWithString(url), nullptr);
        EXPECT_TRUE(page->calls.empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("refused"), std::string::npos) << log.lines()[0];
    }
    // Before the first appearance nothing is kept either.
    auto unshown = ZADBrowserViewController::init();
    // Before any appearance, a refused URL is not even kept for later.
    unshown->loadReferringURL(NSURL::URLWithString("file:///etc/passwd"), nullptr);
    EXPECT_FALSE(unshown->URLToLoad());

    // A page that links to a local file, in any way, does not get it.
    for (auto type : {UIWebViewNavigationType::LinkClicked, UIWebViewNavigationType::FormSubmitted,
                      UIWebViewNavigationType::Other}) {
        EXPECT_FALSE(page->navigate("file:///etc/passwd", type));
    }
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());
}

TEST_F(BrowserViewControllerTest, TheToolbarsPicturesSuitTheScreensDensity) {
    for (double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        UIScreen::configureMainScreen({320, 480}, scale);
        // The device singleton is reset and its values cached again, so the next density read sees
        // the newly configured screen.
        ZADDevice::resetForTesting();
        ZADDevice::sharedInstance()->cacheStaticParameters();
        environment.runUntilIdle();
        // Scales 2 and 3 both pick the double-density image.
        EXPECT_STREQ(ZADIntrinsicImages::chooseImageOrDoubleDensityImage("1x", "2x"),
                     scale == 1.0 ? "1x" : "2x");
    }
    // Made once, at the density of the first use: every test's own.
    UIScreen::resetForTesting();
    ZADDevice::resetForTesting();
    const double scale = ZADDevice::sharedInstance()->mainScreenDensity();
    // The arrows are 27 pixels wide at scale 1 and 54 otherwise, computed as size times scale.
    const double pixels = scale == 1.0 ? 27 : 54;
    auto images = ZADIntrinsicImages::sharedInstance();
    for (const auto& arrow : {images->browserBackButton(), images->browserForwardButton()}) {
        ASSERT_TRUE(arrow);
        EXPECT_EQ(arrow->size().width * arrow->scale(), pixels);
        EXPECT_EQ(arrow->size().height * arrow->scale(), pixels);
    }
    // The same image object comes back each time, so the images are made once and kept.
    EXPECT_EQ(images->browserBackButton(), images->browserBackButton());
    EXPECT_EQ(images->transparentImage()->size(), CGSizeMake(10, 10));
    // Text that is not Base64 makes no picture.
    EXPECT_FALSE(ZADIntrinsicImages::imageWithBase64EncodedString("not base64!"));
}

} // namespace
