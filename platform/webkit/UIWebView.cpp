#include "platform/webkit/UIWebView.h"

#include "platform/base/Check.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouch.h"
#include "platform/webkit/WebKitEngine.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns GLib's default main context, where engines answer, until `done` or until
// `seconds` of real time have passed; whether `done` came. Real time, not the run loop's
// clock: the engine's work runs in its own process, which a mocked clock does not move.
bool runMainContextUntil(const bool& done, double seconds) {
    if (done) {
        return true;
    }
    bool expired = false;
    auto milliseconds = static_cast<guint>(std::clamp(std::ceil(seconds * 1000), 0.0, 1e9));
    GSource* timeout = g_timeout_source_new(milliseconds);
    g_source_set_callback(
        timeout,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired, nullptr);
    g_source_attach(timeout, g_main_context_default());
    while (!done && !expired) {
        g_main_context_iteration(g_main_context_default(), TRUE);
    }
    g_source_destroy(timeout);
    g_source_unref(timeout);
    return done;
}

} // namespace

UIWebView::UIWebView() = default;

UIWebView::~UIWebView() {
    cancelUnresponsivePageTimer();
}

std::shared_ptr<UIWebView> UIWebView::initWithFrame(const CGRect& frame) {
    return initWithFrameSharedWebProcess(frame, "");
}

std::shared_ptr<UIWebView> UIWebView::initWithFrameSharedWebProcess(const CGRect& frame,
                                                                    const std::string& name) {
    auto view = make<UIWebView>();
    view->scrollView_ =
        UIScrollView::initWithFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
    view->scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleHeight);
    view->addSubview(view->scrollView_);
    auto engine = engineFactory()(*view, name);
    if (engine.hasError()) {
        NSLog("UIWebView: no web engine: %@", engine.error()->localizedDescription());
        view->engineError_ = engine.error();
    } else {
        view->engine_ = std::move(engine).value();
    }
    view->setFrame(frame);
    return view;
}

WebViewEngine::Factory& UIWebView::engineFactory() {
    static WebViewEngine::Factory factory = &WebKitEngine::make;
    return factory;
}

void UIWebView::setEngineFactory(WebViewEngine::Factory factory) {
    engineFactory() = factory ? std::move(factory) : WebViewEngine::Factory(&WebKitEngine::make);
}

void UIWebView::resetForTesting() {
    setEngineFactory(nullptr);
    scriptTimeLimit_ = kDefaultScriptTimeLimit;
}

namespace {
const ProcessResets::Registration kUIWebViewReset(ProcessResets::Stage::Frameworks,
                                                  &UIWebView::resetForTesting);
} // namespace

bool UIWebView::hasEngine() {
    if (engine_) {
        return true;
    }
    // As a load that failed: the delegate hears of it after the call returns.
    NSRunLoop::mainRunLoop().postTask([weak = weakSelf<UIWebView>()] {
        if (auto view = weak.lock()) {
            view->engineDidFailLoad(view->engineError_);
        }
    });
    return false;
}

void UIWebView::loadHTMLStringBaseURL(const std::string& html,
                                      const std::shared_ptr<NSURL>& baseURL) {
    DCHECK_ON_MAIN_THREAD();
    if (hasEngine()) {
        engine_->loadHTMLStringBaseURL(html, baseURL ? baseURL->absoluteString() : "");
    }
}

void UIWebView::loadRequest(const std::shared_ptr<NSURLRequest>& request) {
    DCHECK_ON_MAIN_THREAD();
    if (!request || !request->URL()) {
        return;
    }
    if (hasEngine()) {
        engine_->loadRequest(*request);
    }
}

void UIWebView::stopLoading() {
    if (engine_) {
        engine_->stopLoading();
    }
}

void UIWebView::reload() {
    if (hasEngine()) {
        engine_->reload();
    }
}

void UIWebView::goBack() {
    if (engine_) {
        engine_->goBack();
    }
}

void UIWebView::goForward() {
    if (engine_) {
        engine_->goForward();
    }
}

bool UIWebView::canGoBack() const {
    return engine_ && engine_->canGoBack();
}

bool UIWebView::canGoForward() const {
    return engine_ && engine_->canGoForward();
}

bool UIWebView::isLoading() const {
    return engine_ && engine_->isLoading();
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    DCHECK_ON_MAIN_THREAD();
    if (!engine_) {
        return "";
    }
    if (navigationDecisions_ > 0) {
        NSLog("UIWebView: a script cannot run while a navigation of its page is being "
              "decided; it yields nothing");
        return "";
    }
    // The answer lives on the heap: one that comes after the wait gave up writes here,
    // not into a returned frame.
    struct Answer {
        bool arrived = false;
        std::string text;
    };
    auto answer = std::make_shared<Answer>();
    // The wait runs other work, which may let go of this view.
    auto keepAlive = self<UIWebView>();
    engine_->evaluateJavaScript(script, [answer](ErrorOr<std::string> result) {
        answer->arrived = true;
        if (!result.hasError()) {
            answer->text = std::move(result).value();
        }
    });
    if (!runMainContextUntil(answer->arrived, scriptTimeLimit_)) {
        NSLog("UIWebView: the page did not answer a script within %g s", scriptTimeLimit_);
        return "";
    }
    return answer->text;
}

