#include "platform/webkit/WebKitEngine.h"

#include "platform/base/Check.h"
#include "platform/base/ProcessEnd.h"
#include "platform/base/ProcessEnvironment.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/webkit/WebKitHomeContext.h"
#include "platform/webkit/WebKitMemoryBudget.h"
#include "platform/webkit/WebKitStorageBudget.h"
#include "platform/webkit/WebKitWebProcesses.h"
#include "platform/webkit/WebViewEngineClient.h"
#include "platform/webkit/XvfbServer.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr const char* kPageChangedHandler = "pageChanged";
constexpr const char* kBlankPage = "about:blank";
constexpr const char* kScriptErrorDomain = "WebKitJavascriptError";
// What our web-process extension names the message in which a page tells its process's id.
constexpr const char* kWebProcessIdMessage = "web-process-id";
// Its page's frames wrote to storage (see WebKitStorageBudget::noteStorageUse).
constexpr const char* kStorageUsedMessage = "storage-used";

// Reports the document's size after the page first lays out and after each change of its
// content or viewport, at most once a frame's time, to the page-changed handler.
constexpr const char* kPageWatcher = R"JS((() => {
    let scheduled = false;
    const report = () => {
        scheduled = false;
        const root = document.documentElement;
        window.webkit.messageHandlers.pageChanged.postMessage(
            [root ? root.scrollWidth : 0, root ? root.scrollHeight : 0]);
    };
    const schedule = () => {
        if (!scheduled) {
            scheduled = true;
            setTimeout(report, 16);
        }
    };
    new MutationObserver(schedule).observe(document,
        {subtree: true, childList: true, attributes: true, characterData: true});
    addEventListener('load', schedule);
    addEventListener('resize', schedule);
    schedule();
})();)JS";

// How often at most the log tells of a page's dialogs, and of its refused navigations, in
// seconds.
constexpr double kDialogLogPeriod = 10;
constexpr double kRefusedNavigationLogPeriod = 10;

// The page's answers reach us through WebKit's dispatch on the main context, below the
// priority of our run loop's tasks: a page is judged silent only at a lower priority
// still, once every answer that came back has been heard. Judged at the wall clock's
// word, a page would be found dead for as long as our own work kept its answer waiting.
constexpr int kListeningPriority = G_PRIORITY_LOW;

// A document larger than this is reported at this size: pages choose what they report.
constexpr double kMaximumContentExtent = 1e6;

// Written before the threads start: GTK starts with the first web view, when they run.
const ProcessEnvironment::Registration kWebKitEngineEnvironment([] {
    // No assistive technology listens to an off-screen window: GTK need not look for its
    // bus (unless the user's environment says otherwise).
    setenv("NO_AT_BRIDGE", "1", 0);
    // Nor does anyone change the desktop's settings for it: GTK keeps them in memory rather
    // than in dconf's file in the user's folders (the web processes inherit the choice).
    setenv("GSETTINGS_BACKEND", "memory", 0);
});

// Starts GTK on a display once per process; the outcome stands for the process's life.
ErrorOr<void> startToolkit() {
    static ErrorOr<void> started = []() -> ErrorOr<void> {
        const auto display = TRY(XvfbServer::ensureDisplay());
        // The program reads and writes its numbers in the C locale: GTK would switch the
        // whole process to the user's as the first view starts, beside the running threads.
        gtk_disable_setlocale();
        if (!gtk_init_check(nullptr, nullptr)) {
            return makeError("WebKitEngine", 1, "GTK cannot open the display " + display);
        }
        return {};
    }();
    return started;
}

std::string textOf(JSCValue* value) {
    if (!jsc_value_is_string(value) && !jsc_value_is_number(value) &&
        !jsc_value_is_boolean(value)) {
        return "";
    }
    char* text = jsc_value_to_string(value);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// The picture as a CGImage of cairo's ARGB32 pixels, whatever kind of surface it is.
CGImageRef imageOfSurface(cairo_surface_t* surface) {
    int width = 0;
    int height = 0;
    // WebKit's pictures are such pixels already: they are copied once, row by row, rather
    // than painted into a surface of our own first.
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        cairo_surface_flush(surface);
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        if (width <= 0 || height <= 0 || !data) {
            return nullptr;
        }
        const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        return CGImage::createFilled(
            static_cast<size_t>(width), static_cast<size_t>(height),
            CGImagePixelFormat::ARGB32Premultiplied, rowBytes, [&](uint8_t* pixels) {
                for (int y = 0; y < height; ++y) {
                    std::memcpy(pixels + static_cast<size_t>(y) * rowBytes,
                                data + static_cast<size_t>(y) * stride, rowBytes);
                }
                return true;
            });
    }
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
    } else {
        double x1, y1, x2, y2;
        cairo_t* probe = cairo_create(surface);
        cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
        cairo_destroy(probe);
        width = static_cast<int>(x2 - x1);
        height = static_cast<int>(y2 - y1);
    }
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    auto stride = static_cast<size_t>(cairo_image_surface_get_stride(copy));
    const uint8_t* data = cairo_image_surface_get_data(copy);
    std::vector<uint8_t> pixels(data, data + stride * static_cast<size_t>(height));
    cairo_surface_destroy(copy);
    return CGImage::create(static_cast<size_t>(width), static_cast<size_t>(height),
                           CGImagePixelFormat::ARGB32Premultiplied, stride, std::move(pixels));
}

