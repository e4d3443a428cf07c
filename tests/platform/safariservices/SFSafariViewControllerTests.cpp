// The in-app web page controller: which addresses it takes, the page loaded full screen
// under its bar when shown (on the real engine, from a loopback server, and a port that
// refuses), the first load told once whatever follows, navigations away from the web
// refused, the first page said shown once a picture of it loaded is on the screen, and
// "Done" telling the delegate once the controller is off the screen.
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/graphics/CGImage.h"
#include "platform/safariservices/SFSafariViewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/FakeWebViewEngine.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class BrowserHeard : public SFSafariViewControllerDelegate {
public:
    void safariViewControllerDidCompleteInitialLoad(SFSafariViewController&, bool loaded) override {
        lines.push_back(loaded ? "initial load" : "initial load failed");
    }
    void safariViewControllerDidFinish(SFSafariViewController& controller) override {
        lines.push_back(controller.presentingViewController() ? "finish (still shown)" : "finish");
    }
    std::vector<std::string> lines;
};

class SFSafariViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        root = UIViewController::init();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    std::shared_ptr<SFSafariViewController> shown(const std::string& url) {
        auto browser = SFSafariViewController::initWithURL(NSURL::URLWithString(url));
        EXPECT_NE(browser, nullptr);
        if (browser) {
            browser->setDelegate(heard);
            root->presentViewControllerAnimatedCompletion(browser, true, nullptr);
            environment.fastForwardBy(UIViewController::kTransitionDuration);
        }
        return browser;
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<BrowserHeard> heard = std::make_shared<BrowserHeard>();
};

TEST_F(SFSafariViewControllerTest, OnlyWebAddressesWithAHostAreTaken) {
    const struct {
        const char* url;
        bool taken;
    } cases[] = {
        {"https://ads.test/landing", true}, {"HTTP://ads.test/", true}, {"ftp://ads.test/", false},
        {"javascript:alert(1)", false},     {"http://", false},         {"ads.test/landing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = NSURL::URLWithString(c.url);
        EXPECT_EQ(SFSafariViewController::initWithURL(url) != nullptr, c.taken);
    }
    EXPECT_EQ(SFSafariViewController::initWithURL(nullptr), nullptr);
}

TEST_F(SFSafariViewControllerTest, TheFirstLoadIsToldOnceAndOnlyWebNavigationsGoAhead) {
    FakeWebViewEngine::install();
    auto browser = shown("https://ads.test/landing");
    auto* page = FakeWebViewEngine::latest();
    ASSERT_NE(page, nullptr);
    EXPECT_THAT(page->calls, ElementsAre("request https://ads.test/landing"));
    page->finishLoad();
    EXPECT_TRUE(page->navigate("https://ads.test/next", UIWebViewNavigationType::LinkClicked));
    page->failLoad(NSURLErrorWithCode(NSURLErrorCannotConnectToHost, "https://ads.test/next"));
    EXPECT_FALSE(
        page->navigate("itms-apps://store.test/app", UIWebViewNavigationType::LinkClicked));
    EXPECT_FALSE(page->navigate("mailto:someone@ads.test", UIWebViewNavigationType::Other));
    EXPECT_THAT(heard->lines, ElementsAre("initial load"));
}

// Once its first page has loaded, the controller says so when a picture of that page is
// what the screen shows, once: not at the load's end, not for a picture asked for before
// the load ended (the page half loaded), not for later pages, and never for a first load
// that failed.
TEST_F(SFSafariViewControllerTest, ThePageIsSaidShownOnceAPictureOfItLoadedArrives) {
    FakeWebViewEngine::install();
    const auto shownLines = [] {
        std::vector<std::string> lines;
        for (const auto& line : EventLog::entries()) {
            if (line.rfind("page:", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    auto browser = shown("https://ads.test/landing/page?x=1");
    auto* page = FakeWebViewEngine::latest();
    ASSERT_NE(page, nullptr);
    // The page half loaded is painted red; what it shows once loaded, green.
    page->changeContent(CGSizeMake(375, 900));
    page->pageColor = CGColorMake(0, 1, 0, 1);
    page->finishLoad();
    EXPECT_THAT(shownLines(), IsEmpty());
    uint32_t shownPixel = 0;
    EventLog::setObserver([&](const std::string& line) {
        if (line.rfind("page:", 0) == 0) {
            shownPixel = browser->webView()->pageSnapshot()->cgImage()->pixelAt(0, 0);
        }
    });
    environment.runUntilIdle();
    EXPECT_THAT(shownLines(), ElementsAre("page: shown /landing/page"));
    EXPECT_EQ(shownPixel, 0xff00ff00u) << std::hex << shownPixel;

    ASSERT_TRUE(page->navigate("https://ads.test/next", UIWebViewNavigationType::LinkClicked));
    page->finishLoad();
    environment.runUntilIdle();
    EXPECT_THAT(shownLines(), ElementsAre("page: shown /landing/page"));
    browser->done();
    environment.fastForwardBy(UIViewController::kTransitionDuration);

    EventLog::clear();
    auto refused = shown("https://ads.test/refused");
    page = FakeWebViewEngine::latest();
    page->failLoad(NSURLErrorWithCode(NSURLErrorCannotConnectToHost, "https://ads.test/refused"));
    page->changeContent(CGSizeMake(375, 600));
    environment.runUntilIdle();
    EXPECT_THAT(shownLines(), IsEmpty());
}

TEST_F(SFSafariViewControllerTest, DoneTellsTheDelegateOnceTheControllerIsOffTheScreen) {
    FakeWebViewEngine::install();
    auto browser = shown("https://ads.test/landing");
    ASSERT_EQ(root->presentedViewController(), browser);
    browser->done();
    EXPECT_THAT(heard->lines, IsEmpty());
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_THAT(heard->lines, ElementsAre("finish"));
}

// On the real engine: the page a server answers fills the screen below the bar; a port
// that refuses still ends the first load, as a failure.
TEST_F(SFSafariViewControllerTest, ThePageOfAServerIsShownAndARefusedOneEndsTheFirstLoadToo) {
    LoopbackServer server;
    server.server().Get("/landing", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body style='background:#0a0'>Landing</body></html>",
                             "text/html");
    });
    ASSERT_TRUE(server.start());
    auto browser = shown(server.url("/landing"));
    ASSERT_TRUE(turnMainContextUntil([&] { return !heard->lines.empty(); }));
    EXPECT_THAT(heard->lines, ElementsAre("initial load"));
    EXPECT_EQ(browser->view()->frame(), UIScreen::mainScreen()->bounds());
    const CGRect page = browser->webView()->frame();
    EXPECT_EQ(CGRectGetMaxY(page), UIScreen::mainScreen()->bounds().size.height);
    EXPECT_GT(page.origin.y, 0);
    EXPECT_EQ(
        browser->webView()->stringByEvaluatingJavaScriptFromString("document.body.textContent"),
        "Landing");
    browser->done();
    environment.fastForwardBy(UIViewController::kTransitionDuration);

    // A port nobody listens on any more (the engine refuses well-known ports such as 1
    // outright, without trying them).
    std::string closed;
    {
        LoopbackServer gone;
        ASSERT_TRUE(gone.start());
        closed = gone.url("/landing");
    }
    heard->lines.clear();
    auto refused = shown(closed);
    ASSERT_TRUE(turnMainContextUntil([&] { return !heard->lines.empty(); }));
    EXPECT_THAT(heard->lines, ElementsAre("initial load failed"));
}

} // namespace
