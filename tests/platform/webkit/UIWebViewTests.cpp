// The web view over a scripted engine: what reaches the delegate and when, how scripts
// wait for their answers (and never wait forever), and how the page's pictures reach the
// view's drawing and its delegate.
#include "platform/base/NSRunLoop.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"
#include "tests/platform/webkit/ScriptAnswerLog.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/FakeWebViewEngine.h"
#include "tests/support/webkit/RecordingWebViewDelegate.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class UIWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeWebViewEngine::install();
        webView = UIWebView::initWithFrame(CGRectMake(0, 0, 40, 30));
        webView->setDelegate(delegate);
        engine_ = FakeWebViewEngine::latest();
        ASSERT_NE(engine_, nullptr) << "the web view made no engine";
    }
    FakeWebViewEngine& engine() { return *engine_; }

    TaskEnvironment environment;
    std::shared_ptr<RecordingWebViewDelegate> delegate =
        std::make_shared<RecordingWebViewDelegate>();
    std::shared_ptr<UIWebView> webView;
    FakeWebViewEngine* engine_ = nullptr;
};

TEST_F(UIWebViewTest, EveryNavigationAsksTheDelegateWithItsType) {
    delegate->refuse = [](const std::string& url) { return url.starts_with("zmsg:"); };
    webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString("http://a.test/")));
    webView->loadHTMLStringBaseURL("<p>hi</p>", nullptr);
    struct Case {
        const char* url;
        UIWebViewNavigationType type;
        bool mainFrame;
        bool allowed;
    };
    const Case cases[] = {
        {"http://a.test/link", UIWebViewNavigationType::LinkClicked, true, true},
        {"http://a.test/form", UIWebViewNavigationType::FormSubmitted, true, true},
        {"http://a.test/back", UIWebViewNavigationType::BackForward, true, true},
        {"http://a.test/again", UIWebViewNavigationType::Reload, true, true},
        {"http://a.test/form2", UIWebViewNavigationType::FormResubmitted, true, true},
        {"http://a.test/frame", UIWebViewNavigationType::Other, false, true},
        {"zmsg://ready?a=1", UIWebViewNavigationType::Other, true, false},
        {"zmsg://frame", UIWebViewNavigationType::Other, false, false},
    };
    for (const auto& c : cases) {
        delegate->log.clear();
        EXPECT_EQ(engine().navigate(c.url, c.type, c.mainFrame), c.allowed) << c.url;
        std::vector<std::string> expected = {std::string("ask ") + c.url + " " +
                                             std::to_string(static_cast<int>(c.type))};
        if (c.allowed && c.mainFrame) {
            expected.push_back("start");
        }
        EXPECT_EQ(delegate->log, expected) << c.url;
    }
    // The view's own loads went to the engine, which asked too.
    EXPECT_THAT(engine().calls, ElementsAre("request http://a.test/", "html "));
}

TEST_F(UIWebViewTest, WithoutADelegateEveryNavigationGoesAhead) {
    webView->setDelegate({});
    EXPECT_TRUE(engine().navigate("zmsg://ready", UIWebViewNavigationType::LinkClicked));
    delegate.reset(); // a delegate that has gone counts as none
    webView->setDelegate(std::make_shared<RecordingWebViewDelegate>());
    EXPECT_TRUE(engine().navigate("zmsg://later", UIWebViewNavigationType::Other));
}

TEST_F(UIWebViewTest, LoadsReportTheirOutcomeAndMoveTheRequest) {
    webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString("http://a.test/")));
    EXPECT_TRUE(webView->isLoading());
    EXPECT_EQ(webView->request()->URL()->absoluteString(), "http://a.test/");
    engine().finishLoad();
    EXPECT_FALSE(webView->isLoading());

    engine().navigate("http://a.test/next", UIWebViewNavigationType::LinkClicked);
    EXPECT_EQ(webView->request()->URL()->absoluteString(), "http://a.test/next");
    engine().failLoad(NSURLErrorWithCode(NSURLErrorCancelled, "http://a.test/next"));
    EXPECT_THAT(delegate->log, ElementsAre("ask http://a.test/ 5", "start", "finish",
                                           "ask http://a.test/next 0", "start", "fail -999"));

    // Requests without a URL never reach the engine.
    webView->loadRequest(nullptr);
    webView->loadRequest(NSURLRequest::requestWithURL(nullptr));
    EXPECT_THAT(engine().calls, ElementsAre("request http://a.test/"));
}

