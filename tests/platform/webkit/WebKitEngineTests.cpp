// The web view on the real engine (WebKitGTK, on our own X server when there is no
// display): page loads, navigations reaching the delegate and refused ones never loading,
// synchronous scripts, the page's pixels in the view tree. The engine works in a process
// of its own, in real time: these tests wait for its answers with a generous limit.
// Also: how the engines of one shared web process fare when one of them ends it or goes,
// and how the engine's load errors read to the delegate.
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessEnd.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"
#include "platform/webkit/WebKitEngine.h"
#include "platform/webkit/WebKitHomeContext.h"
#include "platform/webkit/WebKitMemoryBudget.h"
#include "platform/webkit/WebKitWebProcesses.h"
#include "platform/webkit/WebViewEngineClient.h"
#include "tests/platform/webkit/ScriptAnswerLog.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentArrayWatch.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/MainContextWait.h"
#include "tests/support/webkit/RecordingWebViewDelegate.h"
#include "tests/support/webkit/WebProcessMemorySampler.h"

#include <gio/gio.h>
#include <glib.h>
#include <gmock/gmock.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

constexpr const char* kBase = "http://127.0.0.1:1/page/";

class RealWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        webView = UIWebView::initWithFrame(CGRectMake(0, 0, 200, 100));
        webView->setDelegate(delegate);
        window->addSubview(webView);
    }

    bool logHas(const std::string& line) {
        return std::find(delegate->log.begin(), delegate->log.end(), line) != delegate->log.end();
    }
    void loadPage(const std::string& html) {
        webView->loadHTMLStringBaseURL(html, NSURL::URLWithString(kBase));
        ASSERT_TRUE(turnMainContextUntil([&] { return logHas("finish") || logHas("fail -1"); }));
        ASSERT_TRUE(logHas("finish"));
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 200, 100));
    std::shared_ptr<RecordingWebViewDelegate> delegate =
        std::make_shared<RecordingWebViewDelegate>();
    std::shared_ptr<UIWebView> webView;
};

TEST_F(RealWebViewTest, APageLoadsAsTheDelegateAllows) {
    ASSERT_NO_FATAL_FAILURE(loadPage("<title>t</title><p>hello</p>"));
    EXPECT_THAT(delegate->log, ElementsAre(std::string("ask ") + kBase + " 5", "start", "finish"));
    EXPECT_EQ(webView->request()->URL()->absoluteString(), kBase);
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(RealWebViewTest, RefusedNavigationsReachTheDelegateAndNeverLoad) {
    delegate->refuse = [](const std::string& url) {
        return !url.starts_with("http://127.0.0.1:1/page/");
    };
    ASSERT_NO_FATAL_FAILURE(loadPage(R"(
        <iframe src="zmsg://frame?from=iframe"></iframe>
        <a id="link" href="zmsg://link?x=1">link</a>
        <a id="blank" href="http://elsewhere.test/" target="_blank">new window</a>
        <form id="form" action="zmsg://form"><input name="q" value="v"></form>)"));
    const std::pair<const char*, const char*> cases[] = {
        {"location = 'zmsg://ready?a=1&b=two'", "ask zmsg://ready?a=1&b=two 5"},
        {"document.getElementById('link').click()", "ask zmsg://link?x=1 0"},
        {"document.getElementById('blank').click()", "ask http://elsewhere.test/ 0"},
        {"window.open('zmsg://opened')", "ask zmsg://opened 5"},
        {"document.getElementById('form').submit()", "ask zmsg://form?q=v 1"},
        {"document.querySelector('iframe').src = 'zmsg://frame?again=1'",
         "ask zmsg://frame?again=1 5"},
    };
    for (const auto& [script, asked] : cases) {
        webView->stringByEvaluatingJavaScriptFromString(script);
        EXPECT_TRUE(turnMainContextUntil([&, asked = asked] { return logHas(asked); }))
            << script << "\n"
            << ::testing::PrintToString(delegate->log);
    }
    EXPECT_TRUE(logHas("ask zmsg://frame?from=iframe 5"));
    // Nothing refused loaded: the page is still the first one, and never failed.
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("location.href"), kBase);
    EXPECT_EQ(webView->request()->URL()->absoluteString(), kBase);
    EXPECT_THAT(delegate->log, Not(Contains(::testing::StartsWith("fail"))));
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "start"), 1);
}

TEST_F(RealWebViewTest, ALinkForANewWindowIsAskedOnceAndLoadsHere) {
    LoopbackServer server;
    server.server().Get("/next", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<title>next</title>", "text/html");
    });
    ASSERT_TRUE(server.start());
    const std::string next = server.url("/next");
    ASSERT_NO_FATAL_FAILURE(
        loadPage("<a id='blank' target='_blank' href='" + next + "'>new window</a>"));
    delegate->log.clear();
    webView->stringByEvaluatingJavaScriptFromString("document.getElementById('blank').click()");
    ASSERT_TRUE(turnMainContextUntil([&] { return logHas("finish"); }));
    EXPECT_THAT(delegate->log, ElementsAre("ask " + next + " 0", "start", "finish"));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "next");
}

// Allows a link's navigation to its URL, refuses every other kind of navigation to it.
class LinksOnlyDelegate : public RecordingWebViewDelegate {
public:
    bool
    webViewShouldStartLoadWithRequestNavigationType(UIWebView& webView,
                                                    const std::shared_ptr<NSURLRequest>& request,
                                                    UIWebViewNavigationType type) override {
        bool allowed = RecordingWebViewDelegate::webViewShouldStartLoadWithRequestNavigationType(
            webView, request, type);
        return allowed && (request->URL()->absoluteString() != linked ||
                           type == UIWebViewNavigationType::LinkClicked);
    }
    std::string linked;
};

TEST_F(RealWebViewTest, AFramesNavigationToANewWindowsURLIsAskedOnItsOwn) {
    std::atomic<int> fetched = 0;
    LoopbackServer server;
    server.server().Get("/next", [&](const httplib::Request&, httplib::Response& response) {
        ++fetched;
        response.set_content("<title>next</title>", "text/html");
    });
    ASSERT_TRUE(server.start());
    auto links = std::make_shared<LinksOnlyDelegate>();
    links->linked = server.url("/next");
    webView->setDelegate(links);
    delegate = links;
    ASSERT_NO_FATAL_FAILURE(loadPage("<iframe id='frame' src='about:blank'></iframe>"
                                     "<a id='blank' target='_blank' href='" +
                                     links->linked + "'>new window</a>"));
    delegate->log.clear();
    // The frame's navigation is decided before the load the link's new window makes here.
    webView->stringByEvaluatingJavaScriptFromString("document.getElementById('blank').click();"
                                                    "document.getElementById('frame').src = '" +
                                                    links->linked + "';");
    ASSERT_TRUE(turnMainContextUntil([&] { return logHas("finish"); }));
    // Asked twice, once for each navigation: the link's allowed, the frame's refused. The
    // page fetched it once, in the view's own frame.
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "ask " + links->linked + " 0"),
              1);
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "ask " + links->linked + " 5"),
              1);
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "next");
    EXPECT_EQ(fetched, 1);
}

