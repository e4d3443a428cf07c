// The web-view engine on WebKitGTK: one WebKit web view in an off-screen GTK window on
// the X display (our own Xvfb when the process has none). WebKit dispatches on GLib's
// default main context, which the main run loop turns.
//
// Every navigation WebKit decides (the page's, its frames', script's location changes,
// link clicks, form submits, reloads, history moves) goes to the client first, with
// WebKit's navigation type, which numbers as the platform's. Navigations meant for a new
// window (target="_blank", window.open) are asked as such and, allowed, load here: the
// load WebKit then decides is not asked again, though a frame's navigation to the same URL
// is. (WebKit does not say which frame navigates: one that script starts without a user
// gesture just before that load's decision would be taken for it.) Page changes are
// watched by a script of ours in a script world of its own, which the page cannot see or
// disturb.
//
// A page's dialogs (alert, confirm, prompt, the question before leaving it) are answered
// at once, never shown: nobody is there to answer them, and a dialog left open would hold
// the page's script, and its load, for ever. An alert is dismissed, a confirm is false, a
// prompt is empty, and leaving the page is allowed; the log tells of them throttled.
//
// A navigation to a URL longer than kMaximumNavigationURLLength is refused before anything
// of it is copied, and logged by its length; refusals of URLs that cannot be read are
// logged throttled, quoting a short excerpt.
//
// Whether the page's process answers goes to the client, which may end the process: WebKit
// tells when its own watch finds it not answering, and from the first load on the engine
// also asks the page for a trivial script every couple of seconds of real time, since
// WebKit watches only while it waits for certain answers. Silence is told only once a load
// of the client's has committed a page: before that the process may be starting on a loaded
// machine, or the server slow, and the client's deadline for the load bounds that stage.
// An engine that goes ends its page's process at once rather than wait for the page to close
// (or, silent, never close), unless another view shares it: ending it would end their pages
// too, and their own watches decide.
//
// WebKit cannot end a process that is still starting: let go of, it runs on through its
// start-up (seconds on a busy machine) before it leaves. Views made and let go faster than
// that (a mediation list of many pages with short time-outs) would pile such processes up
// by the dozen; so while kMaximumEndingWebProcesses of gone views' processes still run, a
// load that would start another process waits for them (checked every
// kWaitingLoadRetryMilliseconds of real time), and a view that goes meanwhile never starts
// one.
// A process that ends unasked (it crashed, WebKit or the memory budget ended it for what it
// held, or a view sharing it ended it) fails the page: the client hears a load failure whether
// the load had finished or not, and a process ended for its memory is named in the log with
// the page it held. Each page tells the engine its process's id as it is made (through our
// web-process extension), which the memory budget watches from then on. When the budget ends
// the network process, every view's page ends the same way (ProcessEnded, each with a line),
// its own process ended or its page replaced by a blank one in a shared process: what it
// kept there (its Blobs, its frames' local storage) went with it. The next load works.
#pragma once

#include "platform/foundation/ThrottledLog.h"
#include "platform/webkit/UIWebViewDelegate.h"
#include "platform/webkit/WebKitMemoryBudget.h"
#include "platform/webkit/WebKitWebProcesses.h"
#include "platform/webkit/WebViewEngine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSError;

typedef struct _GCancellable GCancellable;
typedef struct _GError GError;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitScriptDialog WebKitScriptDialog;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitUserMessage WebKitUserMessage;
typedef struct _WebKitWebView WebKitWebView;

class WebKitEngine : public WebViewEngine {
public:
    // Browsers take no longer URL either; a page that makes one means harm.
    static constexpr size_t kMaximumNavigationURLLength = 2 << 20;
    static constexpr size_t kMaximumEndingWebProcesses = 2;
    static constexpr unsigned kWaitingLoadRetryMilliseconds = 50;
    // How often a page's process is asked to run a trivial script, in milliseconds of real
    // time: one that has not answered by the next time does not answer. WebKit watches the
    // process only while it waits for certain answers of its own (a load being stopped,
    // input), not while a page's script spins with nothing asked of it.
    static constexpr unsigned kProbeIntervalMilliseconds = 2000;

    // Fails when GTK cannot start: no display and no Xvfb to make one. An engine of a
    // shared process makes its view related to a live view of that name, which WebKit
    // then gives the same web process.
    static ErrorOr<std::unique_ptr<WebViewEngine>> make(WebViewEngineClient& client,
                                                        const std::string& sharedProcess);
    ~WebKitEngine() override;

    // Ends every engine's view and its own web process, as the program ends: their GL and
    // toolkit state must be gone before the libraries' clean-up at exit. An ended engine
    // does nothing more (its calls are ignored, it reports nothing).
    static void endAll();

    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) override;
    void loadRequest(const NSURLRequest& request) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    bool isLoading() const override;
    void evaluateJavaScript(const std::string& script, ScriptCompletion completion) override;
    void setSize(const CGSize& size, double scale) override;
    void takeSnapshot(bool opaque, SnapshotCompletion completion) override;
    void terminateWebProcess() override;
    void afterArrivedAnswers(std::function<void()> then) override;

    // What a failed load of `url` tells the delegate: NSURLErrorDomain codes for WebKit's,
    // GIO's and the resolver's errors (a cancelled load is NSURLErrorCancelled); null for
    // a load that stopped because its navigation was refused, which is no failure.
    static std::shared_ptr<NSError> errorForLoadFailure(const GError& error,
                                                        const std::string& url);