// The live views of each shared web process, by its name (main thread only). A new view
// of a name is made related to one of them, which puts its page in their process.
std::map<std::string, std::vector<WebKitWebView*>>& sharedProcessViews() {
    static auto* views = new std::map<std::string, std::vector<WebKitWebView*>>;
    return *views;
}

// The web processes of engines that have gone, which may still be starting (main thread
// only): WebKit ends a process that has finished starting with its view, but one still
// starting runs on through its start-up (seconds on a busy machine) before it sees that
// and leaves.
std::vector<WebKitWebProcesses::Process>& endingProcesses() {
    static auto* processes = new std::vector<WebKitWebProcesses::Process>;
    return *processes;
}

// Leaves in `processes` those that still run, each read by itself.
void forgetEnded(std::vector<WebKitWebProcesses::Process>& processes) {
    std::erase_if(processes,
                  [](const auto& process) { return !WebKitWebProcesses::isRunning(process); });
}

// Our web processes as the last load that looked saw them after it started (main thread
// only): what the next load compares with to tell the process it starts, without reading
// them all again first. Not current once a load of a shared process (which may start one
// and does not look) has come between.
struct SeenWebProcesses {
    std::vector<WebKitWebProcesses::Process> processes;
    bool current = false;
};

SeenWebProcesses& seenWebProcesses() {
    static auto* seen = new SeenWebProcesses;
    return *seen;
}

// A request held by a load waiting to start.
std::shared_ptr<WebKitURIRequest> heldRequest(WebKitURIRequest* request) {
    g_object_ref(request);
    return std::shared_ptr<WebKitURIRequest>(request,
                                             [](WebKitURIRequest* held) { g_object_unref(held); });
}

// Every engine whose view is alive, oldest first (main thread only).
std::vector<WebKitEngine*>& liveEngines() {
    static auto* engines = new std::vector<WebKitEngine*>;
    return *engines;
}

const ProcessEnd::Registration kWebKitEngineEnd(ProcessEnd::Stage::WebViews, &WebKitEngine::endAll);

// A completion on its way through a GAsyncReadyCallback.
template <class Completion> struct Pending { Completion completion; };

} // namespace

ErrorOr<std::unique_ptr<WebViewEngine>> WebKitEngine::make(WebViewEngineClient& client,
                                                           const std::string& sharedProcess) {
    TRY(startToolkit());
    return std::unique_ptr<WebViewEngine>(new WebKitEngine(client, sharedProcess));
}

WebKitEngine::WebKitEngine(WebViewEngineClient& client, const std::string& sharedProcess)
    : client_(client), sharedProcess_(sharedProcess),
      dialogLog_("WebKitEngine: page dialogs", kDialogLogPeriod),
      refusedNavigationLog_("WebKitEngine: refused navigations", kRefusedNavigationLogPeriod) {
    cancellable_ = g_cancellable_new();
    contentManager_ = webkit_user_content_manager_new();
    // The page watcher runs in a script world of the program's own, out of the pages' sight.
    const std::string world = NSBundle::mainBundle()->bundleName();
    g_signal_connect(contentManager_, "script-message-received::pageChanged",
                     G_CALLBACK(&WebKitEngine::pageChanged), this);
    webkit_user_content_manager_register_script_message_handler_in_world(
        contentManager_, kPageChangedHandler, world.c_str());
    WebKitUserScript* watcher = webkit_user_script_new_for_world(
        kPageWatcher, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, world.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager_, watcher);
    webkit_user_script_unref(watcher);

    // A view related to a live one of the same shared process gets its web process; the
    // user content stays this engine's own (its watcher reports to this engine alone). The
    // related view must be of this home's context, as the new one is.
    WebKitWebContext* context = WebKitHomeContext::current();
    std::vector<WebKitWebView*>* sharing =
        sharedProcess_.empty() ? nullptr : &sharedProcessViews()[sharedProcess_];
    WebKitWebView* related = nullptr;
    if (sharing) {
        auto found = std::find_if(sharing->begin(), sharing->end(), [&](WebKitWebView* view) {
            return webkit_web_view_get_context(view) == context;
        });
        related = found != sharing->end() ? *found : nullptr;
    }
    view_ =
        WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager",
                                               contentManager_, "related-view", related, nullptr)
                                : g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager",
                                               contentManager_, "web-context", context, nullptr));
    if (sharing) {
        sharing->push_back(view_);
    }
    // Pages may open windows from script: each such navigation goes to the client, which
    // decides, and an allowed one loads in this view.
    webkit_settings_set_javascript_can_open_windows_automatically(
        webkit_web_view_get_settings(view_), TRUE);
    // Pages are painted in software: there is no GPU under the display server, and GL
    // compositing through its software rasteriser costs each web process about 16 MB of its
    // own (a third of what a banner's process holds) and draws nothing an ad needs.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitStorageBudget::limitSettings(webkit_web_view_get_settings(view_));
    budgetWatch_ = WebKitStorageBudget::watch(view_, [this, alive = alive_](bool stored) {
        if (*alive) {
            stopForStorageBudget(stored);
        }
    });
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebKitEngine::decidePolicy), this);
    g_signal_connect(view_, "create", G_CALLBACK(&WebKitEngine::createWebView), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&WebKitEngine::loadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(&WebKitEngine::loadFailed), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(&WebKitEngine::webProcessTerminated), this);
    g_signal_connect(view_, "user-message-received", G_CALLBACK(&WebKitEngine::userMessageReceived),
                     this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(&WebKitEngine::answerScriptDialog), this);
    g_signal_connect(view_, "notify::is-web-process-responsive",
                     G_CALLBACK(&WebKitEngine::responsivenessChanged), this);
    window_ = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    liveEngines().push_back(this);
    WebKitMemoryBudget::setNetworkProcessEndHandler(&WebKitEngine::endPagesOfNetworkProcess);
}