TEST_F(RealWebViewTest, ScriptsAnswerSynchronously) {
    ASSERT_NO_FATAL_FAILURE(loadPage("<title>Title</title>"));
    const std::pair<const char*, const char*> cases[] = {
        {"1 + 2", "3"},
        {"document.title", "Title"},
        {"'a' + '\\u2028' + 'b'", "a\u2028b"},
        {"true", "true"},
        {"({a: 1})", ""},
        {"undefined", ""},
        {"throw new Error('no')", ""},
        {"syntax error here", ""},
    };
    for (const auto& [script, expected] : cases) {
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(script), expected) << script;
    }
}

TEST_F(RealWebViewTest, AnAsynchronousScriptReturnsBeforeThePageAnswers) {
    ASSERT_NO_FATAL_FAILURE(loadPage("<title>Title</title>"));
    bool loopTurned = false;
    NSRunLoop::mainRunLoop().postTask([&] { loopTurned = true; });
    ScriptAnswerLog answers;
    webView->evaluateJavaScriptCompletionHandler("document.title", answers.handler());
    webView->evaluateJavaScriptCompletionHandler("throw new Error('no')", answers.handler());
    // Nothing waited: the loop where the page answers has not turned once.
    EXPECT_THAT(answers.lines, IsEmpty());
    EXPECT_FALSE(loopTurned);
    ASSERT_TRUE(turnMainContextUntil([&] { return answers.lines.size() == 2; }));
    EXPECT_EQ(answers.lines[0], "Title");
    EXPECT_THAT(answers.lines[1], StartsWith(" / ")) << "a script that threw is an error";
}

TEST_F(RealWebViewTest, AViewLetGoOfBeforeItsAnswerIsNeverTouchedByIt) {
    ASSERT_NO_FATAL_FAILURE(loadPage("<title>Title</title>"));
    ScriptAnswerLog answers;
    webView->evaluateJavaScriptCompletionHandler("document.title", answers.handler());
    std::weak_ptr<UIWebView> weak = webView;
    webView->removeFromSuperview();
    webView.reset();
    ASSERT_TRUE(weak.expired());
    // The handler still hears once, of the page that went, and reaches nothing freed.
    ASSERT_TRUE(turnMainContextUntil([&] { return !answers.lines.empty(); }));
    EXPECT_THAT(answers.lines, ElementsAre(StartsWith(" / ")));
}

// The pages of one shared web process run on its one thread: a page kept busy holds up
// the scripts of every page sharing its process, and nobody else's.
TEST_F(RealWebViewTest, ViewsMadeToShareAWebProcessRunInOne) {
    ASSERT_NO_FATAL_FAILURE(loadPage("<title>own</title>"));
    const CGRect frame = CGRectMake(0, 0, 200, 100);
    std::shared_ptr<UIWebView> sharing[] = {
        UIWebView::initWithFrameSharedWebProcess(frame, "pages"),
        UIWebView::initWithFrameSharedWebProcess(frame, "pages")};
    // Each page's own changes still reach its own view: pages of 300 and 400 points.
    for (int i = 0; i < 2; ++i) {
        const double height = 300 + 100 * i;
        sharing[i]->loadHTMLStringBaseURL("<body style='margin:0'><div style='height:" +
                                              std::to_string(int(height)) + "px'></div></body>",
                                          NSURL::URLWithString(kBase));
        ASSERT_TRUE(turnMainContextUntil(
            [&] { return sharing[i]->scrollView()->contentSize() == CGSizeMake(200, height); }));
    }
    std::vector<std::string> answered;
    const auto note = [&](UIWebView& view, const std::string& script) {
        view.evaluateJavaScriptCompletionHandler(
            script, [&answered](const std::string& result, const std::shared_ptr<NSError>&) {
                answered.push_back(result);
            });
    };
    // The page's own clock keeps it busy; the test only looks at the order of the answers.
    note(*sharing[0], "(function () { var end = Date.now() + 500;"
                      " while (Date.now() < end) {} return 'busy'; })()");
    note(*sharing[1], "'sharing'");
    note(*webView, "'own'");
    ASSERT_TRUE(turnMainContextUntil([&] { return answered.size() == 3; }));
    EXPECT_THAT(answered, ElementsAre("own", "busy", "sharing"));
}

TEST_F(RealWebViewTest, AScriptRunsFromTheDelegatesLoadCallback) {
    std::string title;
    delegate->onFinish = [&](UIWebView& view) {
        title = view.stringByEvaluatingJavaScriptFromString("document.title");
    };
    ASSERT_NO_FATAL_FAILURE(loadPage("<title>Loaded</title>"));
    EXPECT_EQ(title, "Loaded");
}