TEST_F(UIWebViewTest, ADelegateMayLetGoOfTheViewInsideItsCallbacks) {
    delegate->onAsk = [this](UIWebView&) { webView.reset(); };
    FakeWebViewEngine& fake = engine();
    EXPECT_TRUE(fake.navigate("http://a.test/", UIWebViewNavigationType::Other, false));
    EXPECT_EQ(webView, nullptr);
}

TEST_F(UIWebViewTest, ScriptsWaitForThePagesAnswer) {
    engine().answer = [](const std::string& script) { return script == "1+2" ? "3" : ""; };
    // The answer comes as a later event of the main context, which the wait turns.
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("1+2"), "3");
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("({})"), "");
    EXPECT_THAT(engine().scripts, ElementsAre("1+2", "({})"));
}

TEST_F(UIWebViewTest, AnAnswerTooLateYieldsNothingAndWritesNowhere) {
    CapturedLog log;
    UIWebView::setScriptTimeLimit(0);
    engine().holdAnswers = true;
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("slow"), "");
    EXPECT_THAT(log.lines(), ElementsAre("UIWebView: the page did not answer a script within 0 s"));

    // The late answer arrives after the wait gave up: it lands in nothing of the caller's,
    // and the next script gets its own answer.
    engine().releaseAnswers();
    environment.runUntilIdle();
    engine().holdAnswers = false;
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("fast"), "fast");
}

TEST_F(UIWebViewTest, NoScriptWaitsInsideTheDelegatesNavigationDecision) {
    CapturedLog log;
    std::string answer = "unset";
    delegate->onAsk = [&](UIWebView& view) {
        answer = view.stringByEvaluatingJavaScriptFromString("document.title");
    };
    engine().navigate("http://a.test/#part", UIWebViewNavigationType::LinkClicked);
    // The page waits for the decision, so the script would wait for the page: it yields
    // nothing at once, without reaching the engine.
    EXPECT_EQ(answer, "");
    EXPECT_THAT(engine().scripts, IsEmpty());
    EXPECT_EQ(log.lines().size(), 1u);
    // Outside the decision scripts run again.
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("after"), "after");
}

TEST_F(UIWebViewTest, AViewLetGoOfWhileItWaitsLivesUntilItsAnswer) {
    std::weak_ptr<UIWebView> weak = webView;
    NSRunLoop::mainRunLoop().postTask([this] { webView.reset(); });
    EXPECT_EQ(weak.lock()->stringByEvaluatingJavaScriptFromString("x"), "x");
    EXPECT_TRUE(weak.expired());
}

TEST_F(UIWebViewTest, AsynchronousScriptsReturnAtOnceAndAnswerLater) {
    engine().answer = [](const std::string& script) { return script == "1+2" ? "3" : script; };
    ScriptAnswerLog answers;
    bool loopTurned = false;
    NSRunLoop::mainRunLoop().postTask([&] { loopTurned = true; });
    webView->evaluateJavaScriptCompletionHandler("1+2", answers.handler());
    // The script went to the page, and nothing waited for its answer.
    EXPECT_THAT(engine().scripts, ElementsAre("1+2"));
    EXPECT_THAT(answers.lines, IsEmpty());
    EXPECT_FALSE(loopTurned);
    environment.runUntilIdle();
    EXPECT_THAT(answers.lines, ElementsAre("3"));

    // Inside the delegate's navigation decision, where a waiting script yields nothing, an
    // asynchronous one runs: its answer comes after the decision.
    delegate->onAsk = [&](UIWebView& view) {
        view.evaluateJavaScriptCompletionHandler("inside", answers.handler());
        view.evaluateJavaScriptCompletionHandler("no handler", nullptr);
    };
    engine().navigate("http://a.test/#part", UIWebViewNavigationType::LinkClicked);
    EXPECT_THAT(engine().scripts, ElementsAre("1+2", "inside", "no handler"));
    environment.runUntilIdle();
    EXPECT_THAT(answers.lines, ElementsAre("3", "inside"));
}

TEST_F(UIWebViewTest, AViewLetGoOfBeforeItsAnswerHandsItsHandlerAnError) {
    ScriptAnswerLog answers;
    engine().holdAnswers = true;
    webView->evaluateJavaScriptCompletionHandler("late", answers.handler());
    // The engine goes with the view; the handler holds nothing of either.
    webView.reset();
    EXPECT_THAT(answers.lines, IsEmpty());
    environment.runUntilIdle();
    EXPECT_THAT(answers.lines, ElementsAre(" / the page went away"));
}