WebKitEngine::~WebKitEngine() {
    end();
}

void WebKitEngine::endAll() {
    // Ending one may let go of another (a page's opener): each is taken off before it ends.
    while (!liveEngines().empty()) {
        liveEngines().back()->end();
    }
}

void WebKitEngine::end() {
    // The toolkit is the main thread's: ending a view elsewhere kills the process later, far
    // from the release that did it.
    CHECK_ON_MAIN_THREAD();
    if (!view_) {
        return;
    }
    std::erase(liveEngines(), this);
    WebKitStorageBudget::unwatch(budgetWatch_);
    *alive_ = false;
    g_cancellable_cancel(cancellable_);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(contentManager_, this);
    // The page's process is ended with it. Left to WebKit, a process outlives its view for
    // as long as its page takes to close, for ever when the page spins in its script, and
    // through its whole start-up when it is new: views made and let go faster than a
    // process starts (a mediation list of many pages with short time-outs) would pile
    // processes up by the dozen. A process other views share goes on serving them, and a
    // page of theirs may merely be slow: their own watches end it if it stays silent past
    // their limit.
    stopProbing();
    const bool ownProcess = !sharesWebProcess();
    if (ownProcess) {
        webkit_web_view_terminate_web_process(view_);
    }
    if (!sharedProcess_.empty()) {
        auto& sharing = sharedProcessViews()[sharedProcess_];
        std::erase(sharing, view_);
        if (sharing.empty()) {
            sharedProcessViews().erase(sharedProcess_);
        }
    }
    // The window owns the web view.
    gtk_widget_destroy(window_);
    // WebKit ends only a process that has finished starting: one still starting runs on
    // through its start-up, and new views wait for such processes to go.
    if (ownProcess) {
        auto& ending = endingProcesses();
        ending.insert(ending.end(), startedProcesses_.begin(), startedProcesses_.end());
    }
    startedProcesses_.clear();
    stopWaitingLoad();
    g_object_unref(contentManager_);
    g_object_unref(cancellable_);
    window_ = nullptr;
    view_ = nullptr;
    contentManager_ = nullptr;
    cancellable_ = nullptr;
}

void WebKitEngine::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    if (!view_) {
        return;
    }
    allowedNewWindowURL_.clear();
    startLoad([this, html, baseURL] {
        webkit_web_view_load_html(view_, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
    });
}

void WebKitEngine::loadRequest(const NSURLRequest& request) {
    if (!view_) {
        return;
    }
    allowedNewWindowURL_.clear();
    WebKitURIRequest* uriRequest = webkit_uri_request_new(request.URL()->absoluteString().c_str());
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uriRequest)) {
        for (const auto& [name, value] : request.allHTTPHeaderFields()) {
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
        }
    }
    startLoad([this, held = heldRequest(uriRequest)] {
        webkit_web_view_load_request(view_, held.get());
    });
    g_object_unref(uriRequest);
}

void WebKitEngine::stopLoading() {
    if (!view_) {
        return;
    }
    allowedNewWindowURL_.clear();
    stopWaitingLoad();
    webkit_web_view_stop_loading(view_);
}