TEST_F(RealWebViewTest, ThePagesPixelsAreDrawnInTheViewTree) {
    ASSERT_NO_FATAL_FAILURE(loadPage(
        R"(<body style="margin:0;background:#0000ff;height:300px">
           <div style="width:50px;height:40px;background:#ff0000"></div></body>)"));
    ASSERT_TRUE(turnMainContextUntil([&] {
        return webView->pageSnapshot() != nullptr &&
               webView->scrollView()->contentSize() == CGSizeMake(200, 300);
    }));
    auto shot = ViewRenderer::snapshotWindow(*window, 1);
    EXPECT_EQ(shot->cgImage()->pixelAt(10, 10), 0xffff0000u);
    EXPECT_EQ(shot->cgImage()->pixelAt(150, 80), 0xff0000ffu);

    // A change of the page is drawn too.
    webView->stringByEvaluatingJavaScriptFromString(
        "document.querySelector('div').style.background = '#00ff00'");
    ASSERT_TRUE(turnMainContextUntil([&] {
        return ViewRenderer::snapshotWindow(*window, 1)->cgImage()->pixelAt(10, 10) == 0xff00ff00u;
    }));
}

// On a 2x screen the page is painted with two pixels a side of a point, not enlarged from
// one: a line one point wide is two pixels of its own colour with no blur either side, and
// the page still lays out in points.
TEST_F(RealWebViewTest, ThePageIsPaintedAtTheScreensScale) {
    UIScreen::configureMainScreen(CGSizeMake(200, 100), 2);
    webView->removeFromSuperview();
    webView = UIWebView::initWithFrame(CGRectMake(0, 0, 200, 100));
    webView->setDelegate(delegate);
    window->addSubview(webView);
    ASSERT_NO_FATAL_FAILURE(loadPage(
        R"(<body style="margin:0;background:#ffffff;height:300px">
           <div style="margin-left:10px;width:1px;height:40px;background:#ff0000"></div></body>)"));
    ASSERT_TRUE(turnMainContextUntil([&] {
        return webView->pageSnapshot() != nullptr &&
               webView->scrollView()->contentSize() == CGSizeMake(200, 300);
    }));
    EXPECT_EQ(webView->pageSnapshot()->scale(), 2);
    EXPECT_EQ(webView->pageSnapshot()->size(), CGSizeMake(200, 100));
    auto shot = ViewRenderer::snapshotWindow(*window, 2);
    const std::pair<size_t, uint32_t> row[] = {
        {19, 0xffffffffu}, {20, 0xffff0000u}, {21, 0xffff0000u}, {22, 0xffffffffu}};
    for (const auto& [x, pixel] : row) {
        EXPECT_EQ(shot->cgImage()->pixelAt(x, 30), pixel) << x;
    }
}

// As the program ends every engine ends its view and its web process, before the
// libraries' own clean-up; a view let go of later, and the calls it still gets meanwhile,
// touch nothing of the toolkit.
TEST_F(RealWebViewTest, AnEngineEndedAsTheProgramEndsDoesNothingMore) {
    ASSERT_NO_FATAL_FAILURE(loadPage("<p>hello</p>"));
    WebKitEngine::endAll();
    delegate->log.clear();
    webView->loadHTMLStringBaseURL("<p>again</p>", NSURL::URLWithString(kBase));
    webView->reload();
    webView->stopLoading();
    EXPECT_FALSE(webView->isLoading());
    EXPECT_FALSE(webView->canGoBack());
    environment.runUntilIdle();
    EXPECT_THAT(delegate->log, IsEmpty());
    webView->removeFromSuperview();
    webView.reset();
    WebKitEngine::endAll(); // nothing is left to end
}

TEST_F(RealWebViewTest, AStoppedLoadFailsAsCancelled) {
    LoopbackServer server;
    server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        server.hold();
        response.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server.start());
    webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/slow"))));
    ASSERT_TRUE(turnMainContextUntil([&] { return logHas("start"); }));
    EXPECT_TRUE(webView->isLoading());
    webView->stopLoading();
    ASSERT_TRUE(turnMainContextUntil([&] { return logHas("fail -999"); }));
    EXPECT_THAT(delegate->log, Not(Contains("finish")));
    server.release();
}

// WebKit connects to no port it blocks (1, where the tests' pages claim to come from): it
// finishes such a load on a blank page and reports no failure. The delegate hears one.
TEST_F(RealWebViewTest, APageOnAPortTheEngineBlocksFailsToLoad) {
    webView->loadRequest(
        NSURLRequest::requestWithURL(NSURL::URLWithString("http://127.0.0.1:1/blocked")));
    ASSERT_TRUE(turnMainContextUntil([&] { return logHas("finish") || logHas("fail -1004"); }));
    EXPECT_THAT(delegate->log, Not(Contains("finish")));
}

// Nobody is there to answer a page's dialogs: each is answered at once without being
// shown, alone or in a loop, and the page's load ends. The log tells of the first, quoting
// only the start of its message; of the rest when the clock has moved on, and of what is
// left when the view goes. window.open in a loop opens nothing.
TEST_F(RealWebViewTest, APagesDialogsAreAnsweredWithoutShowingThem) {
    delegate->refuse = [](const std::string& url) { return !url.starts_with(kBase); };
    std::vector<std::string> dialogLines;
    auto takeDialogLines = [&](const CapturedLog& log) {
        for (const auto& line : log.lines()) {
            if (line.starts_with("WebKitEngine: ")) {
                dialogLines.push_back(line);
            }
        }
    };
    {
        CapturedLog log;
        ASSERT_NO_FATAL_FAILURE(loadPage(R"(<script>
            alert('A'.repeat(100000));
            const first = [confirm('sure?'), prompt('name?', 'default')];
            const later = new Set();
            let opened = 0;
            for (let i = 0; i < 200; ++i) {
                alert('again');
                later.add(confirm('again'));
                later.add(prompt('again', 'default'));
                if (window.open('http://elsewhere.test/' + i)) {
                    ++opened;
                }
            }
            document.title = JSON.stringify([first, [...later], opened]);
            </script>)"));
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"),
                  R"([[false,""],[false,""],0])");
        environment.fastForwardBy(10);
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(
                      "alert('later'); [confirm('later'), prompt('later')].join()"),
                  "false,");
        webView->removeFromSuperview();
        webView.reset();
        takeDialogLines(log);
    }
    ASSERT_EQ(dialogLines.size(), 3u) << ::testing::PrintToString(dialogLines);
    EXPECT_THAT(dialogLines[0], StartsWith("WebKitEngine: a page's dialog not shown (alert "
                                           "dismissed): \"AAAA"));
    EXPECT_LT(dialogLines[0].size(), 200u);
    EXPECT_EQ(dialogLines[1],
              "WebKitEngine: a page's dialog not shown (alert dismissed): \"later\" (after 602 "
              "not logged)");
    EXPECT_EQ(dialogLines[2], "WebKitEngine: page dialogs: 2 more not logged");
    // The opens were asked, refused, and loaded nothing.
    EXPECT_EQ(
        std::count(delegate->log.begin(), delegate->log.end(), "ask http://elsewhere.test/7 5"), 1);
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "start"), 1);
    EXPECT_THAT(delegate->log, Not(Contains(StartsWith("fail"))));
}

// A page that asks before it is left does not keep the view: the next page loads.
TEST_F(RealWebViewTest, APageCannotRefuseToBeLeft) {
    ASSERT_NO_FATAL_FAILURE(loadPage(R"(<script>
        addEventListener('beforeunload', event => {
            event.preventDefault();
            event.returnValue = 'stay';
            return 'stay';
        });
        </script>)"));
    // A page's question before it is left needs the user to have used it.
    webView->stringByEvaluatingJavaScriptFromString("document.body.click()");
    delegate->log.clear();
    CapturedLog log;
    ASSERT_NO_FATAL_FAILURE(loadPage("<title>next</title>"));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "next");
    EXPECT_THAT(log.lines(), ElementsAre("WebKitEngine: a page's dialog not shown (leaving the "
                                         "page allowed): \"stay\""));
}

