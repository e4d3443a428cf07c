// The core page's web view on the real engine, against a small core page of our own
// served at the core page's path by a loopback server: the page loads to ready, a command
// sent before it is ready runs after, the page's message arrives parsed, every other
// navigation is refused, and the engine's User-Agent is captured as requests send it.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSDKCoreWebViewNotification.h"
#include "ads/core/ZADSDKCoreZMSGHandlerDelegate.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/render/corepage/ZADSDKCoreZMSGHandler.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSURLRequest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/SDKConstantsRecorder.h"
#include "tests/support/ads/render/SDKCoreLoadCounter.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

#include <mutex>

using ::testing::ElementsAre;

namespace {

// Sends each call's parameters back as a zmsg message, encoded as pages encode them.
constexpr const char* kCorePage = R"(<!doctype html>
<html><head><title>core</title><script>
function zmsg(name, params) {
  var pieces = [];
  for (var key in params) {
    pieces.push(encodeURIComponent(key) + '=' + encodeURIComponent(params[key]));
  }
  location.href = 'zmsg://core/' + name + (pieces.length ? '?' + pieces.join('&') : '');
}
function ROZU_getSdkConstants(params) { zmsg('loadSdkConstants', params); }
</script></head><body></body></html>)";

// Each test gets a fresh loopback server that answers two paths, the core page at its own path and
// a plain page at /other.html. Both handlers record the request's path and User-Agent, so a test
// can show exactly which pages the web view asked for. The handlers are called on httplib's server
// threads while the test reads on the main thread, so paths and userAgents are only touched under
// mutex.
class SDKCoreWebViewEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Routes are registered before start, so the very first request already finds the core
        // page.
        server.server().Get(ZADSDKCoreWebView::kSDKCorePagePath,
                            [this](const httplib::Request& request, httplib::Response& response) {
                                record(request);
                                response.set_content(kCorePage, "text/html");
                            });
        server.server().Get("/other.html",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                record(request);
                                response.set_content("<p>other</p>", "text/html");
                            });
        ASSERT_TRUE(server.start());
        // The SDK's base URL points at this server's root, so the core page's path is requested
        // from it and shows up in paths.
        ZADAdServer::setBaseURL(server.url(""));
        webView = ZADSDKCoreWebView::init();
        // The recorder collects each loadSdkConstants message as parsed parameters;
        // waitForConstants and the tests read its received list.
        webView->SDKCoreZMSGHandler()->setDelegate(delegate);
    }

    void record(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        paths.push_back(request.path);
        userAgents.push_back(request.get_header_value("User-Agent"));
    }
    // Returns a copy taken under the lock, so the caller can compare it without holding the mutex.
    std::vector<std::string> pathsSeen() {
        std::lock_guard lock(mutex);
        return paths;
    }

    // An ASSERT inside a helper returns only from the helper, which is why tests call this under
    // ASSERT_NO_FATAL_FAILURE. The observer is told once the load ends, and only then is the state
    // checked to be Loaded.
    void loadToReady() {
        auto observer = std::make_shared<SDKCoreLoadCounter>();
        webView->refreshSDKCoreAndNotifyObserver(observer);
        ASSERT_TRUE(turnMainContextUntil([&] { return observer->told > 0; }));
        ASSERT_EQ(webView->state(), ZADSDKCoreWebView::Loaded);
    }
    // Waits for at least count messages; it does not fail if more have arrived.
    void waitForConstants(size_t count) {
        ASSERT_TRUE(turnMainContextUntil([&] { return delegate->received.size() >= count; }));
    }

    // Members are destroyed in reverse order, so the server goes before the mutex and vectors its
    // handlers write, and the environment outlasts everything else.
    TaskEnvironment environment;
    std::mutex mutex;
    std::vector<std::string> paths;
    std::vector<std::string> userAgents;
    LoopbackServer server;
    std::shared_ptr<ZADSDKCoreWebView> webView;
    std::shared_ptr<SDKConstantsRecorder> delegate = std::make_shared<SDKConstantsRecorder>();
};