void WebKitEngine::reload() {
    if (!view_) {
        return;
    }
    allowedNewWindowURL_.clear();
    startLoad([this] { webkit_web_view_reload(view_); });
}

void WebKitEngine::goBack() {
    if (!view_) {
        return;
    }
    allowedNewWindowURL_.clear();
    startLoad([this] { webkit_web_view_go_back(view_); });
}

void WebKitEngine::goForward() {
    if (!view_) {
        return;
    }
    allowedNewWindowURL_.clear();
    startLoad([this] { webkit_web_view_go_forward(view_); });
}

bool WebKitEngine::canGoBack() const {
    return view_ && webkit_web_view_can_go_back(view_);
}

bool WebKitEngine::canGoForward() const {
    return view_ && webkit_web_view_can_go_forward(view_);
}

bool WebKitEngine::isLoading() const {
    return view_ && (waitingLoad_ || webkit_web_view_is_loading(view_));
}

void WebKitEngine::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
    if (!view_) {
        return;
    }
    auto* pending = new Pending<ScriptCompletion>{std::move(completion)};
    webkit_web_view_evaluate_javascript(
        view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending<ScriptCompletion>> pending(
                static_cast<Pending<ScriptCompletion>*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (!value) {
                auto failure = makeError(kScriptErrorDomain, error ? error->code : 0,
                                         error ? error->message : "the script did not run");
                g_clear_error(&error);
                pending->completion(failure);
                return;
            }
            std::string text = textOf(value);
            g_object_unref(value);
            pending->completion(std::move(text));
        },
        pending);
}

void WebKitEngine::setSize(const CGSize& size, double scale) {
    if (!view_) {
        return;
    }
    // The widget has the pixels and the page is zoomed by the scale: it lays out in the
    // points it was given and paints every point with scale x scale pixels of its own.
    const double pixelsPerPoint = scale > 0 ? scale : 1;
    int width = std::max(1, static_cast<int>(std::lround(size.width * pixelsPerPoint)));
    int height = std::max(1, static_cast<int>(std::lround(size.height * pixelsPerPoint)));
    webkit_web_view_set_zoom_level(view_, pixelsPerPoint);
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
}

void WebKitEngine::takeSnapshot(bool opaque, SnapshotCompletion completion) {
    if (!view_) {
        return;
    }
    if (transparent_ == opaque) {
        transparent_ = !opaque;
        GdkRGBA background = {1, 1, 1, opaque ? 1.0 : 0.0};
        webkit_web_view_set_background_color(view_, &background);
    }
    auto* pending = new Pending<SnapshotCompletion>{std::move(completion)};
    webkit_web_view_get_snapshot(
        view_, WEBKIT_SNAPSHOT_REGION_VISIBLE,
        opaque ? WEBKIT_SNAPSHOT_OPTIONS_NONE : WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND,
        cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending<SnapshotCompletion>> pending(
                static_cast<Pending<SnapshotCompletion>*>(data));
            GError* error = nullptr;
            cairo_surface_t* surface =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
            g_clear_error(&error);
            if (!surface) {
                pending->completion(nullptr);
                return;
            }
            CGImageRef image = imageOfSurface(surface);
            cairo_surface_destroy(surface);
            pending->completion(std::move(image));
        },
        pending);
}

void WebKitEngine::terminateWebProcess() {
    if (!view_) {
        return;
    }
    // Nothing is left to watch until the next load starts a process.
    stopProbing();
    // WebKit tells every view of the process of its end before it returns.
    endingWebProcess_ = true;
    webkit_web_view_terminate_web_process(view_);
    endingWebProcess_ = false;
    setResponsive(true);
}

void WebKitEngine::stopForStorageBudget(bool stored) {
    // Once a page: its stores may still be counted while they go.
    if (std::exchange(stoppedForStorage_, true)) {
        return;
    }
    endPage(stored ? UIWebViewPageEnd::StorageBound : UIWebViewPageEnd::OriginStorageBound,
            NSURLErrorDataLengthExceedsMaximum);
}

void WebKitEngine::endPage(UIWebViewPageEnd reason, long errorCode) {
    const char* uri = webkit_web_view_get_uri(view_);
    const std::string url = uri ? uri : "";
    auto alive = alive_;
    if (sharesWebProcess()) {
        // Ending the process would end the pages of the views sharing it: the page gives way
        // to a blank one instead, which the client does not hear of.
        stopWaitingLoad();
        stopProbing();
        allowedNewWindowURL_.clear();
        blanking_ = true;
        webkit_web_view_load_uri(view_, kBlankPage);
    } else {
        terminateWebProcess();
    }
    if (*alive) {
        client_.enginePageDidEnd(reason);
    }
    if (*alive) {
        client_.engineDidFailLoad(NSURLErrorWithCode(errorCode, url));
    }
}