// A page that navigates to itself without end, its URL growing each time, cannot flood the
// log: the navigations the engine refuses are told once, quoting a short excerpt, then
// counted, and the count is told when the view goes.
TEST_F(RealWebViewTest, ANavigationLoopLogsAFewShortLines) {
    LoopbackServer server;
    server.server().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"(<script>
            let n = 0;
            const timer = setInterval(() => {
                if (n === 200) {
                    clearInterval(timer);
                    location.href = 'zmsg://done';
                    return;
                }
                location.href = location.href + '#' + (++n);
            }, 1);
            </script>)",
                             "text/html");
    });
    ASSERT_TRUE(server.start());
    const std::string page = server.url("/loop");
    delegate->refuse = [&](const std::string& url) { return !url.starts_with(page); };
    std::vector<std::string> lines;
    {
        CapturedLog log;
        webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(page)));
        ASSERT_TRUE(turnMainContextUntil([&] { return logHas("ask zmsg://done 5"); }));
        webView->removeFromSuperview();
        webView.reset();
        lines = log.lines();
    }
    EXPECT_LE(lines.size(), 2u) << ::testing::PrintToString(lines);
    for (const auto& line : lines) {
        EXPECT_LT(line.size(), 200u) << line;
    }
}

// A URL longer than the engine takes is refused before anything of it is copied: the
// delegate is never asked, and the log tells its length, not its text.
TEST_F(RealWebViewTest, AnOverlongURLIsRefusedUnreadAndLoggedByItsLength) {
    delegate->refuse = [](const std::string& url) { return !url.starts_with(kBase); };
    ASSERT_NO_FATAL_FAILURE(loadPage("<p>page</p>"));
    CapturedLog log;
    webView->stringByEvaluatingJavaScriptFromString(
        "location.href = 'zmsg://long?' + 'a'.repeat(3 << 20);"
        "setTimeout(() => { location.href = 'zmsg://after'; }, 0);");
    ASSERT_TRUE(turnMainContextUntil([&] { return logHas("ask zmsg://after 5"); }));
    EXPECT_THAT(delegate->log, Not(Contains(StartsWith("ask zmsg://long"))));
    EXPECT_THAT(log.lines(), ElementsAre("WebKitEngine: refused a navigation to a URL of "
                                         "3145740 bytes (at most 2097152)"));
}

// A page that spins in its script is ended once the engine has found it not answering and
// the view's limit has passed: the delegate hears its load failed, and the next page loads.
TEST_F(RealWebViewTest, APageThatStopsAnsweringIsEndedAndTheNextLoads) {
    ASSERT_NO_FATAL_FAILURE(loadPage("<script>setTimeout(() => { while (true) {} }, 0)</script>"));
    CapturedLog log;
    // The engine watches the page in real time and tells of it through the main context;
    // the view's limit runs on the run loop's clock, which each turn moves on.
    ASSERT_TRUE(turnMainContextUntil([&] {
        environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
        return logHas("fail -1001");
    }));
    EXPECT_THAT(log.lines(), ElementsAre(StartsWith("UIWebView: the page \"" + std::string(kBase) +
                                                    "\" stopped answering")));
    delegate->log.clear();
    ASSERT_NO_FATAL_FAILURE(loadPage("<title>next</title>"));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "next");
}

// A page that keeps what it makes, PIECE_MIB at a time, until it holds AT_MOST MiB, then
// asks for zmsg://held. Its Blobs live in the network process, not in the page's: it makes
// a canary Blob first and asks for zmsg://lost when that can no longer be read.
constexpr const char* kHoardingPage = R"(<script>
    const kept = [];
    const piece = (n) => { PIECE };
    const canary = URL.createObjectURL(new Blob(['canary']));
    let held = 0;
    const more = async () => {
        if (held >= AT_MOST) {
            location = 'zmsg://held';
            return;
        }
        kept.push(piece(held));
        held += PIECE_MIB;
        try {
            if (await (await fetch(canary)).text() !== 'canary') {
                throw new Error();
            }
        } catch (error) {
            location = 'zmsg://lost';
            return;
        }
        setTimeout(more, 0);
    };
    setTimeout(more, 0);
</script>)";

std::string hoardingPage(const std::string& piece, int pieceMiB, int atMostMiB) {
    std::string html = kHoardingPage;
    html.replace(html.find("PIECE_MIB"), 9, std::to_string(pieceMiB));
    html.replace(html.find("PIECE"), 5, piece);
    html.replace(html.find("AT_MOST"), 7, std::to_string(atMostMiB));
    return html;
}

// Keeps typed arrays of 16 MiB, each filled (so that its pages are the process's own).
constexpr const char* kTypedArrayPiece =
    "const a = new Uint8Array(16 << 20); a.fill(n | 1); return a;";

// Also hears why a page went.
class PageEndRecordingDelegate : public RecordingWebViewDelegate {
public:
    void webViewPageDidEnd(UIWebView&, UIWebViewPageEnd reason) override {
        pageEnds.push_back(reason);
    }
    std::vector<UIWebViewPageEnd> pageEnds;
};

class BoundedMemoryWebViewTest : public RealWebViewTest {
protected:
    static constexpr unsigned kMemoryLimitMB = 96;
    // What a page nobody stops holds at last: far past the limit, so that it says so.
    static constexpr int kHoardedAtMostMiB = 1024;

    BoundedMemoryWebViewTest() { delegate = endings; }

    // The views are made in a home entered after the limit is set, so that they get a
    // context of their own with it.
    void SetUp() override {
        WebKitHomeContext::setProcessMemoryLimitMB(kMemoryLimitMB);
        home.emplace();
        RealWebViewTest::SetUp();
        other->setDelegate(otherDelegate);
        window->addSubview(other);
        other->loadHTMLStringBaseURL("<title>other</title>", NSURL::URLWithString(kBase));
        ASSERT_TRUE(turnMainContextUntil(
            [&] { return !otherDelegate->log.empty() && otherDelegate->log.back() == "finish"; }));
    }
    void TearDown() override {
        WebKitHomeContext::setProcessMemoryLimitMB(WebKitHomeContext::kProcessMemoryLimitMB);
    }

    // Loads the hoarding page keeping `piece` and waits until it went, lost its Blobs or
    // held all it wanted.
    void hoard(const std::string& piece, int pieceMiB = 16) {
        ASSERT_NO_FATAL_FAILURE(loadPage(hoardingPage(piece, pieceMiB, kHoardedAtMostMiB)));
        ASSERT_TRUE(turnMainContextUntil([&] { return webView->pageSnapshot() != nullptr; }));
        ASSERT_TRUE(turnMainContextUntil(
            [&] {
                return logHas("fail -1") || logHas("ask zmsg://lost 5") ||
                       logHas("ask zmsg://held 5");
            },
            60));
        EXPECT_FALSE(logHas("ask zmsg://held 5"));
    }
    // The page of another process still answers, and this view loads the next page.
    void expectOtherPagesGoOn() {
        EXPECT_EQ(other->stringByEvaluatingJavaScriptFromString("document.title"), "other");
        delegate->log.clear();
        ASSERT_NO_FATAL_FAILURE(loadPage("<title>next</title>"));
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "next");
    }

    std::shared_ptr<PageEndRecordingDelegate> endings =
        std::make_shared<PageEndRecordingDelegate>();
    std::optional<TestHome> home;
    std::shared_ptr<RecordingWebViewDelegate> otherDelegate =
        std::make_shared<RecordingWebViewDelegate>();
    std::shared_ptr<UIWebView> other = UIWebView::initWithFrame(CGRectMake(0, 0, 200, 100));
};

