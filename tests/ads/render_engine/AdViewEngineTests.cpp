// The ad view on the real engine: engine events sent while the ad's page loads reach the
// page's ROZU_ReceiveMessage after the load, in order and with every value as it was sent,
// however it tries to break out of the call; the window learns its orientation; a page
// without a background of its own shows what lies behind the ad, and a blank page counts as
// not rendered where a painted one counts as rendered.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/adview/ZADAdViewRenderedChecker.h"
#include "ads/render/adview/ZADAdViewRenderedCheckerDelegate.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FinishedLoadCounter.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

// Keeps every message as [name, parameters or null].
constexpr const char* kAdPage = R"(<!doctype html>
<html><head><script>
var received = [];
var orientationChanges = 0;
function ROZU_ReceiveMessage(name, params) {
  received.push([name, params === undefined ? null : params]);
}
window.addEventListener('orientationchange', function() { orientationChanges++; });
</script></head><body><p>ad</p></body></html>)";

class AdViewEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        adView = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
        adView->setDelegate(counter);
    }

    // The page's value of a script expression, as JSON.
    PlistValue evaluate(const std::string& expression) {
        auto value = ZADJSONAdditions::zad_decodedJSONObject(
            adView->stringByEvaluatingJavaScriptFromString("JSON.stringify(" + expression + ")"));
        return value.hasError() ? PlistValue() : std::move(value).value();
    }

    TaskEnvironment environment;
    std::shared_ptr<FinishedLoadCounter> counter = FinishedLoadCounter::init();
    std::shared_ptr<ZADAdView> adView;
};

TEST_F(AdViewEngineTest, EventsSentDuringTheLoadArriveAfterItWhole) {
    const std::string hostile[] = {
        "a'); received.push(['injected']); ('",
        "\"); received.push([\"injected\"]); (\"",
        "</script><script>received.push(['injected'])</script>",
        "line\xE2\x80\xA8separators\xE2\x80\xA9",
        "back\\slash\\",
    };
    adView->loadHTMLStringBaseURL(kAdPage, NSURL::URLWithString("https://ads.test/ad"));
    for (const auto& text : hostile) {
        adView->dispatchSDKEventParameters(text, PlistValue::Dictionary{{"value", text}});
    }
    ASSERT_TRUE(turnMainContextUntil([&] { return counter->finished > 0; }));
    adView->postJSNotificationUserInfo("plain", std::nullopt);
    environment.runUntilIdle();

    const PlistValue received = evaluate("received");
    ASSERT_TRUE(received.array());
    ASSERT_EQ(received.array()->size(), std::size(hostile) + 1);
    for (size_t i = 0; i < std::size(hostile); ++i) {
        SCOPED_TRACE(i);
        const auto& message = *received.array()->at(i).array();
        EXPECT_EQ(message.at(0).stringValue(), hostile[i]);
        EXPECT_EQ(message.at(1)["value"].stringValue(), hostile[i]);
        EXPECT_EQ(message.at(1)["device"].stringValue(), ZADDevice::deviceSubmodel());
    }
    EXPECT_EQ(received.array()->back().array()->at(0).stringValue(), "plain");
    EXPECT_TRUE(received.array()->back().array()->at(1).isNull());
}

TEST_F(AdViewEngineTest, TheWindowTakesTheOrientationAndHearsOfTheChange) {
    adView->loadHTMLStringBaseURL(kAdPage, NSURL::URLWithString("https://ads.test/ad"));
    ASSERT_TRUE(turnMainContextUntil([&] { return counter->finished > 0; }));
    adView->forceRotateHTMLToOrientation(4);
    ASSERT_TRUE(
        turnMainContextUntil([&] { return evaluate("orientationChanges").integerValue() == 1; }));
    EXPECT_EQ(evaluate("window.orientation").integerValue(), -90);
    // Without the event: the orientation changes, no one hears of it.
    adView->didRotateToOrientation(2);
    ASSERT_TRUE(
        turnMainContextUntil([&] { return evaluate("window.orientation").integerValue() == 180; }));
    EXPECT_EQ(evaluate("orientationChanges").integerValue(), 1);
}

TEST_F(AdViewEngineTest, APageWithoutABackgroundShowsWhatLiesBehindTheAd) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 50));
    window->setBackgroundColor(UIColor::redColor());
    window->addSubview(adView);
    adView->loadHTMLStringBaseURL(
        R"(<body style="margin:0"><div style="width:20px;height:20px;background:#0000ff"></div>)",
        NSURL::URLWithString("https://ads.test/ad"));
    const auto pixel = [&](size_t x, size_t y) {
        return ViewRenderer::snapshotWindow(*window, 1)->cgImage()->pixelAt(x, y);
    };
    ASSERT_TRUE(turnMainContextUntil([&] {
        return counter->finished > 0 && adView->webView()->pageSnapshot() &&
               pixel(10, 10) == 0xff0000ffu;
    }));
    // Not the white an opaque page is painted on.
    EXPECT_EQ(pixel(200, 25), 0xffff0000u);
}

class LastVerdict : public ZADAdViewRenderedCheckerDelegate {
public:
    void adViewDidRenderContent(ZADAdView&) override { rendered = true; }
    void adViewDidFailToRenderContent(ZADAdView&) override { rendered = false; }
    std::optional<bool> rendered;
};

TEST_F(AdViewEngineTest, APaintedPageIsRenderedAndABlankOneIsNot) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    // What lies behind the ad is no part of its page.
    window->setBackgroundColor(UIColor::redColor());
    window->addSubview(adView);
    auto checker = ZADAdViewRenderedChecker::init();
    auto verdict = std::make_shared<LastVerdict>();
    checker->setAdView(adView);
    checker->setDelegate(verdict);
    const auto renderedIs = [&](bool rendered) {
        checker->checkIsContentRenderedInAdView();
        return verdict->rendered == rendered;
    };
    const auto url = NSURL::URLWithString("https://ads.test/ad");
    adView->loadHTMLStringBaseURL(R"(<body style="margin:0;background:#336699"><p>ad</p>)", url);
    ASSERT_TRUE(turnMainContextUntil([&] { return renderedIs(true); }));
    // The next page is blank: once its picture replaces the painted one, nothing is rendered.
    adView->loadHTMLStringBaseURL(R"(<body style="margin:0"></body>)", url);
    ASSERT_TRUE(turnMainContextUntil([&] { return counter->finished == 2 && renderedIs(false); }));
    window->setHidden(true);
}

} // namespace