TEST_F(UIWebViewTest, WithoutAnEngineLoadsFailAfterTheCallAndScriptsYieldNothing) {
    CapturedLog log;
    UIWebView::setEngineFactory(
        [](WebViewEngineClient&, const std::string&) -> ErrorOr<std::unique_ptr<WebViewEngine>> {
            return makeError("WebKitEngine", 1, "GTK cannot open the display :99");
        });
    auto orphan = UIWebView::initWithFrame(CGRectMake(0, 0, 10, 10));
    orphan->setDelegate(delegate);
    EXPECT_THAT(log.lines(),
                ElementsAre("UIWebView: no web engine: GTK cannot open the display :99"));
    orphan->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString("http://a.test/")));
    EXPECT_THAT(delegate->log, IsEmpty());
    environment.runUntilIdle();
    EXPECT_THAT(delegate->log, ElementsAre("fail 1"));
    EXPECT_EQ(delegate->lastError->localizedDescription(), "GTK cannot open the display :99");
    EXPECT_EQ(orphan->stringByEvaluatingJavaScriptFromString("1"), "");
    ScriptAnswerLog answers;
    orphan->evaluateJavaScriptCompletionHandler("1", answers.handler());
    EXPECT_THAT(answers.lines, IsEmpty());
    environment.runUntilIdle();
    EXPECT_THAT(answers.lines, ElementsAre(" / GTK cannot open the display :99"));
    EXPECT_FALSE(orphan->isLoading());
    EXPECT_FALSE(orphan->canGoBack());
}

TEST_F(UIWebViewTest, ThePagesPicturesAreDrawnAsTheViewsContent) {
    webView->setFrame(CGRectMake(10, 10, 40, 30));
    EXPECT_EQ(engine().size, CGSizeMake(40, 30));
    webView->loadHTMLStringBaseURL("<body>", nullptr);
    engine().finishLoad();
    environment.runUntilIdle();
    // Outside a window nothing shows the page: no picture is painted.
    EXPECT_EQ(engine().snapshotRequests, 0);
    EXPECT_EQ(webView->pageSnapshot(), nullptr);
    EXPECT_EQ(delegate->pictures, 0);

    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 60, 60));
    window->setBackgroundColor(UIColor::whiteColor());
    window->addSubview(webView);
    environment.runUntilIdle();
    ASSERT_NE(webView->pageSnapshot(), nullptr);
    EXPECT_EQ(delegate->pictures, 1) << "the delegate hears of each picture as it arrives";
    auto shot = ViewRenderer::snapshotWindow(*window, 1);
    EXPECT_EQ(shot->cgImage()->pixelAt(5, 5), 0xffffffffu);
    EXPECT_EQ(shot->cgImage()->pixelAt(12, 12), 0xffff0000u);
    EXPECT_EQ(shot->cgImage()->pixelAt(48, 38), 0xffff0000u);
    EXPECT_EQ(shot->cgImage()->pixelAt(52, 42), 0xffffffffu);

    // Changes while a picture is painted ask for one more, not one each; the content size
    // follows the page.
    engine().pageColor = CGColorMake(0, 0, 1, 1);
    engine().changeContent(CGSizeMake(40, 500));
    engine().changeContent(CGSizeMake(40, 600));
    engine().changeContent(CGSizeMake(40, 700));
    EXPECT_EQ(webView->scrollView()->contentSize(), CGSizeMake(40, 700));
    environment.runUntilIdle();
    EXPECT_EQ(engine().snapshotRequests, 3);
    EXPECT_EQ(delegate->pictures, 3);
    shot = ViewRenderer::snapshotWindow(*window, 1);
    EXPECT_EQ(shot->cgImage()->pixelAt(12, 12), 0xff0000ffu);
}