// A page that piles up memory without end in its script's heap (near 2 GB a second) has its
// process ended at the limit, never seen holding half again as much: its view hears the
// page ended for its memory and the load failed, and shows no picture of it; one line names
// the page and why; the program and the other pages go on.
TEST_F(BoundedMemoryWebViewTest, APageHoardingMemoryIsEndedAndOtherPagesGoOn) {
    struct Case {
        const char* kept;
        const char* piece;
    };
    const Case cases[] = {
        {"typed arrays", kTypedArrayPiece},
        {"arrays of numbers", "return new Array(2 << 20).fill(n + 0.5);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        delegate->log.clear();
        endings->pageEnds.clear();
        CapturedLog log;
        WebProcessMemorySampler sampler;
        ASSERT_NO_FATAL_FAILURE(hoard(c.piece));
        EXPECT_TRUE(logHas("fail -1"));
        EXPECT_THAT(endings->pageEnds, ElementsAre(UIWebViewPageEnd::MemoryBound));
        EXPECT_LT(sampler.mostOfOneMB(), kMemoryLimitMB * 3 / 2);
        EXPECT_TRUE(webView->pageSnapshot() == nullptr) << "a picture of the page that went";
        EXPECT_THAT(log.lines(),
                    ElementsAre("WebKitEngine: the page \"" + std::string(kBase) +
                                "\" held more memory than a web process may; its process was "
                                "ended"));
        ASSERT_NO_FATAL_FAILURE(expectOtherPagesGoOn());
    }
}

// A process that pages share (the mediated networks') is ended whole when one of them holds
// too much: which page held it is not known, so no page of it is taken as past a bound (an
// innocent creative would be barred for the launch); each hears its process ended.
TEST_F(BoundedMemoryWebViewTest, PagesOfASharedProcessPastTheLimitHearTheirProcessEnded) {
    std::vector<std::shared_ptr<UIWebView>> pages;
    std::vector<std::shared_ptr<PageEndRecordingDelegate>> delegates;
    const auto has = [](const RecordingWebViewDelegate& d, const std::string& line) {
        return std::find(d.log.begin(), d.log.end(), line) != d.log.end();
    };
    for (const std::string& html : {std::string("<title>bystander</title>"),
                                    hoardingPage(kTypedArrayPiece, 16, kHoardedAtMostMiB)}) {
        pages.push_back(
            UIWebView::initWithFrameSharedWebProcess(CGRectMake(0, 0, 200, 100), "networks"));
        delegates.push_back(std::make_shared<PageEndRecordingDelegate>());
        pages.back()->setDelegate(delegates.back());
        window->addSubview(pages.back());
        pages.back()->loadHTMLStringBaseURL(html, NSURL::URLWithString(kBase));
        // Each page has loaded, or gone, before the next joins it.
        ASSERT_TRUE(turnMainContextUntil(
            [&] { return has(*delegates.back(), "finish") || has(*delegates.back(), "fail -1"); },
            60));
    }
    const auto failed = [&](const RecordingWebViewDelegate& d) { return has(d, "fail -1"); };
    ASSERT_TRUE(turnMainContextUntil(
        [&] {
            return std::all_of(delegates.begin(), delegates.end(),
                               [&](const auto& d) { return failed(*d); });
        },
        60));
    for (const auto& d : delegates) {
        EXPECT_THAT(d->pageEnds, ElementsAre(UIWebViewPageEnd::ProcessEnded));
    }
    ASSERT_NO_FATAL_FAILURE(expectOtherPagesGoOn());
}

// Blobs behind object URLs are kept by the network process every page shares: it is read as
// the web processes are and ended at the same limit, never seen holding half again as much,
// the Blobs going with it. Every page that went through it ends (which page filled it is not
// known, so none is taken as past the bound), each with a line; WebKit starts another network
// process, and both views load their next pages from a server through it. The page makes each
// Blob of one array of its own, so that its own process holds little (a new array for each
// would hold its process past the limit first).
TEST_F(BoundedMemoryWebViewTest, PagesLoseTheirNetworkProcessPastTheLimitAndTheNextLoadsWork) {
    LoopbackServer server;
    server.server().Get("/next", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<title>next</title>", "text/html");
    });
    ASSERT_TRUE(server.start());
    CapturedLog log;
    WebProcessMemorySampler sampler;
    ASSERT_NO_FATAL_FAILURE(hoard("globalThis.a = globalThis.a || new Uint8Array(4 << 20).fill(1);"
                                  " return URL.createObjectURL(new Blob([globalThis.a]));",
                                  4));
    EXPECT_TRUE(logHas("fail -1"));
    EXPECT_THAT(endings->pageEnds, ElementsAre(UIWebViewPageEnd::ProcessEnded));
    ASSERT_TRUE(turnMainContextUntil([&] {
        return std::find(otherDelegate->log.begin(), otherDelegate->log.end(), "fail -1") !=
               otherDelegate->log.end();
    }));
    EXPECT_LT(sampler.mostOfOneMB(), kMemoryLimitMB * 3 / 2);
    // Both pages are of the same address.
    const auto line = AllOf(StartsWith("WebKitEngine: the page \"" + std::string(kBase) +
                                       "\" went with the network process, ended for the "),
                            EndsWith(" MiB it held of 96"));
    EXPECT_THAT(log.lines(), ElementsAre(line, line));
    for (const auto& viewAndDelegate :
         {std::pair{webView, delegate}, std::pair{other, otherDelegate}}) {
        const auto& [view, viewDelegate] = viewAndDelegate;
        viewDelegate->log.clear();
        view->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/next"))));
        const auto& heard = viewDelegate->log;
        ASSERT_TRUE(turnMainContextUntil([&heard] {
            return !heard.empty() && (heard.back() == "finish" || heard.back().starts_with("fail"));
        }));
        EXPECT_EQ(viewDelegate->log.back(), "finish");
        EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "next");
    }
}