void WebKitEngine::endPagesOfNetworkProcess(const WebKitMemoryBudget::Ending& ending) {
    // Ending a page may let go of other engines (its client's): each is looked at only while
    // it lives.
    std::vector<std::pair<WebKitEngine*, std::shared_ptr<bool>>> engines;
    for (WebKitEngine* engine : liveEngines()) {
        engines.emplace_back(engine, engine->alive_);
    }
    for (const auto& [engine, alive] : engines) {
        // A view that shows no page (none loaded yet, or its page ended and failed already)
        // has nothing of it to lose.
        const char* uri = *alive ? webkit_web_view_get_uri(engine->view_) : nullptr;
        if (!uri || engine->blanking_ || engine->loadFailed_) {
            continue;
        }
        if (ending.bound == WebKitMemoryBudget::Bound::Total) {
            NSLog("WebKitEngine: the page %@ went with the network process, ended as the largest "
                  "when the web engine's processes together held %u MiB of %u",
                  NSLogExcerpt(uri), ending.heldMB, ending.limitMB);
        } else {
            NSLog("WebKitEngine: the page %@ went with the network process, ended for the %u MiB "
                  "it held of %u",
                  NSLogExcerpt(uri), ending.heldMB, ending.limitMB);
        }
        // Which page filled it is not known: none is taken as past the bound.
        engine->endPage(UIWebViewPageEnd::ProcessEnded, NSURLErrorUnknown);
    }
}

void WebKitEngine::afterArrivedAnswers(std::function<void()> then) {
    // Nothing of the engine is kept: `then` may outlive it.
    using Then = std::function<void()>;
    g_idle_add_full(
        kListeningPriority,
        [](gpointer data) -> gboolean {
            (*static_cast<Then*>(data))();
            return G_SOURCE_REMOVE;
        },
        new Then(std::move(then)), [](gpointer data) { delete static_cast<Then*>(data); });
}

void WebKitEngine::startLoad(std::function<void()> load) {
    stopWaitingLoad();
    committed_ = false;
    blanking_ = false;
    stoppedForStorage_ = false;
    // A shared process is not this engine's to count.
    if (!sharedProcess_.empty()) {
        seenWebProcesses().current = false;
        load();
        return;
    }
    // Those that have ended meanwhile are forgotten.
    forgetEnded(startedProcesses_);
    forgetEnded(endingProcesses());
    // A view whose process still runs loads into it: no process starts.
    if (!startedProcesses_.empty()) {
        load();
        return;
    }
    // A load starts a process when the view has none running; while too many of gone views
    // are still on their way out, it waits for them.
    if (endingProcesses().size() >= kMaximumEndingWebProcesses) {
        waitingLoad_ = std::move(load);
        waitingLoadSource_ = g_timeout_add(
            kWaitingLoadRetryMilliseconds,
            [](gpointer data) -> gboolean {
                auto* engine = static_cast<WebKitEngine*>(data);
                engine->waitingLoadSource_ = 0;
                engine->startLoad(std::exchange(engine->waitingLoad_, nullptr));
                return G_SOURCE_REMOVE;
            },
            this);
        return;
    }
    auto& seen = seenWebProcesses();
    if (!seen.current) {
        seen.processes = WebKitWebProcesses::running();
        seen.current = true;
    }
    load();
    auto after = WebKitWebProcesses::running();
    startedProcesses_ = WebKitWebProcesses::startedBetween(seen.processes, after);
    seen.processes = std::move(after);
}

void WebKitEngine::stopWaitingLoad() {
    waitingLoad_ = nullptr;
    if (waitingLoadSource_ != 0) {
        g_source_remove(waitingLoadSource_);
        waitingLoadSource_ = 0;
    }
}

bool WebKitEngine::sharesWebProcess() const {
    if (sharedProcess_.empty()) {
        return false;
    }
    auto found = sharedProcessViews().find(sharedProcess_);
    return found != sharedProcessViews().end() &&
           std::any_of(found->second.begin(), found->second.end(),
                       [this](WebKitWebView* other) { return other != view_; });
}