// A picture shows the page as it is when the view joins a window: one kept current outside
// any window (a page loaded ahead of its showing) shows at once, without another paint;
// any other, or one the page changed since, is painted anew first.
TEST_F(UIWebViewTest, AViewJoiningAWindowShowsThePageAsItIsNow) {
    struct Case {
        const char* name;
        bool keepsPicture;
        bool changedOutside;
        // Paints asked for while outside, and after joining.
        int paintsOutside;
        int paintsAfterJoining;
    };
    const Case cases[] = {
        {"kept", true, false, 1, 0},
        {"kept, changed outside", true, true, 1, 0},
        {"not kept", false, false, 0, 1},
        {"not kept, changed outside", false, true, 0, 1},
    };
    const auto centre = [](UIWindow& window) {
        return ViewRenderer::snapshotWindow(window, 1)->cgImage()->pixelAt(20, 15);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = UIWebView::initWithFrame(CGRectMake(0, 0, 40, 30));
        FakeWebViewEngine& fake = *FakeWebViewEngine::latest();
        auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 40, 30));
        window->setBackgroundColor(UIColor::whiteColor());
        view->setKeepsPictureOutsideWindow(c.keepsPicture);
        view->loadHTMLStringBaseURL("<body>", nullptr);
        fake.finishLoad();
        environment.runUntilIdle();
        if (c.changedOutside) {
            // Shown once in red, taken out, then turned blue where no window shows it.
            window->addSubview(view);
            environment.runUntilIdle();
            EXPECT_EQ(centre(*window), 0xffff0000u);
            view->removeFromSuperview();
            fake.snapshotRequests = 0;
            fake.pageColor = CGColorMake(0, 0, 1, 1);
            fake.changeContent(CGSizeMake(40, 30));
            environment.runUntilIdle();
        }
        EXPECT_EQ(fake.snapshotRequests, c.paintsOutside);
        window->addSubview(view);
        const uint32_t now = c.changedOutside ? 0xff0000ffu : 0xffff0000u;
        if (c.keepsPicture) {
            EXPECT_EQ(centre(*window), now);
        }
        environment.runUntilIdle();
        EXPECT_EQ(fake.snapshotRequests, c.paintsOutside + c.paintsAfterJoining);
        EXPECT_EQ(centre(*window), now);
    }
}

// A picture asked for before the page changed is old when it comes, even when the change
// asked for no new one (the view had left its window): joining again paints the page anew.
TEST_F(UIWebViewTest, APicturePaintedBeforeAChangeIsNotTakenAsCurrent) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 40, 30));
    webView->loadHTMLStringBaseURL("<body>", nullptr);
    engine().finishLoad();
    window->addSubview(webView);
    webView->removeFromSuperview();
    engine().pageColor = CGColorMake(0, 0, 1, 1);
    engine().changeContent(CGSizeMake(40, 30));
    environment.runUntilIdle();
    ASSERT_EQ(engine().snapshotRequests, 1);
    window->addSubview(webView);
    environment.runUntilIdle();
    EXPECT_EQ(engine().snapshotRequests, 2);
    EXPECT_EQ(ViewRenderer::snapshotWindow(*window, 1)->cgImage()->pixelAt(20, 15), 0xff0000ffu);
}

// A finger's tap clicks the page where it lifted, in the view's points; a finger that
// travels, or two fingers, click nothing.
TEST_F(UIWebViewTest, ATapClicksThePageWhereTheFingerLifted) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 100, 100));
    webView->setFrame(CGRectMake(20, 30, 40, 30));
    window->addSubview(webView);
    environment.runUntilIdle();
    double now = 1;
    // Each finger's path, in window points; all land together and lift together.
    const auto play = [&](const std::vector<std::vector<CGPoint>>& paths) {
        engine().scripts.clear();
        std::vector<std::shared_ptr<UITouch>> fingers;
        for (const auto& path : paths) {
            fingers.push_back(UITouch::initWithWindowLocationTimestamp(window, path[0], now));
        }
        const auto send = [&] {
            UITouchSet set(fingers.begin(), fingers.end());
            window->sendEvent(UIEvent::initWithTouchesTimestamp(set, now));
        };
        send();
        for (size_t step = 1; step < paths[0].size(); ++step) {
            now += 0.05;
            const bool last = step + 1 == paths[0].size();
            for (size_t i = 0; i < fingers.size(); ++i) {
                fingers[i]->setPhaseLocationTimestamp(
                    last ? UITouchPhase::Ended : UITouchPhase::Moved, paths[i][step], now);
            }
            send();
        }
        now += 1;
        environment.runUntilIdle();
        std::vector<std::string> clicks;
        for (const auto& script : engine().scripts) {
            if (script.find("'click'") != std::string::npos) {
                clicks.push_back(script.substr(script.rfind('(')));
            }
        }
        return clicks;
    };
    EXPECT_THAT(play({{{25, 35}, {25, 35}}}), ElementsAre("(5.000, 5.000)"));
    // Within the allowance a finger still taps, where it lifted.
    EXPECT_THAT(play({{{50, 50}, {54, 52}, {56, 54}}}), ElementsAre("(36.000, 24.000)"));
    EXPECT_THAT(play({{{25, 35}, {45, 35}, {25, 35}}}), IsEmpty());
    EXPECT_THAT(play({{{25, 35}, {25, 35}}, {{40, 40}, {40, 40}}}), IsEmpty());
}

