// The pool of blank web views: a web view enters it only once blanked to an empty page, at
// most three are blanked at a time, and a pool without capacity keeps none.
#include "ads/render/adview/ZADWebViewCacheSet.h"

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURLError.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct Page {
    std::shared_ptr<UIWebView> webView;
    FakeWebViewEngine* engine;
};

class WebViewCacheSetTest : public ::testing::Test {
protected:
    void SetUp() override { FakeWebViewEngine::install(); }

    // A web view whose page answers its content with `content`.
    Page page(std::string content = "") {
        // Read latest() straight after creating the web view, because each new web view replaces
        // it. The lambda holds its own copy of content and gives it back for any query: the
        // default empty text is what a blanked page reports, and anything else keeps the view out
        // of the pool.
        auto webView = UIWebView::initWithFrame(CGRectMake(0, 0, 320, 50));
        auto* engine = FakeWebViewEngine::latest();
        engine->answer = [content](const std::string&) { return content; };
        return {webView, engine};
    }

    // Runs the main-queue work the pool schedules; runUntilIdle drains it, and until then nothing
    // has happened.
    TaskEnvironment environment;
};

TEST_F(WebViewCacheSetTest, AWebViewIsPooledOnlyOnceItsPageIsBlank) {
    // The capacity is two but only one view ends up pooled, so capacity is not what keeps the
    // other two out.
    auto cache = ZADWebViewCacheSet::initWithMaxCapacity(2);
    Page blank = page();
    Page stubborn = page("<p>still here</p>");
    Page failing = page();
    // Adding only schedules the blanking on the main queue, which is why the engine has no calls
    // until the queue runs.
    for (const Page* p : {&blank, &stubborn, &failing}) {
        cache->addObject(p->webView);
    }
    EXPECT_THAT(blank.engine->calls, IsEmpty()) << "blanking waits for the main queue";
    environment.runUntilIdle();
    EXPECT_THAT(blank.engine->calls, ElementsAre("stop", "request about:blank"));
    // While blanking, the page may go nowhere else.
    EXPECT_FALSE(blank.engine->navigate("https://ads.test/", UIWebViewNavigationType::Other));

    // There are three outcomes: one page finishes empty, one finishes with content still in it,
    // and one fails. Only the first qualifies for the pool.
    blank.engine->finishLoad();
    stubborn.engine->finishLoad();
    failing.engine->failLoad(NSError::errorWithDomainCodeUserInfo(NSURLErrorDomain, -1, {}));
    environment.runUntilIdle();
    // Once blanking has settled, each view's delegate is cleared, whether or not the view was
    // pooled.
    for (const Page* p : {&blank, &stubborn, &failing}) {
        EXPECT_EQ(p->webView->delegate(), nullptr);
    }
    // The second call finds nothing, so anyObject hands out the one pooled view and removes it.
    EXPECT_EQ(cache->anyObject(), blank.webView);
    EXPECT_EQ(cache->anyObject(), nullptr);
}

TEST_F(WebViewCacheSetTest, AtMostThreeAreBlankedAtATime) {
    // A capacity of nine keeps capacity out of the way, so only the limit of three blankings at a
    // time decides what happens to the fourth.
    auto cache = ZADWebViewCacheSet::initWithMaxCapacity(9);
    std::vector<Page> pages;
    for (int i = 0; i < 4; ++i) {
        pages.push_back(page());
        cache->addObject(pages.back().webView);
    }
    // No load is finished before the fourth view is added, so the first three are all still
    // blanking when it arrives.
    environment.runUntilIdle();
    for (int i = 0; i < 3; ++i) {
        EXPECT_THAT(pages[i].engine->calls, ElementsAre("stop", "request about:blank")) << i;
    }
    // The fourth view is not held back for later: even after the queue drains, its page gets
    // neither a stop nor a request.
    EXPECT_THAT(pages[3].engine->calls, IsEmpty()) << "the fourth is dropped";
}

TEST_F(WebViewCacheSetTest, APoolWithoutCapacityTouchesNothing) {
    auto cache = ZADWebViewCacheSet::initWithMaxCapacity(0);
    Page unused = page();
    cache->addObject(unused.webView);
    environment.runUntilIdle();
    // With zero capacity, not even the stop is sent.
    EXPECT_THAT(unused.engine->calls, IsEmpty());
    EXPECT_EQ(cache->anyObject(), nullptr);
}

} // namespace