void UIWebView::evaluateJavaScriptCompletionHandler(const std::string& script,
                                                    JavaScriptCompletionHandler completionHandler) {
    DCHECK_ON_MAIN_THREAD();
    // Nothing of this view goes with the handler: the answer may come after it has gone.
    if (!engine_) {
        NSRunLoop::mainRunLoop().postTask(
            [handler = std::move(completionHandler), error = engineError_] {
                if (handler) {
                    handler("", error);
                }
            });
        return;
    }
    engine_->evaluateJavaScript(
        script, [handler = std::move(completionHandler)](ErrorOr<std::string> result) {
            if (!handler) {
                return;
            }
            if (result.hasError()) {
                handler("", result.error());
            } else {
                handler(result.value(), nullptr);
            }
        });
}

void UIWebView::setBounds(const CGRect& bounds) {
    const CGSize before = this->bounds().size;
    UIView::setBounds(bounds);
    if (engine_) {
        engine_->setSize(bounds.size, UIScreen::mainScreen()->scale());
        // The page reports its new layout, which paints it anew; until then the picture
        // is of the old size.
        if (!(bounds.size == before)) {
            pictureOutdated();
        }
    }
}

void UIWebView::setKeepsPictureOutsideWindow(bool keeps) {
    keepsPictureOutsideWindow_ = keeps;
    // A view that never loaded a page has nothing to paint yet: its first load paints it.
    if (keeps && !snapshotCurrent_ && request_) {
        refreshSnapshot();
    }
}

void UIWebView::drawRect(const CGRect& rect) {
    if (snapshot_) {
        snapshot_->drawInRect(CGRectMake(0, 0, snapshot_->size().width, snapshot_->size().height));
    }
}

void UIWebView::didMoveToWindow() {
    // A picture kept current outside the window shows as it is: no paint is waited for. A
    // view that never loaded a page has nothing to paint yet (a picture of it, in a process
    // already running, would show only the background): its first load paints it.
    if (request_ && (!snapshotCurrent_ || snapshotOpaque_ != isOpaque())) {
        refreshSnapshot();
    }
}

void UIWebView::touchesBeganWithEvent(const UITouchSet& touches, const UIEvent*) {
    // A second finger makes it no tap.
    tapStart_ = touches.size() == 1 && !tapStart_
                    ? std::optional((*touches.begin())->locationInView(this))
                    : std::nullopt;
}

void UIWebView::touchesMovedWithEvent(const UITouchSet& touches, const UIEvent*) {
    if (!tapStart_ || touches.size() != 1) {
        tapStart_.reset();
        return;
    }
    const CGPoint now = (*touches.begin())->locationInView(this);
    if (std::hypot(now.x - tapStart_->x, now.y - tapStart_->y) > UITouch::kTapMovementAllowance) {
        tapStart_.reset();
    }
}

void UIWebView::touchesEndedWithEvent(const UITouchSet& touches, const UIEvent* event) {
    touchesMovedWithEvent(touches, event);
    if (!tapStart_) {
        return;
    }
    const CGPoint at = (*touches.begin())->locationInView(this);
    tapStart_.reset();
    if (!engine_) {
        return;
    }
    // The page lays out in the view's points, so they are the page's client coordinates.
    char point[64];
    std::snprintf(point, sizeof point, "%.3f, %.3f", at.x, at.y);
    engine_->evaluateJavaScript(
        std::string("(function (x, y) {"
                    "  var target = document.elementFromPoint(x, y);"
                    "  if (!target) { return; }"
                    "  var init = { bubbles: true, cancelable: true, view: window, clientX: x,"
                    "               clientY: y, button: 0, detail: 1 };"
                    "  ['mousedown', 'mouseup', 'click'].forEach(function (type) {"
                    "    target.dispatchEvent(new MouseEvent(type, init));"
                    "  });"
                    "})(") +
            point + ")",
        [](ErrorOr<std::string>) {});
}

void UIWebView::touchesCancelledWithEvent(const UITouchSet&, const UIEvent*) {
    tapStart_.reset();
}

bool UIWebView::engineShouldStartNavigation(const std::shared_ptr<NSURLRequest>& request,
                                            UIWebViewNavigationType type) {
    auto delegate = delegate_.lock();
    if (!delegate) {
        return true;
    }
    auto keepAlive = self<UIWebView>();
    ++navigationDecisions_;
    bool allowed = delegate->webViewShouldStartLoadWithRequestNavigationType(*this, request, type);
    --navigationDecisions_;
    return allowed;
}

void UIWebView::setRequestURL(const std::string& url) {
    if (request_ && request_->URL() && request_->URL()->absoluteString() == url) {
        return;
    }
    if (auto parsed = NSURL::URLWithString(url)) {
        request_ = NSURLRequest::requestWithURL(parsed);
    }
}

