/*
 * Checks the periodic content walk, which reads text views and asks each web view's page for its
 * body text by script. The texts of one walk feed a record numbered by that walk, and records are
 * kept in a queue whose best fingerprint is served, each serving wearing the record down. The
 * fixture's root holds a text view, a web view and a second text view. FakeWebViewEngine records
 * each script it is asked and answers through a settable function, holding answers when told. The
 * task environment's clock drives the walks, ten seconds apart unless a setting changes it, and
 * the wait for a page, which lasts at most kWebViewTextTimeLimit.
 */
#include "ads/signals/ZADContentHashing.h"

#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADContent.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class ZADContentHashingTest : public ::testing::Test {
protected:
    ZADContentHashingTest() {
        // Installed before the web view is made, so that latest() then returns this web view's
        // engine.
        FakeWebViewEngine::install();
        webView = UIWebView::alloc();
        page = FakeWebViewEngine::latest();
        root->addSubview(firstText);
        root->addSubview(webView);
        root->addSubview(secondText);
        firstText->setText("the first text view's words");
        secondText->setText("a second text view says more");
    }

    // The fingerprint of a record of walk `walk` fed these texts in turn.
    static std::string fingerprintOf(const std::vector<std::string>& texts, uint64_t walk = 1) {
        auto content = ZADContent::initWithSequenceNumber(walk);
        for (const auto& text : texts) {
            content->updateContentWithText(text);
        }
        return content->fingerprint();
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<UIView> root = UIView::alloc();
    std::shared_ptr<UITextView> firstText = UITextView::alloc();
    std::shared_ptr<UIWebView> webView;
    FakeWebViewEngine* page = nullptr;
    std::shared_ptr<UITextView> secondText = UITextView::alloc();
    // The provider reads rootShown each time it is called, so a test can change the root that the
    // walk sees.
    std::shared_ptr<UIView> rootShown = root;
    std::shared_ptr<ZADContentHashing> hashing =
        ZADContentHashing::initWithRootViewProvider([this] { return rootShown; });
};

TEST_F(ZADContentHashingTest, AWalkReadsTextViewsAndThePagesBodyText) {
    page->answer = [](const std::string&) { return std::string("the page body has its own text"); };
    hashing->startContentHashing();
    hashing->startContentHashing(); // a second start changes nothing
    environment.fastForwardBy(10);
    // Each walk asks the page once with this fixed script, which bounds the body text inside the
    // script itself.
    EXPECT_EQ(page->scripts,
              (std::vector<std::string>{
                  "document.body ? document.body.innerText.slice(0, 1048576) : \"\""}));
    // The walk visits the last subview first.
    const std::string expected =
        fingerprintOf({"a second text view says more", "the page body has its own text",
                       "the first text view's words"});
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(), expected);
}

TEST_F(ZADContentHashingTest, APageThatNeverAnswersTimesOutAndItsLateAnswerIsDropped) {
    // Weighty text, so that serving the fingerprint twice leaves it the best.
    NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue(10),
                                                            "/zivido/ads/content_length_weight");
    page->holdAnswers = true;
    page->answer = [](const std::string&) { return std::string("text that comes far too late"); };
    hashing->startContentHashing();
    environment.fastForwardBy(10);
    // The walk is over, but its record waits for the page.
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(), std::nullopt);
    // Walks due meanwhile wait for it too: no second script is asked.
    hashing->walkViewHierarchy();
    environment.runUntilIdle();
    EXPECT_EQ(page->scripts.size(), 1u);

    // Once kWebViewTextTimeLimit passes, the record completes with the text of the two text views
    // alone.
    environment.fastForwardBy(ZADContentHashing::kWebViewTextTimeLimit);
    const std::string expected =
        fingerprintOf({"a second text view says more", "the first text view's words"});
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(), expected);

    page->releaseAnswers();
    environment.runUntilIdle();
    // A second serving gives the same fingerprint: the late text was dropped, and the length
    // weight of 10 keeps the score above two penalties.
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(), expected);
    // The next walk runs again.
    environment.fastForwardBy(10 - ZADContentHashing::kWebViewTextTimeLimit);
    EXPECT_EQ(page->scripts.size(), 2u);
}

TEST_F(ZADContentHashingTest, APagesTextIsBounded) {
    // Twice the bound, every paragraph different, so that what is cut off counts.
    std::string huge;
    // Builds text past twice the bound from distinct paragraphs, so that cutting it off changes
    // the shingles.
    for (int paragraph = 0; huge.size() <= 2 * ZADContentHashing::kMaximumWebViewTextLength;
         ++paragraph) {
        huge += "paragraph " + std::to_string(paragraph) + " of a page that goes on and on\n";
    }
    page->answer = [&](const std::string&) { return huge; };
    firstText->setText("");
    secondText->setText("");
    hashing->startContentHashing();
    environment.fastForwardBy(10);
    auto content = ZADContent::initWithSequenceNumber(1);
    // The expected record is walk 1 fed the first kMaximumWebViewTextLength bytes of the page's
    // text, which is all ASCII here.
    content->updateContentWithText(huge.substr(0, ZADContentHashing::kMaximumWebViewTextLength));
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(), content->fingerprint());
}

