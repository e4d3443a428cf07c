/*
 * Stands in for a web view's engine: install() makes UIWebView build one for each new view, and
 * latest() gives the test the newest. The test plays the page through navigate, finishLoad,
 * failLoad and endPage, which call the view's client, while the overrides record what the view
 * asked. Script answers and snapshots reach the view as main run-loop tasks, and answers can be
 * held until releaseAnswers.
 */
#include "tests/support/webkit/FakeWebViewEngine.h"

#include "platform/base/NSRunLoop.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/webkit/UIWebView.h"

#include <cstring>

namespace {
FakeWebViewEngine* latestEngine = nullptr;
} // namespace

void FakeWebViewEngine::install() {
    // Drops an engine of an earlier install, so latest() stays null until this factory makes one.
    latestEngine = nullptr;
    UIWebView::setEngineFactory(
        [](WebViewEngineClient& client,
           const std::string& sharedProcess) -> ErrorOr<std::unique_ptr<WebViewEngine>> {
            // Made with new because the constructor is private.
            auto engine = std::unique_ptr<FakeWebViewEngine>(new FakeWebViewEngine(client));
            engine->sharedProcess = sharedProcess;
            latestEngine = engine.get();
            return std::unique_ptr<WebViewEngine>(std::move(engine));
        });
}

FakeWebViewEngine* FakeWebViewEngine::latest() {
    return latestEngine;
}

bool FakeWebViewEngine::navigate(const std::string& url, UIWebViewNavigationType type,
                                 bool mainFrame) {
    // A navigation the client refuses leaves loading_ and url_ unchanged.
    if (!client_.engineShouldStartNavigation(
            NSURLRequest::requestWithURL(NSURL::URLWithString(url)), type)) {
        return false;
    }
    if (mainFrame) {
        loading_ = true;
        url_ = url;
        client_.engineDidStartLoad(url);
    }
    return true;
}

void FakeWebViewEngine::finishLoad(long statusCode) {
    loading_ = false;
    client_.engineDidFinishLoad(url_, statusCode);
}

void FakeWebViewEngine::failLoad(const std::shared_ptr<NSError>& error) {
    loading_ = false;
    client_.engineDidFailLoad(error);
}

void FakeWebViewEngine::endPage(UIWebViewPageEnd reason) {
    loading_ = false;
    // Copied so it can still be read if the client destroys this engine inside enginePageDidEnd.
    // The destructor then sets it false, and the failure below, which reads client_ and url_, is
    // skipped.
    const auto alive = alive_;
    client_.enginePageDidEnd(reason);
    if (*alive) {
        const bool storage = reason == UIWebViewPageEnd::StorageBound ||
                             reason == UIWebViewPageEnd::OriginStorageBound;
        client_.engineDidFailLoad(NSURLErrorWithCode(
            storage ? NSURLErrorDataLengthExceedsMaximum : NSURLErrorUnknown, url_));
    }
}

void FakeWebViewEngine::terminateWebProcess() {
    calls.push_back("terminate");
    loading_ = false;
}

void FakeWebViewEngine::loadHTMLStringBaseURL(const std::string&, const std::string& baseURL) {
    calls.push_back("html " + baseURL);
    navigate(baseURL.empty() ? "about:blank" : baseURL, UIWebViewNavigationType::Other);
}

void FakeWebViewEngine::loadRequest(const NSURLRequest& request) {
    calls.push_back("request " + request.URL()->absoluteString());
    requestHeaders = request.allHTTPHeaderFields();
    navigate(request.URL()->absoluteString(), UIWebViewNavigationType::Other);
}

FakeWebViewEngine::~FakeWebViewEngine() {
    *alive_ = false;
    if (latestEngine == this) {
        latestEngine = nullptr;
    }
    for (auto& held : heldAnswers_) {
        // Each held completion still gets an error, posted as a task rather than called inside the
        // destructor.
        NSRunLoop::mainRunLoop().postTask([completion = std::move(held.completion)] {
            completion(makeError("FakeWebViewEngine", 1, "the page went away"));
        });
    }
}

void FakeWebViewEngine::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
    scripts.push_back(script);
    if (holdAnswers) {
        // The answer is taken now, from the answer function as it stands at this call.
        heldAnswers_.push_back({std::move(completion), answer(script)});
    } else {
        NSRunLoop::mainRunLoop().postTask(
            [completion = std::move(completion), text = answer(script)] { completion(text); });
    }
}

void FakeWebViewEngine::releaseAnswers() {
    // Answers are posted before the waiting tasks, so each `then` runs after them on the run loop.
    for (auto& held : heldAnswers_) {
        NSRunLoop::mainRunLoop().postTask([completion = std::move(held.completion),
                                           text = std::move(held.text)] { completion(text); });
    }
    heldAnswers_.clear();
    for (auto& then : heldAfterAnswers_) {
        NSRunLoop::mainRunLoop().postTask(std::move(then));
    }
    heldAfterAnswers_.clear();
}

void FakeWebViewEngine::afterArrivedAnswers(std::function<void()> then) {
    if (holdAnswers) {
        heldAfterAnswers_.push_back(std::move(then));
    } else {
        then();
    }
}

void FakeWebViewEngine::takeSnapshot(bool, SnapshotCompletion completion) {
    ++snapshotRequests;
    // Pixels are points times scale, truncated: 100 by 50 at scale 2 gives 200 by 100.
    auto width = static_cast<size_t>(size.width * scale);
    auto height = static_cast<size_t>(size.height * scale);
    // Premultiplied: the default opaque red gives 0xFFFF0000. Red at alpha 0.5 gives alpha and red
    // of 128 (127.5 + 0.5, truncated), so 0x80800000.
    auto alpha = static_cast<uint32_t>(pageColor.a * 255 + 0.5);
    auto channel = [&](double value) {
        return static_cast<uint32_t>(value * pageColor.a * 255 + 0.5);
    };
    uint32_t pixel =
        alpha << 24 | channel(pageColor.r) << 16 | channel(pageColor.g) << 8 | channel(pageColor.b);
    std::vector<uint8_t> pixels(width * height * 4);
    for (size_t i = 0; i < width * height; ++i) {
        std::memcpy(&pixels[i * 4], &pixel, 4);
    }
    auto image = CGImage::create(width, height, CGImagePixelFormat::ARGB32Premultiplied, width * 4,
                                 std::move(pixels));
    NSRunLoop::mainRunLoop().postTask(
        [completion = std::move(completion), image] { completion(image); });
}