void UIWebView::engineDidStartLoad(const std::string& url) {
    // A new page (a pooled view's next one, say) answers for itself, not for the last.
    pageStoppedAnswering_ = false;
    // The picture is of the page that goes; the new one is painted when it has loaded.
    pictureOutdated();
    cancelUnresponsivePageTimer();
    setRequestURL(url);
    if (auto delegate = delegate_.lock()) {
        auto keepAlive = self<UIWebView>();
        delegate->webViewDidStartLoad(*this);
    }
}

void UIWebView::engineDidFinishLoad(const std::string& url, long statusCode) {
    setRequestURL(url);
    pageStatusCode_ = statusCode;
    pageDidChange();
    if (auto delegate = delegate_.lock()) {
        auto keepAlive = self<UIWebView>();
        delegate->webViewDidFinishLoad(*this);
    }
}

void UIWebView::engineDidFailLoad(const std::shared_ptr<NSError>& error) {
    if (auto delegate = delegate_.lock()) {
        auto keepAlive = self<UIWebView>();
        delegate->webViewDidFailLoadWithError(*this, error);
    }
}

void UIWebView::engineContentDidChange(const CGSize& contentSize) {
    scrollView_->setContentSize(contentSize);
    pageDidChange();
}

void UIWebView::pictureOutdated() {
    snapshotCurrent_ = false;
    ++pageChanges_;
}

void UIWebView::pageDidChange() {
    pictureOutdated();
    refreshSnapshot();
}

void UIWebView::refreshSnapshot() {
    // Painting the page costs the engine more than loading it: a view outside any window
    // (a hidden page's) is not painted until it joins one, unless it was told to keep its
    // picture ready.
    if (!engine_ || (!window() && !keepsPictureOutsideWindow_)) {
        return;
    }
    if (snapshotRequested_) {
        snapshotStale_ = true;
        return;
    }
    snapshotRequested_ = true;
    // The engine paints at the screen's scale (see setBounds).
    engine_->takeSnapshot(isOpaque(), [weak = weakSelf<UIWebView>(), opaque = isOpaque(),
                                       changes = pageChanges_,
                                       scale = UIScreen::mainScreen()->scale()](CGImageRef image) {
        auto view = weak.lock();
        if (!view) {
            return;
        }
        view->snapshotRequested_ = false;
        const bool painted = image != nullptr;
        if (painted) {
            view->snapshot_ = UIImage::imageWithCGImageScaleOrientation(std::move(image), scale,
                                                                        UIImageOrientation::Up);
            view->snapshotOpaque_ = opaque;
            // A change while it was painted (even one no paint was asked for, outside a
            // window) is not in it.
            view->snapshotCurrent_ = changes == view->pageChanges_;
            view->setNeedsDisplay();
        }
        if (view->snapshotStale_) {
            view->snapshotStale_ = false;
            view->refreshSnapshot();
        }
        // Last: the delegate may move the view, which may ask for another picture.
        if (auto delegate = painted ? view->delegate_.lock() : nullptr) {
            delegate->webViewDidUpdatePageSnapshot(*view);
        }
    });
}

void UIWebView::engineResponsivenessDidChange(bool responsive) {
    cancelUnresponsivePageTimer();
    if (responsive) {
        return;
    }
    unresponsivePageTimer_ =
        NSRunLoop::mainRunLoop().addTimer(kUnresponsivePageLimit, [weak = weakSelf<UIWebView>()] {
            auto view = weak.lock();
            if (!view || !view->engine_) {
                return;
            }
            view->unresponsivePageTimer_.reset();
            // The limit ran on our clock, which runs on while our own work keeps the page's
            // answers waiting: the page is ended only when none of them came back meanwhile.
            view->engine_->afterArrivedAnswers([weak, watch = view->silenceWatch_] {
                auto view = weak.lock();
                if (view && view->silenceWatch_ == watch) {
                    view->endUnresponsivePage();
                }
            });
        });
}

void UIWebView::cancelUnresponsivePageTimer() {
    ++silenceWatch_;
    if (unresponsivePageTimer_) {
        NSRunLoop::mainRunLoop().cancelTimer(*unresponsivePageTimer_);
        unresponsivePageTimer_.reset();
    }
}

void UIWebView::endUnresponsivePage() {
    if (!engine_) {
        return;
    }
    const std::string url = request_ && request_->URL() ? request_->URL()->absoluteString() : "";
    NSLog("UIWebView: the page %@ stopped answering; its process is ended", NSLogExcerpt(url));
    engine_->terminateWebProcess();
    pageStoppedAnswering_ = true;
    // The page went as any whose process ended: no bound of ours was passed.
    enginePageDidEnd(UIWebViewPageEnd::ProcessEnded);
    engineDidFailLoad(NSURLErrorWithCode(NSURLErrorTimedOut, url));
}

void UIWebView::enginePageDidEnd(UIWebViewPageEnd reason) {
    forgetPicture();
    if (auto delegate = delegate_.lock()) {
        auto keepAlive = self<UIWebView>();
        delegate->webViewPageDidEnd(*this, reason);
    }
}

void UIWebView::forgetPicture() {
    snapshot_.reset();
    pictureOutdated();
    setNeedsDisplay();
}