// A page whose process stops answering is ended after the limit, once: the delegate hears
// that the page went (its process ended, no bound) and then of a failed load, even after
// its load finished; a page that answers again in time, or a view let go of meanwhile, ends
// nothing.
TEST_F(UIWebViewTest, APageThatStopsAnsweringIsEndedAfterTheLimit) {
    webView->loadHTMLStringBaseURL("<p>", NSURL::URLWithString("https://ads.test/page"));
    engine().finishLoad();
    delegate->log.clear();
    engine().calls.clear();
    CapturedLog log;

    engine().setResponsive(false);
    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit - 0.5);
    engine().setResponsive(true);
    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
    EXPECT_THAT(engine().calls, IsEmpty());
    EXPECT_THAT(delegate->log, IsEmpty());

    engine().setResponsive(false);
    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
    EXPECT_THAT(engine().calls, ElementsAre("terminate"));
    EXPECT_THAT(delegate->log, ElementsAre("fail -1001"));
    EXPECT_THAT(delegate->pageEnds, ElementsAre(UIWebViewPageEnd::ProcessEnded));
    EXPECT_EQ(delegate->pageEndsBeforeLastFailure, 1u);
    EXPECT_THAT(log.lines(), ElementsAre("UIWebView: the page \"https://ads.test/page\" stopped "
                                         "answering; its process is ended"));
    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
    EXPECT_EQ(engine().calls.size(), 1u);

    engine().setResponsive(false);
    webView.reset();
    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
    EXPECT_THAT(delegate->log, ElementsAre("fail -1001"));
    EXPECT_EQ(delegate->pageEnds.size(), 1u);
}

// The limit runs on our clock, which runs on while our own busy main thread keeps the
// page's answers waiting: a page whose answer came back meanwhile is not ended once it is
// heard; one whose waiting answers tell of nothing is.
TEST_F(UIWebViewTest, APageIsEndedOnlyOnceItsAnswersThatCameBackAreHeard) {
    webView->loadHTMLStringBaseURL("<p>", NSURL::URLWithString("https://ads.test/page"));
    engine().finishLoad();
    delegate->log.clear();
    engine().calls.clear();
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "the page answered meanwhile" : "the page stayed silent");
        engine().setResponsive(false);
        engine().holdAnswers = true;
        environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
        EXPECT_THAT(engine().calls, IsEmpty()) << "its answers are still to be heard";
        if (answered) {
            engine().setResponsive(true);
        }
        engine().holdAnswers = false;
        engine().releaseAnswers();
        environment.runUntilIdle();
        EXPECT_EQ(engine().calls.empty(), answered);
        EXPECT_EQ(delegate->log.empty(), answered);
    }
}

// A view given a new page (a pooled view's next creative) forgets the last page's silence:
// the new page is ended only for its own, after a limit of its own.
TEST_F(UIWebViewTest, ANewPageIsNotEndedForTheLastPagesSilence) {
    webView->loadHTMLStringBaseURL("<p>", NSURL::URLWithString("https://ads.test/first"));
    engine().finishLoad();
    engine().setResponsive(false);
    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit - 1);
    webView->loadHTMLStringBaseURL("<p>", NSURL::URLWithString("https://ads.test/next"));
    engine().finishLoad();
    delegate->log.clear();
    engine().calls.clear();

    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
    EXPECT_THAT(engine().calls, IsEmpty());
    EXPECT_THAT(delegate->log, IsEmpty());
    EXPECT_FALSE(webView->pageStoppedAnswering());

    engine().setResponsive(false);
    environment.fastForwardBy(UIWebView::kUnresponsivePageLimit);
    EXPECT_THAT(engine().calls, ElementsAre("terminate"));
    EXPECT_THAT(delegate->log, ElementsAre("fail -1001"));
}

} // namespace