// Pages that each hold less than a process may, but together more than every web process
// may: past the total, the process holding the most is ended (its view hears its page ended
// for its memory, with a line), then the next, until the rest fit; a view of a process that
// other pages of the program share (the ad engine's own) and the other pages go on.
TEST_F(BoundedMemoryWebViewTest, WebProcessesPastTheirTotalLoseTheLargestUntilTheRestFit) {
    constexpr unsigned kTotalLimitMB = 160;
    constexpr int kPages = 4;
    constexpr int kHeldMiB = 32;
    // The network processes count in the total too: what they hold as the pages start is added
    // to it, so that the pages' processes meet the total as the test means.
    unsigned totalLimitMB = kTotalLimitMB;
    for (const auto& process : WebKitWebProcesses::runningWithNetworkProcess()) {
        if (process.kind == WebKitWebProcesses::Kind::Network) {
            totalLimitMB += WebKitMemoryBudget::heldMB(process.pid).value_or(0);
        }
    }
    WebKitMemoryBudget::setTotalLimitMBForTesting(totalLimitMB);
    auto shared = UIWebView::initWithFrameSharedWebProcess(CGRectMake(0, 0, 200, 100), "own");
    auto sharedDelegate = std::make_shared<RecordingWebViewDelegate>();
    shared->setDelegate(sharedDelegate);
    window->addSubview(shared);
    shared->loadHTMLStringBaseURL("<title>own</title>", NSURL::URLWithString(kBase));
    ASSERT_TRUE(turnMainContextUntil(
        [&] { return !sharedDelegate->log.empty() && sharedDelegate->log.back() == "finish"; }));

    CapturedLog log;
    WebProcessMemorySampler sampler;
    std::vector<std::shared_ptr<UIWebView>> pages;
    std::vector<std::shared_ptr<PageEndRecordingDelegate>> delegates;
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(UIWebView::initWithFrame(CGRectMake(0, 0, 200, 100)));
        delegates.push_back(std::make_shared<PageEndRecordingDelegate>());
        pages.back()->setDelegate(delegates.back());
        window->addSubview(pages.back());
        pages.back()->loadHTMLStringBaseURL(hoardingPage(kTypedArrayPiece, 16, kHeldMiB),
                                            NSURL::URLWithString(kBase));
    }
    const auto has = [](const RecordingWebViewDelegate& d, const std::string& line) {
        return std::find(d.log.begin(), d.log.end(), line) != d.log.end();
    };
    // Every page holds what it wanted or went, and the bound has brought the rest under it,
    // as read once the last page settled.
    std::optional<unsigned long> settledAt;
    ASSERT_TRUE(turnMainContextUntil(
        [&] {
            if (!settledAt && std::all_of(delegates.begin(), delegates.end(), [&](const auto& d) {
                    return has(*d, "fail -1") || has(*d, "ask zmsg://held 5");
                })) {
                settledAt = sampler.samples();
            }
            return settledAt &&
                   sampler.samples() > *settledAt + WebProcessMemorySampler::kListEverySamples &&
                   sampler.togetherNowMB() <= totalLimitMB;
        },
        60));
    int ended = 0;
    for (const auto& d : delegates) {
        if (has(*d, "fail -1")) {
            ++ended;
            EXPECT_THAT(d->pageEnds, ElementsAre(UIWebViewPageEnd::MemoryBound));
        } else {
            EXPECT_THAT(d->pageEnds, IsEmpty());
        }
    }
    EXPECT_GE(ended, 1);
    EXPECT_LT(ended, kPages);
    EXPECT_LT(sampler.mostOfOneMB(), kMemoryLimitMB);
    EXPECT_LT(sampler.mostTogetherMB(), totalLimitMB * 3 / 2);
    EXPECT_THAT(log.lines(), ::testing::SizeIs(ended));
    EXPECT_THAT(log.lines(),
                ::testing::Each(StartsWith("WebKitEngine: the page \"" + std::string(kBase) +
                                           "\" was ended with its process, the largest when "
                                           "the web engine's processes together held")));
    EXPECT_EQ(shared->stringByEvaluatingJavaScriptFromString("document.title"), "own");
    EXPECT_THAT(sharedDelegate->log, Not(Contains("fail -1")));
    ASSERT_NO_FATAL_FAILURE(expectOtherPagesGoOn());
}

// A client of an engine made directly: it records what the engine tells it.
class RecordingEngineClient : public WebViewEngineClient {
public:
    bool engineShouldStartNavigation(const std::shared_ptr<NSURLRequest>&,
                                     UIWebViewNavigationType) override {
        return true;
    }
    void engineDidStartLoad(const std::string&) override { log.push_back("start"); }
    void engineDidFinishLoad(const std::string&, long) override { log.push_back("finish"); }
    void engineDidFailLoad(const std::shared_ptr<NSError>& error) override {
        log.push_back("fail " + std::to_string(error->code()));
    }
    void engineContentDidChange(const CGSize&) override {}
    void enginePageDidEnd(UIWebViewPageEnd) override { log.push_back("ended"); }
    void engineResponsivenessDidChange(bool responsive) override {
        log.push_back(responsive ? "answers" : "silent");
    }
    bool heard(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::vector<std::string> log;
};

class SharedProcessEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            auto made = WebKitEngine::make(clients[i], "engines");
            ASSERT_FALSE(made.hasError());
            engines[i] = std::move(made).value();
            engines[i]->loadHTMLStringBaseURL("<title>page</title>", kBase);
            ASSERT_TRUE(turnMainContextUntil([&] { return clients[i].heard("finish"); }));
            clients[i].log.clear();
        }
    }

    TaskEnvironment environment;
    RecordingEngineClient clients[2];
    std::unique_ptr<WebViewEngine> engines[2];
};

// Ending a shared process ends every page in it: the engine that ended it says nothing (its
// view tells its own story), while the other page's client hears its process ended and its
// page failed, though its load had long finished.
TEST_F(SharedProcessEngineTest, APageEndedWithAProcessItSharesFailsInItsOwnClient) {
    CapturedLog log;
    engines[0]->terminateWebProcess();
    EXPECT_THAT(clients[0].log, IsEmpty());
    EXPECT_THAT(clients[1].log, ElementsAre("ended", "fail -1"));
    EXPECT_THAT(log.lines(), ElementsAre(StartsWith("WebKitEngine: the page's web process ended")));
}