bool WebKitEngine::shouldStart(WebKitNavigationAction* action) {
    WebKitURIRequest* uriRequest = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(uriRequest);
    // Measured where WebKit keeps it: a longer one is never copied.
    const size_t length = uri ? std::strlen(uri) : 0;
    if (length > kMaximumNavigationURLLength) {
        refusedNavigationLog_.write(NSString::stringWithFormat(
            "WebKitEngine: refused a navigation to a URL of %lu bytes (at most %lu)",
            static_cast<unsigned long>(length),
            static_cast<unsigned long>(kMaximumNavigationURLLength)));
        return false;
    }
    auto url = NSURL::URLWithString(uri ? std::string(uri, length) : "");
    if (!url) {
        refusedNavigationLog_.write(
            NSString::stringWithFormat("WebKitEngine: refused a navigation to a URL that cannot "
                                       "be read: %@",
                                       NSLogExcerpt(uri ? uri : "")));
        return false;
    }
    // WebKit's navigation types carry the platform's numbers.
    auto type = static_cast<UIWebViewNavigationType>(
        std::clamp(static_cast<int>(webkit_navigation_action_get_navigation_type(action)), 0,
                   static_cast<int>(UIWebViewNavigationType::Other)));
    // The request as it will be sent: WebKit adds its User-Agent only when it fetches, so
    // the decision would not see it.
    auto request = NSMutableURLRequest::requestWithURL(url);
    if (const char* userAgent =
            webkit_settings_get_user_agent(webkit_web_view_get_settings(view_))) {
        request->setValueForHTTPHeaderField(std::string(userAgent), "User-Agent");
    }
    return client_.engineShouldStartNavigation(request, type);
}

void WebKitEngine::openHere(WebKitNavigationAction* action) {
    auto alive = alive_;
    if (!shouldStart(action) || !*alive) {
        return;
    }
    WebKitURIRequest* uriRequest = webkit_navigation_action_get_request(action);
    allowedNewWindowURL_ = webkit_uri_request_get_uri(uriRequest);
    startLoad([this, held = heldRequest(uriRequest)] {
        webkit_web_view_load_request(view_, held.get());
    });
}

bool WebKitEngine::takeAllowedNewWindowLoad(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // WebKit asks about our own load as a plain navigation: no user gesture, no redirect. A
    // frame's navigation to the same URL may be decided before it (a click's handler that
    // also sets an iframe's source): that one is asked like any other, and the client's
    // answer for the new window waits for the load it was given for.
    if (allowedNewWindowURL_.empty() || !uri || allowedNewWindowURL_ != uri ||
        webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_OTHER ||
        webkit_navigation_action_is_user_gesture(action) ||
        webkit_navigation_action_is_redirect(action)) {
        return false;
    }
    allowedNewWindowURL_.clear();
    return true;
}

int WebKitEngine::decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type,
                               WebKitEngine* engine) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (engine->blanking_) {
        // Nothing the stopped page asks for goes on; the blank page does.
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
            uri == std::string_view(kBlankPage)) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    // Held across the client's answer, which may let go of this engine.
    g_object_ref(decision);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        engine->openHere(action);
    } else {
        if (engine->takeAllowedNewWindowLoad(action) || engine->shouldStart(action)) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
    }
    g_object_unref(decision);
    return TRUE;
}

GtkWidget* WebKitEngine::createWebView(WebKitWebView*, WebKitNavigationAction* action,
                                       WebKitEngine* engine) {
    engine->openHere(action);
    return nullptr;
}

void WebKitEngine::loadChanged(WebKitWebView* view, int event, WebKitEngine* engine) {
    // The last page's notes of its writes arrived before its end was committed. The blank
    // page put in place of an ended one is none of the client's: the ended page's record
    // stands (a page stopped for what it stored stays known as its origin's writer).
    if (event == WEBKIT_LOAD_COMMITTED && !engine->blanking_) {
        WebKitStorageBudget::notePageCommitted(engine->budgetWatch_);
    }
    if (engine->blanking_) {
        engine->blanking_ = event != WEBKIT_LOAD_FINISHED;
        return;
    }
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_STARTED) {
        engine->loadFailed_ = false;
        engine->askedURL_ = uri ? uri : "";
        // The new page is watched afresh: the client forgets the last one's silence.
        engine->stopProbing();
        engine->responsive_ = true;
        engine->startProbing();
        engine->client_.engineDidStartLoad(uri ? uri : "");
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        // Silence WebKit told of while the page was starting was not taken: it counts now.
        if (!std::exchange(engine->committed_, true) &&
            !webkit_web_view_get_is_web_process_responsive(view)) {
            responsivenessChanged(view, nullptr, engine);
        }
    } else if (event == WEBKIT_LOAD_FINISHED && !engine->loadFailed_ && uri &&
               uri == std::string_view(kBlankPage) && engine->askedURL_ != kBlankPage) {
        // The page asked for never committed (a port the engine will not connect to): the
        // load failed, though WebKit finished it on a blank page and said nothing else.
        engine->loadFailed_ = true;
        engine->client_.engineDidFailLoad(
            NSURLErrorWithCode(NSURLErrorCannotConnectToHost, engine->askedURL_));
    } else if (event == WEBKIT_LOAD_FINISHED && !engine->loadFailed_) {
        WebKitWebResource* page = webkit_web_view_get_main_resource(view);
        WebKitURIResponse* answer = page ? webkit_web_resource_get_response(page) : nullptr;
        const long status =
            answer ? static_cast<long>(webkit_uri_response_get_status_code(answer)) : 0;
        engine->client_.engineDidFinishLoad(uri ? uri : "", status);
    }
}