TEST_F(ZADContentHashingTest, ScreensWithoutTextAddNothingAndServingWearsARecordDown) {
    firstText->setText("");
    secondText->setText("");
    page->answer = [](const std::string&) { return std::string(); };
    hashing->startContentHashing();
    environment.fastForwardBy(10);
    // A walk that finds no text leaves no record to serve.
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(), std::nullopt);

    // Same text each walk: the newer record replaces the older one.
    secondText->setText("a screen with a few words on it");
    // These are walks 2 and 3, and both read the same text.
    environment.fastForwardBy(10);
    environment.fastForwardBy(10);
    // Walk 3: 31 units + 3. Each serving costs 100.
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(),
              fingerprintOf({"a screen with a few words on it"}, 3));
    // A score of 34 minus a penalty of 100 falls below zero, so the second serving finds nothing.
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(), std::nullopt);

    // Stopped, no walk runs; the records stay.
    hashing->stopContentHashing();
    secondText->setText("another screen with other words on it");
    environment.fastForwardBy(30);
    // There are still only the three scripts of walks 1 to 3: no walk ran in the 30 seconds after
    // the stop.
    EXPECT_EQ(page->scripts.size(), 3u);
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(), std::nullopt);
}

// The ad fetcher stops and starts hashing on successive responses; a walk under way then
// is forgotten, and the walks of the new start run.
TEST_F(ZADContentHashingTest, AStopAndStartDuringAWalkForgetsItAndWalksAgain) {
    page->answer = [](const std::string&) { return std::string(); };
    const std::string expected =
        fingerprintOf({"a second text view says more", "the first text view's words"});
    const struct {
        const char* name;
        bool pageHeld;
    } cases[] = {
        {"stopped before the walk visits a view", false},
        {"stopped while the page is asked for its text", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own instance, so no record or pending walk carries over from the case
        // before.
        hashing = ZADContentHashing::initWithRootViewProvider([this] { return rootShown; });
        page->scripts.clear();
        page->holdAnswers = c.pageHeld;
        hashing->startContentHashing();
        // Starts a walk at once rather than after the interval, so the stop below lands while it
        // is under way.
        hashing->walkViewHierarchy();
        if (c.pageHeld) {
            environment.runUntilIdle(); // the tree is walked; the page has not answered
            ASSERT_EQ(page->scripts.size(), 1u);
        }
        hashing->stopContentHashing();
        hashing->startContentHashing();
        page->holdAnswers = false;
        // The new start's first walk runs now, and with the page empty its record holds just the
        // two text views.
        environment.fastForwardBy(10);
        EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(), expected);
        environment.fastForwardBy(ZADContentHashing::kWebViewTextTimeLimit);
        hashing->stopContentHashing();
    }
}

TEST_F(ZADContentHashingTest, SettingsGiveTheIntervalAndTheQueuesCapacity) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Walks come every 2.5 seconds and the queue holds one record.
    defaults->setObjectForKey(PlistValue(2.5), "/zivido/ads/traversal_interval");
    defaults->setObjectForKey(PlistValue(1), "/zivido/ads/content_queue_maximum_capacity");
    page->answer = [](const std::string&) { return std::string(); };
    firstText->setText("");
    secondText->setText("long text of the first walk, longer than the second");
    hashing->startContentHashing();
    // Walk 1, at 2.5 seconds, reads the long text; walk 2, at 5 seconds, reads the shorter one.
    environment.fastForwardBy(2.5);
    secondText->setText("the second walk's shorter text");
    environment.fastForwardBy(2.5);
    // The first walk's record scored higher but was pushed out of a queue of one.
    EXPECT_EQ(hashing->fingerprintWithServedPenaltyDeduction(),
              fingerprintOf({"the second walk's shorter text"}, 2));
}

TEST_F(ZADContentHashingTest, TheApplicationWalksItsMainWindowsRootView) {
    auto window = UIWindow::alloc();
    auto controller = UIViewController::init();
    // The test expects the application to walk this window's root view, which is set here as its
    // controller's view.
    controller->setView(root);
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    page->answer = [](const std::string&) { return std::string(); };
    auto application = ZADApplication::sharedInstance();
    application->startContentHashing();
    environment.fastForwardBy(10);
    // The record made by the walk stays after stopping, so it can still be served.
    application->stopContentHashing();
    EXPECT_EQ(application->fingerprintWithServedPenaltyDeduction(),
              fingerprintOf({"a second text view says more", "the first text view's words"}));
}

} // namespace