// An engine that goes while a page sharing its process is busy (merely slow, say) leaves
// the process to that page: the page answers once its script is done.
TEST_F(SharedProcessEngineTest, AnEngineThatGoesLeavesAProcessItSharesRunning) {
    std::vector<std::string> answers;
    const auto note = [&](ErrorOr<std::string> answer) {
        answers.push_back(answer.hasError() ? "error" : answer.value());
    };
    // The page's own clock keeps it busy past the engines' first unanswered question.
    engines[0]->evaluateJavaScript("(function () { var end = Date.now() + 7000;"
                                   " while (Date.now() < end) {} return 'slow'; })()",
                                   note);
    ASSERT_TRUE(turnMainContextUntil([&] { return clients[1].heard("silent"); }));
    engines[1].reset();
    engines[0]->evaluateJavaScript("'still here'", note);
    ASSERT_TRUE(turnMainContextUntil([&] { return answers.size() == 2; }));
    EXPECT_THAT(answers, ElementsAre("slow", "still here"));
    EXPECT_FALSE(clients[0].heard("fail -1"));
}

// This program's web processes that still run: neither ended and waiting to be reaped, nor
// on their way out (killed: SIGKILL pending).
size_t runningWebProcesses() {
    const auto processes = WebKitWebProcesses::running();
    return std::count_if(processes.begin(), processes.end(), [](const auto& process) {
        gchar* status = nullptr;
        const std::string path = "/proc/" + std::to_string(process.pid) + "/status";
        if (!g_file_get_contents(path.c_str(), &status, nullptr, nullptr)) {
            return false;
        }
        std::istringstream lines(status);
        g_free(status);
        std::string line;
        bool killed = false;
        while (std::getline(lines, line)) {
            if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
                killed = killed || (std::stoull(line.substr(7), nullptr, 16) >> (SIGKILL - 1)) & 1;
            }
        }
        return !killed;
    });
}

// Views made and let go faster than a web process starts (a mediation list of many pages
// with short time-outs) leave a few processes on their way out at most: the next views'
// loads wait for them.
TEST(WebKitEngineProcessTest, EnginesLetGoAsTheirPagesStartLeaveFewProcessesRunning) {
    TaskEnvironment environment;
    RecordingEngineClient client;
    const size_t before = runningWebProcesses();
    size_t most = 0;
    for (int i = 0; i < 12; ++i) {
        auto made = WebKitEngine::make(client, "");
        ASSERT_FALSE(made.hasError());
        made.value()->loadHTMLStringBaseURL("<title>page</title>", kBase);
        made.value().reset();
        // What the main context has ready between two pages, as between two networks' turns.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        most = std::max(most, runningWebProcesses() - std::min(before, runningWebProcesses()));
    }
    EXPECT_LE(most, WebKitEngine::kMaximumEndingWebProcesses);
    // A page that stays loads once they have gone.
    auto staying = WebKitEngine::make(client, "");
    ASSERT_FALSE(staying.hasError());
    staying.value()->loadHTMLStringBaseURL("<title>page</title>", kBase);
    EXPECT_TRUE(turnMainContextUntil([&] { return client.heard("finish"); }));
    staying.value().reset();
    EXPECT_TRUE(turnMainContextUntil([&] { return runningWebProcesses() <= before; }));
}

// A view made as the program ends, its web process still starting, in a child of its own:
// the end's stages run, then the child writes how many of its web processes ran before and
// after them.
void endWithAWebProcessStarting(const std::vector<std::string>&, int writeFd) {
    TaskEnvironment environment;
    RecordingEngineClient client;
    auto made = WebKitEngine::make(client, "");
    if (made.hasError()) {
        _exit(5);
    }
    made.value()->loadHTMLStringBaseURL("<title>page</title>", kBase);
    const size_t before = WebKitWebProcesses::running().size();
    ProcessEnd::shared().run();
    const std::string counts =
        std::to_string(before) + " " + std::to_string(WebKitWebProcesses::running().size());
    const bool written =
        write(writeFd, counts.data(), counts.size()) == static_cast<ssize_t>(counts.size());
    // As the program, which ends after its end's stages: the toolkit runs no more.
    _exit(written ? 0 : 6);
}
const ChildProcess::Registration kEndWithAWebProcessStarting("end-with-a-web-process-starting",
                                                             &endWithAWebProcessStarting);

// The program's end leaves no web process of its own behind, not even one still starting:
// it would outlive the program and say on its terminal that the display is gone.
TEST(WebKitEngineProcessTest, TheEndLeavesNoWebProcessRunning) {
    const auto result = ChildProcess::run("end-with-a-web-process-starting");
    ASSERT_TRUE(result.ended);
    ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
    EXPECT_EQ(result.written, "1 0") << "web processes before and after the end";
}

// The processes shared views' loads start are theirs: a view loaded after them and let go
// leaves only its own process on its way out, and a later view's load does not wait for
// processes that run on with their shared pages.
TEST(WebKitEngineProcessTest, ProcessesOfSharedViewsAreNotCountedWithAnotherViewsWhenItGoes) {
    TaskEnvironment environment;
    RecordingEngineClient client;
    const auto loaded = [&](WebViewEngine& engine) {
        client.log.clear();
        engine.loadHTMLStringBaseURL("<title>page</title>", kBase);
        return turnMainContextUntil([&] { return client.heard("finish"); });
    };
    auto first = WebKitEngine::make(client, "");
    ASSERT_FALSE(first.hasError());
    ASSERT_TRUE(loaded(*first.value()));
    std::vector<std::unique_ptr<WebViewEngine>> shared;
    for (size_t i = 0; i < WebKitEngine::kMaximumEndingWebProcesses; ++i) {
        auto made = WebKitEngine::make(client, "shared " + std::to_string(i));
        ASSERT_FALSE(made.hasError());
        shared.push_back(std::move(made).value());
        ASSERT_TRUE(loaded(*shared.back()));
    }
    auto going = WebKitEngine::make(client, "");
    ASSERT_FALSE(going.hasError());
    ASSERT_TRUE(loaded(*going.value()));
    going.value().reset();
    auto next = WebKitEngine::make(client, "");
    ASSERT_FALSE(next.hasError());
    EXPECT_TRUE(loaded(*next.value()));
}

// The first view starts the toolkit and, with no display, our X server, while the program's
// threads run: in a fresh test program, whose main prepared the environment, what became of
// the environment's array and of the process's locale (under a user's language that the C
// library has) once a view loaded a page.
void startTheToolkit(const std::vector<std::string>&, int writeFd) {
    // No thread runs yet.
    setenv("LANG", "C.UTF-8", 1);
    TaskEnvironment environment;
    const EnvironmentArrayWatch watch;
    RecordingEngineClient client;
    auto made = WebKitEngine::make(client, "");
    if (made.hasError()) {
        _exit(5);
    }
    made.value()->loadHTMLStringBaseURL("<title>page</title>", kBase);
    const std::string outcome = turnMainContextUntil([&] { return client.heard("finish"); })
                                    ? watch.outcome() + " " + setlocale(LC_ALL, nullptr)
                                    : "not loaded";
    const bool written =
        write(writeFd, outcome.data(), outcome.size()) == static_cast<ssize_t>(outcome.size());
    ProcessEnd::shared().run();
    _exit(written ? 0 : 6);
}
const ChildProcess::Registration kStartTheToolkit("start-the-web-toolkit", &startTheToolkit);