int WebKitEngine::loadFailed(WebKitWebView*, int, const char* uri, GError* error,
                             WebKitEngine* engine) {
    if (engine->blanking_) {
        return TRUE;
    }
    engine->loadFailed_ = true;
    if (auto failure = errorForLoadFailure(*error, uri ? uri : "")) {
        engine->client_.engineDidFailLoad(failure);
    }
    // Handled: WebKit would otherwise load an error page of its own.
    return TRUE;
}

void WebKitEngine::pageChanged(WebKitUserContentManager*, void* message, WebKitEngine* engine) {
    JSCValue* value =
        webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(message));
    if (!jsc_value_is_array(value)) {
        return;
    }
    double extents[2] = {0, 0};
    for (guint i = 0; i < 2; ++i) {
        JSCValue* item = jsc_value_object_get_property_at_index(value, i);
        double extent = jsc_value_is_number(item) ? jsc_value_to_double(item) : 0;
        g_object_unref(item);
        extents[i] = std::isfinite(extent) ? std::clamp(extent, 0.0, kMaximumContentExtent) : 0;
    }
    engine->client_.engineContentDidChange(CGSizeMake(extents[0], extents[1]));
}

void WebKitEngine::webProcessTerminated(WebKitWebView* view, int reason, WebKitEngine* engine) {
    // The load a new window's answer was for went with the process.
    engine->allowedNewWindowURL_.clear();
    engine->loadFailed_ = true;
    const auto ending =
        engine->webProcess_ ? WebKitMemoryBudget::endingOf(*engine->webProcess_) : std::nullopt;
    engine->webProcess_.reset();
    // Ended on purpose (terminateWebProcess): whoever ended it tells of it.
    if (engine->endingWebProcess_) {
        return;
    }
    // Crashed, ended by WebKit past the context's memory limit or by the memory budget, or
    // ended by a view sharing it ("by API" for every page of the process): the page is gone,
    // loaded or not, and nothing is left to watch until the next load.
    const std::string uri = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
    const bool memoryBound = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT || ending;
    // A process other pages share holds them all: which of them held the memory is not known,
    // and none is taken as past the bound (its creative would be barred for an innocent one).
    const bool shared = engine->sharesWebProcess();
    if (memoryBound && shared) {
        NSLog("WebKitEngine: the page %@ went with the web process it shared, ended for the "
              "memory it held",
              NSLogExcerpt(uri));
    } else if (ending && ending->bound == WebKitMemoryBudget::Bound::Total) {
        NSLog("WebKitEngine: the page %@ was ended with its process, the largest when the web "
              "engine's processes together held %u MiB of %u",
              NSLogExcerpt(uri), ending->heldMB, ending->limitMB);
    } else if (memoryBound) {
        NSLog("WebKitEngine: the page %@ held more memory than a web process may; its process "
              "was ended",
              NSLogExcerpt(uri));
    } else {
        NSLog("WebKitEngine: the page's web process ended (%d)", reason);
    }
    engine->stopProbing();
    auto alive = engine->alive_;
    engine->setResponsive(true);
    if (!*alive) {
        return;
    }
    engine->client_.enginePageDidEnd(memoryBound && !shared ? UIWebViewPageEnd::MemoryBound
                                                            : UIWebViewPageEnd::ProcessEnded);
    // Whoever showed the page may have let its view go on hearing of the end.
    if (!*alive) {
        return;
    }
    engine->client_.engineDidFailLoad(NSURLErrorWithCode(NSURLErrorUnknown, uri));
}

int WebKitEngine::userMessageReceived(WebKitWebView*, WebKitUserMessage* message,
                                      WebKitEngine* engine) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    const char* name = webkit_user_message_get_name(message);
    if (g_strcmp0(name, kStorageUsedMessage) == 0 && parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE_BOOLEAN)) {
        WebKitStorageBudget::noteStorageUse(engine->budgetWatch_,
                                            g_variant_get_boolean(parameters));
        return TRUE;
    }
    if (g_strcmp0(name, kWebProcessIdMessage) != 0 || !parameters ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT32)) {
        return FALSE;
    }
    engine->webProcess_ =
        WebKitMemoryBudget::noteWebProcess(static_cast<pid_t>(g_variant_get_uint32(parameters)));
    return TRUE;
}

int WebKitEngine::answerScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                     WebKitEngine* engine) {
    const char* answered = "alert dismissed";
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        answered = "confirm answered false";
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        webkit_script_dialog_prompt_set_text(dialog, "");
        answered = "prompt answered empty";
        break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        // A page may not keep itself in the view.
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        answered = "leaving the page allowed";
        break;
    }
    const char* message = webkit_script_dialog_get_message(dialog);
    engine->dialogLog_.write(
        NSString::stringWithFormat("WebKitEngine: a page's dialog not shown (%@): %@", answered,
                                   NSLogExcerpt(message ? message : "")));
    // Handled: WebKit would otherwise show it and wait for an answer. Not kept, the dialog
    // closes with these answers when this returns.
    return TRUE;
}