TEST_F(SDKCoreWebViewEngineTest, ACommandSentBeforeThePageIsReadyRunsAfterItsLoad) {
    // Ending in a line comment: the command must still run whole.
    webView->enqueueJavaScriptCommand(R"(ROZU_getSdkConstants({"early": "1"}); // sent early)");
    // The command was queued with no page loaded yet, so its message can only come from running
    // after this load.
    ASSERT_NO_FATAL_FAILURE(loadToReady());
    ASSERT_NO_FATAL_FAILURE(waitForConstants(1));
    EXPECT_EQ(delegate->received[0], (ZADNotification::Parameters{{"early", "1"}}));
    EXPECT_TRUE(webView->hasSDKCoreLoadedAtLeastOnce());
    // Exactly one request reached the server, and it was for the core page.
    EXPECT_THAT(pathsSeen(), ElementsAre(ZADSDKCoreWebView::kSDKCorePagePath));

    // The engine's User-Agent, as the page's request sent it, is kept for ad requests.
    std::lock_guard lock(mutex);
    const std::string userAgent = ZADDevice::sharedInstance()->userAgent();
    EXPECT_FALSE(userAgent.empty());
    // at(0) throws rather than reading past the end if no request was recorded.
    EXPECT_EQ(userAgent, userAgents.at(0));
}

TEST_F(SDKCoreWebViewEngineTest, ThePagesMessageArrivesParsed) {
    ASSERT_NO_FATAL_FAILURE(loadToReady());
    // encodeURIComponent escapes the space, &, =, ;, + and the non-ASCII letters, so the
    // parameters must be decoded whole. The + must stay a plus, not become a space, and the word
    // must come back as UTF-8.
    webView->enqueueJavaScriptCommand(
        R"(ROZU_getSdkConstants({"Request_ID": "7", "text": "a b&c=d;e+f", "word": "\u00e9t\u00e9",
                                 "list": "[1,2]"});)");
    ASSERT_NO_FATAL_FAILURE(waitForConstants(1));
    EXPECT_EQ(delegate->received[0], (ZADNotification::Parameters{{"Request_ID", "7"},
                                                                  {"list", "[1,2]"},
                                                                  {"text", "a b&c=d;e+f"},
                                                                  {"word", "\xC3\xA9t\xC3\xA9"}}));
}

// Both a top-level navigation and an iframe to another page on the same server are tried. The
// server never sees /other.html, so they are refused before any request leaves. The third
// command's message still arrives, location stays at the core page's URL, and the state stays
// Loaded.
TEST_F(SDKCoreWebViewEngineTest, NavigationsToOtherPagesAreRefused) {
    ASSERT_NO_FATAL_FAILURE(loadToReady());
    std::string other = server.url("/other.html");
    webView->enqueueJavaScriptCommand(
        "location.href = " + ZADJSONAdditions::zad_JSONStringLiteral(other) + ";");
    webView->enqueueJavaScriptCommand("var f = document.createElement('iframe'); f.src = " +
                                      ZADJSONAdditions::zad_JSONStringLiteral(other) +
                                      "; document.body.appendChild(f);");
    webView->enqueueJavaScriptCommand(R"(ROZU_getSdkConstants({"still": "here"});)");
    ASSERT_NO_FATAL_FAILURE(waitForConstants(1));
    EXPECT_EQ(delegate->received[0], (ZADNotification::Parameters{{"still", "here"}}));
    EXPECT_EQ(webView->adView()->stringByEvaluatingJavaScriptFromString("location.href"),
              ZADSDKCoreWebView::SDKCoreURLString());
    EXPECT_THAT(pathsSeen(), ElementsAre(ZADSDKCoreWebView::kSDKCorePagePath));
    EXPECT_EQ(webView->state(), ZADSDKCoreWebView::Loaded);
}

TEST_F(SDKCoreWebViewEngineTest, AnUnreachableServerEndsTheLoadInStateFour) {
    // Nothing listens on closedPort, so the load fails. The observer is told on failure as well,
    // which ends the wait below.
    ZADAdServer::setBaseURL("http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()));
    auto observer = std::make_shared<SDKCoreLoadCounter>();
    webView->refreshSDKCoreAndNotifyObserver(observer);
    ASSERT_TRUE(turnMainContextUntil([&] { return observer->told > 0; }));
    EXPECT_EQ(webView->state(), ZADSDKCoreWebView::LoadFailed);
    EXPECT_FALSE(webView->hasSDKCoreLoadedAtLeastOnce());
}

} // namespace
