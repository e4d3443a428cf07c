// A scripted web-view engine: the test plays the page (its navigations, loads, changes and
// script answers) and sees what the view asked of the engine. Answers and pictures come
// as run-loop tasks, as a real engine's come as events of the same main context.
#pragma once

#include "platform/foundation/NSHTTPHeaderFields.h"
#include "platform/graphics/CGColor.h"
#include "platform/webkit/WebViewEngine.h"
#include "platform/webkit/WebViewEngineClient.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FakeWebViewEngine : public WebViewEngine {
public:
    // Makes every new web view's engine a fake; the last one made since is `latest()`,
    // null while none was made (or the last one is gone).
    static void install();
    static FakeWebViewEngine* latest();

    // The page starts a navigation: the client decides; an allowed one of the main frame
    // starts loading. Whether it was allowed.
    bool navigate(const std::string& url, UIWebViewNavigationType type, bool mainFrame = true);
    // The page's own answer had the HTTP status `statusCode` (0: none, as for HTML given).
    void finishLoad(long statusCode = 0);
    void failLoad(const std::shared_ptr<NSError>& error);
    void changeContent(const CGSize& size) { client_.engineContentDidChange(size); }
    // The page goes unasked (its process ended, or the engine ended it past a bound), then
    // its load fails, as the real engine tells it (the failure only while the view lives).
    void endPage(UIWebViewPageEnd reason);
    // The page's process stops answering, or answers again.
    void setResponsive(bool responsive) { client_.engineResponsivenessDidChange(responsive); }

    // As the real engine: a script still waiting for its answer hears an error.
    ~FakeWebViewEngine() override;

    // How the page answers scripts (by default with the script's own text); held answers
    // wait for releaseAnswers.
    std::function<std::string(const std::string&)> answer = [](const std::string& s) { return s; };
    bool holdAnswers = false;
    void releaseAnswers();
    // The colour every picture of the page is filled with.
    CGColor pageColor = CGColorMake(1, 0, 0, 1);

    // The name of the web process the view was made to share; empty for one of its own.
    std::string sharedProcess;

    // What the page's history allows; the test says.
    bool backPossible = false;
    bool forwardPossible = false;

    // What the view asked.
    std::vector<std::string> scripts;
    std::vector<std::string> calls;
    // The header fields of the last request loaded.
    NSHTTPHeaderFields requestHeaders;
    int snapshotRequests = 0;
    CGSize size{};
    double scale = 1;

    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) override;
    void loadRequest(const NSURLRequest& request) override;
    void stopLoading() override { calls.push_back("stop"); }
    void reload() override { calls.push_back("reload"); }
    void goBack() override { calls.push_back("back"); }
    void goForward() override { calls.push_back("forward"); }
    bool canGoBack() const override { return backPossible; }
    bool canGoForward() const override { return forwardPossible; }
    bool isLoading() const override { return loading_; }
    void evaluateJavaScript(const std::string& script, ScriptCompletion completion) override;
    void setSize(const CGSize& newSize, double newScale) override {
        size = newSize;
        scale = newScale;
    }
    void takeSnapshot(bool opaque, SnapshotCompletion completion) override;
    void terminateWebProcess() override;
    // While answers are held, `then` waits for them: it runs after them once released.
    void afterArrivedAnswers(std::function<void()> then) override;

private:
    explicit FakeWebViewEngine(WebViewEngineClient& client) : client_(client) {}

    WebViewEngineClient& client_;
    // False once the engine is gone (its view let go while it told the client something).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::function<void()>> heldAfterAnswers_;
    bool loading_ = false;
    std::string url_;
    struct HeldAnswer {
        ScriptCompletion completion;
        std::string text;
    };
    std::vector<HeldAnswer> heldAnswers_;
};