void WebKitEngine::responsivenessChanged(WebKitWebView* view, void*, WebKitEngine* engine) {
    if (webkit_web_view_get_is_web_process_responsive(view)) {
        engine->stopConfirmingSilence();
        engine->setResponsive(true);
        return;
    }
    // WebKit's watch runs on the wall clock, at a higher priority than the answers it waits
    // for: while our own work keeps the main context busy, an answer that came back sits
    // undelivered and WebKit finds the page silent. Its word is taken once everything more
    // urgent has run, that answer included.
    if (engine->silenceCheckSource_ == 0) {
        engine->silenceCheckSource_ =
            g_idle_add_full(kListeningPriority, &WebKitEngine::confirmSilence, engine, nullptr);
    }
}

int WebKitEngine::confirmSilence(void* data) {
    auto* engine = static_cast<WebKitEngine*>(data);
    engine->silenceCheckSource_ = 0;
    if (!webkit_web_view_get_is_web_process_responsive(engine->view_)) {
        engine->setResponsive(false);
    }
    return G_SOURCE_REMOVE;
}

void WebKitEngine::setResponsive(bool responsive) {
    // Until the client's load has committed a page, the process may be starting on a loaded
    // machine or waiting on a slow server: that stage is bounded by the client's deadline for
    // the load, and the process is not taken for one spinning in a script.
    if (!responsive && !committed_) {
        return;
    }
    if (responsive_ != responsive) {
        responsive_ = responsive;
        client_.engineResponsivenessDidChange(responsive);
    }
}

void WebKitEngine::startProbing() {
    if (probeSource_ == 0) {
        probeAnswered_ = true;
        probeSource_ = g_timeout_add_full(kListeningPriority, kProbeIntervalMilliseconds,
                                          &WebKitEngine::probe, this, nullptr);
    }
}

void WebKitEngine::stopProbing() {
    if (probeSource_ != 0) {
        g_source_remove(probeSource_);
        probeSource_ = 0;
    }
    stopConfirmingSilence();
}

void WebKitEngine::stopConfirmingSilence() {
    if (silenceCheckSource_ != 0) {
        g_source_remove(silenceCheckSource_);
        silenceCheckSource_ = 0;
    }
}

int WebKitEngine::probe(void* data) {
    auto* engine = static_cast<WebKitEngine*>(data);
    if (!engine->probeAnswered_) {
        engine->setResponsive(false);
        return G_SOURCE_CONTINUE;
    }
    engine->probeAnswered_ = false;
    engine->evaluateJavaScript("0", [engine, alive = engine->alive_](ErrorOr<std::string> answer) {
        // An error says the process went or the engine did, which is no answer: the end of
        // the process is heard of on its own.
        if (*alive && !answer.hasError()) {
            engine->probeAnswered_ = true;
            engine->setResponsive(true);
        }
    });
    return G_SOURCE_CONTINUE;
}

std::shared_ptr<NSError> WebKitEngine::errorForLoadFailure(const GError& error,
                                                           const std::string& url) {
    long code = NSURLErrorUnknown;
    if (error.domain == WEBKIT_POLICY_ERROR) {
        if (error.code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) {
            return nullptr;
        }
        if (error.code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) {
            code = NSURLErrorUnsupportedURL;
        }
    } else if (error.domain == WEBKIT_NETWORK_ERROR) {
        if (error.code == WEBKIT_NETWORK_ERROR_CANCELLED) {
            code = NSURLErrorCancelled;
        } else if (error.code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) {
            code = NSURLErrorUnsupportedURL;
        }
    } else if (error.domain == G_IO_ERROR) {
        switch (error.code) {
        case G_IO_ERROR_CANCELLED:
            code = NSURLErrorCancelled;
            break;
        case G_IO_ERROR_TIMED_OUT:
            code = NSURLErrorTimedOut;
            break;
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            code = NSURLErrorCannotConnectToHost;
            break;
        case G_IO_ERROR_CONNECTION_CLOSED:
            code = NSURLErrorNetworkConnectionLost;
            break;
        default:
            break;
        }
    } else if (error.domain == G_RESOLVER_ERROR) {
        code = NSURLErrorCannotFindHost;
    } else if (error.domain == G_TLS_ERROR) {
        code = NSURLErrorSecureConnectionFailed;
    }
    std::string host;
    if (auto parsed = NSURL::URLWithString(url)) {
        host = parsed->host();
    }
    return NSURLErrorWithCode(code, url, host);
}