private:
    WebKitEngine(WebViewEngineClient& client, const std::string& sharedProcess);

    // Signal handlers.
    static int decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, int type,
                            WebKitEngine* engine);
    static GtkWidget* createWebView(WebKitWebView* view, WebKitNavigationAction* action,
                                    WebKitEngine* engine);
    static void loadChanged(WebKitWebView* view, int event, WebKitEngine* engine);
    static int loadFailed(WebKitWebView* view, int event, const char* uri, GError* error,
                          WebKitEngine* engine);
    static void pageChanged(WebKitUserContentManager* manager, void* result, WebKitEngine* engine);
    static void webProcessTerminated(WebKitWebView* view, int reason, WebKitEngine* engine);
    static int userMessageReceived(WebKitWebView* view, WebKitUserMessage* message,
                                   WebKitEngine* engine);
    static int answerScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog,
                                  WebKitEngine* engine);
    static void responsivenessChanged(WebKitWebView* view, void* property, WebKitEngine* engine);
    static int probe(void* engine);
    static int confirmSilence(void* engine);

    // Lets go of the view, its window and its watches (once; main thread).
    void end();
    // Stops the page for storing past the home's budget (see endPage): for storing itself
    // when `stored` (else for a page of its origin that did, which page not known).
    void stopForStorageBudget(bool stored);
    // Ends the page (its process ended, or its page replaced by a blank one when other views
    // share the process): the client hears the page ended for `reason` and its load failed
    // with `errorCode`.
    void endPage(UIWebViewPageEnd reason, long errorCode);
    // Ends every view's page, each with a line, when the memory budget has ended the network
    // process they went through: what they kept there is gone.
    static void endPagesOfNetworkProcess(const WebKitMemoryBudget::Ending& ending);
    // Tells the client of a change.
    void setResponsive(bool responsive);
    void startProbing();
    void stopProbing();
    void stopConfirmingSilence();
    // Whether a live view of another engine shares this view's web process.
    bool sharesWebProcess() const;
    // Runs a load of ours (which replaces one waiting), noting the web process it starts,
    // or has it wait (see above).
    void startLoad(std::function<void()> load);
    void stopWaitingLoad();

    // Asks the client about a navigation; false when it refuses (or its URL is unreadable).
    bool shouldStart(WebKitNavigationAction* action);
    // A navigation meant for a new window: asked as such, then loaded here.
    void openHere(WebKitNavigationAction* action);
    // Whether the navigation is the load openHere started for a new-window URL the client
    // allowed (which is then not asked again); true once at most for each such load.
    bool takeAllowedNewWindowLoad(WebKitNavigationAction* action);

    WebViewEngineClient& client_;
    // The name of the web process this engine's view shares; empty for one of its own.
    std::string sharedProcess_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* contentManager_ = nullptr;
    // Cancelled when the engine goes, so that answers still on their way come back empty.
    GCancellable* cancellable_ = nullptr;
    // The URL of a new-window navigation the client allowed, which WebKit then decides
    // again as this view's own load: that load is not asked twice. A load of our own
    // (loadRequest, reload, stopLoading ...) or the end of the page's process takes its
    // place, and the answer goes.
    std::string allowedNewWindowURL_;
    // Whether the load under way failed (WebKit reports it finished all the same).
    bool loadFailed_ = false;
    // The page the load under way asked for: WebKit refuses a port it blocks by finishing
    // the load on "about:blank", with no failure.
    std::string askedURL_;
    bool transparent_ = false;
    // A page may open dialogs in a loop: a line for the first, then one every so often.
    ThrottledLog dialogLog_;
    // So may it navigate where it cannot go.
    ThrottledLog refusedNavigationLog_;
    // Whether the page's process answered as the client was last told.
    bool responsive_ = true;
    // Whether a page has committed since the client's last load began: its silence is told
    // only from then on.
    bool committed_ = false;
    // The real-time timer that asks the page to answer, while it runs; whether the last
    // question was answered.
    unsigned probeSource_ = 0;
    bool probeAnswered_ = true;
    // The check that takes WebKit's word that the page went silent, while one waits.
    unsigned silenceCheckSource_ = 0;
    // The process the page runs in, as it told (none before it did, and once it ended).
    std::optional<WebKitWebProcesses::Process> webProcess_;
    // The web processes this engine's own loads started that still ran at its last load.
    std::vector<WebKitWebProcesses::Process> startedProcesses_;
    // A load waiting for gone views' processes to end, and the timer that tries it again.
    std::function<void()> waitingLoad_;
    unsigned waitingLoadSource_ = 0;
    // Whether this engine is ending its page's process: an end it did not ask for (a crash, or a
    // view sharing the process ending it) is the page's failure, which the client hears of.
    bool endingWebProcess_ = false;
    // Whether the view is loading the blank page that took the place of one stopped in a
    // shared process: its load is not the client's.
    bool blanking_ = false;
    // Whether the page was stopped for the storage budget (until the next load).
    bool stoppedForStorage_ = false;
    // The home's storage budget's watch of this view.
    unsigned budgetWatch_ = 0;
    // False once the engine is gone: a handler whose client let go of the engine (by
    // letting go of its web view) checks it before touching anything more.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