// The program's numbers are written and read in the C locale, whatever the user's language.
TEST(WebKitEngineProcessTest, TheFirstViewLeavesTheEnvironmentsArrayAndTheLocaleInPlace) {
    // What this program's views and server wrote already, the child writes itself.
    const auto result = ChildProcess::run("start-the-web-toolkit", {}, std::chrono::seconds(60),
                                          {"NO_AT_BRIDGE", "GSETTINGS_BACKEND", "DISPLAY"});
    ASSERT_TRUE(result.ended);
    ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
    EXPECT_EQ(result.written, "kept C");
}

// Sends `signal` to every web process of the program.
void signalWebProcesses(int signal) {
    for (const auto& process : WebKitWebProcesses::running()) {
        kill(process.pid, signal);
    }
}

// A page still starting (its process slow to start on a loaded machine, its server slow to
// answer) is bounded by its load's deadline, not found silent as one spinning in a script:
// while every web process stops answering, the page of a view beside it is found silent, then
// again after it answered (by which time the engine has asked the starting page twice), and
// the starting page is not. Once its load has committed, its silence is told.
TEST(WebKitEngineWatchTest, APageIsFoundSilentOnlyOnceItsLoadHasCommitted) {
    TaskEnvironment environment;
    std::atomic<bool> asked = false;
    LoopbackServer server;
    server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        asked = true;
        server.hold();
        response.set_content("<title>slow</title>", "text/html");
    });
    ASSERT_TRUE(server.start());
    RecordingEngineClient besideClient;
    auto besideMade = WebKitEngine::make(besideClient, "");
    ASSERT_FALSE(besideMade.hasError());
    auto beside = std::move(besideMade).value();
    beside->loadHTMLStringBaseURL("<title>page</title>", kBase);
    ASSERT_TRUE(turnMainContextUntil([&] { return besideClient.heard("finish"); }));
    RecordingEngineClient client;
    auto made = WebKitEngine::make(client, "");
    ASSERT_FALSE(made.hasError());
    auto engine = std::move(made).value();
    engine->loadRequest(*NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/slow"))));
    ASSERT_TRUE(turnMainContextUntil([&] { return asked && client.heard("start"); }));

    const auto besideLast = [&](const std::string& line) {
        return !besideClient.log.empty() && besideClient.log.back() == line;
    };
    signalWebProcesses(SIGSTOP);
    ASSERT_TRUE(turnMainContextUntil([&] { return besideLast("silent"); }));
    signalWebProcesses(SIGCONT);
    ASSERT_TRUE(turnMainContextUntil([&] { return besideLast("answers"); }));
    signalWebProcesses(SIGSTOP);
    ASSERT_TRUE(turnMainContextUntil([&] { return besideLast("silent"); }));
    signalWebProcesses(SIGCONT);
    server.release();
    ASSERT_TRUE(turnMainContextUntil([&] { return client.heard("finish"); }));
    EXPECT_THAT(client.log, ElementsAre("start", "finish"));

    signalWebProcesses(SIGSTOP);
    const bool heard = turnMainContextUntil([&] { return client.heard("silent"); });
    signalWebProcesses(SIGCONT);
    EXPECT_TRUE(heard);
}

// Our own work may keep the main context busy for seconds (a long mediation list making
// and letting go of views): the page's answers wait meanwhile, and the page is not found
// silent for it. Once the work is done, the page answers as before.
TEST(WebKitEngineWatchTest, APageIsNotFoundSilentWhileOurOwnWorkHoldsUpItsAnswers) {
    TaskEnvironment environment;
    RecordingEngineClient client;
    auto made = WebKitEngine::make(client, "");
    ASSERT_FALSE(made.hasError());
    auto engine = std::move(made).value();
    engine->loadHTMLStringBaseURL("<title>page</title>", kBase);
    ASSERT_TRUE(turnMainContextUntil([&] { return client.heard("finish"); }));
    // A process slow to start on a loaded machine is silent for a while, and rightly found so.
    client.log.clear();
    // Work of the run loop's own priority, always ready, past two of the engine's questions.
    struct Busy {
        gint64 until;
    } busy{g_get_monotonic_time() + (WebKitEngine::kProbeIntervalMilliseconds * 5 / 2) * 1000};
    GSource* work = g_idle_source_new();
    g_source_set_priority(work, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        work,
        [](gpointer data) -> gboolean {
            return g_get_monotonic_time() < static_cast<Busy*>(data)->until ? G_SOURCE_CONTINUE
                                                                            : G_SOURCE_REMOVE;
        },
        &busy, nullptr);
    g_source_attach(work, nullptr);
    while (!g_source_is_destroyed(work)) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_unref(work);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_FALSE(client.heard("silent")) << ::testing::PrintToString(client.log);
    std::string answer;
    engine->evaluateJavaScript("document.title", [&](ErrorOr<std::string> result) {
        answer = result.hasError() ? "error" : result.value();
    });
    ASSERT_TRUE(turnMainContextUntil([&] { return !answer.empty(); }));
    EXPECT_EQ(answer, "page");
}

TEST(WebKitEngineErrorTest, LoadErrorsReadAsURLErrors) {
    struct Case {
        GQuark domain;
        int code;
        long expected;
    };
    const Case cases[] = {
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, NSURLErrorCancelled},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, NSURLErrorUnsupportedURL},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, NSURLErrorUnknown},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, NSURLErrorUnsupportedURL},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, NSURLErrorCannotConnectToHost},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, NSURLErrorTimedOut},
        {G_IO_ERROR, G_IO_ERROR_CANCELLED, NSURLErrorCancelled},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, NSURLErrorCannotFindHost},
        {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, NSURLErrorSecureConnectionFailed},
    };
    for (const auto& c : cases) {
        GError error{c.domain, c.code, const_cast<char*>("why")};
        auto mapped = WebKitEngine::errorForLoadFailure(error, "http://host.test/x");
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(mapped->domain(), NSURLErrorDomain);
        EXPECT_EQ(mapped->code(), c.expected) << g_quark_to_string(c.domain) << " " << c.code;
        EXPECT_EQ(mapped->userInfo().at(NSErrorFailingURLStringKey).stringValue(),
                  "http://host.test/x");
    }
    // A load stopped because the delegate refused its navigation is no failure.
    GError refused{WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
                   const_cast<char*>("interrupted")};
    EXPECT_EQ(WebKitEngine::errorForLoadFailure(refused, "http://host.test/"), nullptr);
}

} // namespace
