// The web view's rendered check on the real engine: a page that painted is rendered, and a
// blank one is not, whatever the colour behind it, a translucent one included (its pixels
// are premultiplied and rounded, and so must the colour they are compared with be).
#include "ads/adapters/ZADMWebViewRenderedChecker.h"

#include "ads/adapters/ZADMWebViewRenderedCheckerDelegate.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "platform/webkit/UIWebViewDelegate.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

class Verdicts : public ZADMWebViewRenderedCheckerDelegate, public UIWebViewDelegate {
public:
    void webViewIsRendered(UIWebView&, bool isRendered) override { rendered = isRendered; }
    void webViewDidFinishLoad(UIWebView&) override { ++finished; }
    std::optional<bool> rendered;
    int finished = 0;
};

TEST(WebViewRenderedCheckerTest, ABlankPageIsNotRenderedOnAnyBackgroundAndAPaintedOneIs) {
    TaskEnvironment environment;
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    const struct {
        const char* name;
        std::shared_ptr<UIColor> background;
    } backgrounds[] = {
        {"clear", UIColor::clearColor()},
        {"translucent white", UIColor::colorWithWhiteAlpha(1, 0.5)},
        {"a grey no byte makes exactly", UIColor::colorWithWhiteAlpha(0.3, 1)},
        {"a translucent colour", UIColor::colorWithRedGreenBlueAlpha(0.2, 0.7, 0.45, 0.33)},
    };
    const auto url = NSURL::URLWithString("https://ads.test/ad");
    for (const auto& b : backgrounds) {
        SCOPED_TRACE(b.name);
        auto webView = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 50));
        webView->setOpaque(false);
        webView->setBackgroundColor(b.background);
        window->addSubview(webView);
        auto verdicts = std::make_shared<Verdicts>();
        webView->setDelegate(verdicts);
        auto checker = ZADMWebViewRenderedChecker::initWithWebViewDelegate(webView, verdicts);
        // The first check of a blank page, once its picture is there.
        webView->loadHTMLStringBaseURL(R"(<body style="margin:0"></body>)", url);
        ASSERT_TRUE(turnMainContextUntil(
            [&] { return verdicts->finished == 1 && webView->pageSnapshot(); }));
        checker->checkIsContentRenderedInWebView();
        EXPECT_EQ(verdicts->rendered, false);
        webView->loadHTMLStringBaseURL(
            R"(<body style="margin:0;background:#336699"><p>ad</p></body>)", url);
        ASSERT_TRUE(turnMainContextUntil([&] {
            checker->checkIsContentRenderedInWebView();
            return verdicts->finished == 2 && verdicts->rendered == true;
        }));
        webView->removeFromSuperview();
    }
    window->setHidden(true);
}

TEST(WebViewRenderedCheckerTest, AGoneWebViewOrDelegateHearsNothing) {
    TaskEnvironment environment;
    auto webView = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 50));
    webView->setBackgroundColor(UIColor::clearColor());
    auto verdicts = std::make_shared<Verdicts>();
    auto checker = ZADMWebViewRenderedChecker::initWithWebViewDelegate(webView, verdicts);
    checker->checkIsContentRenderedInWebView();
    // Outside any window the page is never painted: blank.
    EXPECT_EQ(verdicts->rendered, false);
    verdicts->rendered.reset();
    checker->setDelegate({});
    checker->checkIsContentRenderedInWebView();
    EXPECT_EQ(verdicts->rendered, std::nullopt);
    checker->setDelegate(verdicts);
    webView.reset();
    checker->checkIsContentRenderedInWebView();
    EXPECT_EQ(verdicts->rendered, std::nullopt);
}

} // namespace
