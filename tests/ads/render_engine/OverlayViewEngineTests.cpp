// The HTML overlay on the real engine, one whole road: the ad's page has HTML loaded into
// the overlay, hears that it loaded, hears the overlay page's message stamped with the
// HTML's id, and sends the overlay page a message back.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/overlays/ZADOverlayView.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

namespace {

// Both pages keep what they hear as [name, data] and send messages as pages do.
constexpr const char* kPageScript = R"(
var received = [];
function ROZU_ReceiveMessage(name, data) { received.push([name, data]); }
function send(name, parameters) {
  var pieces = [];
  for (var key in parameters) {
    pieces.push(encodeURIComponent(key) + '=' + encodeURIComponent(parameters[key]));
  }
  location.href = 'zmsg://ad/' + name + (pieces.length ? '?' + pieces.join('&') : '');
})";

class OverlayViewEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        adView = ZADAdView::initWithFrame(CGRectMake(0, 0, 300, 250));
        adView->setDelegate(adViewDelegate);
        overlay->setAdView(adView);
    }
    PlistValue evaluate(ZADAdView& view, const std::string& expression) {
        auto value = ZADJSONAdditions::zad_decodedJSONObject(
            view.stringByEvaluatingJavaScriptFromString("JSON.stringify(" + expression + ")"));
        return value.hasError() ? PlistValue() : std::move(value).value();
    }
    size_t heard(ZADAdView& view) {
        const PlistValue received = evaluate(view, "received");
        return received.array() ? received.array()->size() : 0;
    }

    TaskEnvironment environment;
    std::shared_ptr<ZADAdViewDelegate> adViewDelegate = ZADAdViewDelegate::init();
    std::shared_ptr<ZADAdView> adView;
    std::shared_ptr<ZADOverlayView> overlay =
        ZADOverlayView::initWithFrame(CGRectMake(0, 0, 300, 250));
};

TEST_F(OverlayViewEngineTest, ThePagesTalkThroughTheOverlay) {
    const std::string overlayHTML = std::string("<!doctype html><script>") + kPageScript +
                                    "\nwindow.onload = function() { setTimeout(function() {"
                                    " send('sendMessageToSdk', {text: 'hello'}); }, 0); };"
                                    "</script><p>overlay</p>";
    adView->loadHTMLStringBaseURL(std::string("<!doctype html><script>") + kPageScript +
                                      "</script><p>ad</p>",
                                  NSURL::URLWithString("https://ads.test/ad"));
    ASSERT_TRUE(turnMainContextUntil([&] { return adViewDelegate->hasLoadedAtLeastOnce(); }));
    adView->stringByEvaluatingJavaScriptFromString(
        "send('loadHtml', {overlayHtml: " + ZADJSONAdditions::zad_JSONStringLiteral(overlayHTML) +
        ", id: 'ov-1'}); 1");
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.runUntilIdle();
        return heard(*adView) >= 2;
    }));
    EXPECT_EQ(evaluate(*adView, "received"),
              PlistValue(PlistValue::Array{
                  PlistValue::Array{
                      "sendMessageToNativeJs",
                      PlistValue::Dictionary{{"messageType", "htmlLoaded"}, {"id", "ov-1"}}},
                  PlistValue::Array{"sendMessageToNativeJs",
                                    PlistValue::Dictionary{{"text", "hello"}, {"id", "ov-1"}}}}));
    ASSERT_TRUE(overlay->overlayView());
    EXPECT_EQ(overlay->overlayView()->URL()->absoluteString(), "about:blank");

    adView->stringByEvaluatingJavaScriptFromString("send('sendMessageToNativeJs', {n: '2'}); 1");
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.runUntilIdle();
        return heard(*overlay->overlayView()) >= 1;
    }));
    // The one message is wrapped in a PlistValue first: an array braced around a single
    // array would be taken by clang as a copy of it, not a list of one.
    EXPECT_EQ(evaluate(*overlay->overlayView(), "received"),
              PlistValue(PlistValue::Array{PlistValue(
                  PlistValue::Array{"sendMessageToSdk", PlistValue::Dictionary{{"n", "2"}}})}));
}

} // namespace
