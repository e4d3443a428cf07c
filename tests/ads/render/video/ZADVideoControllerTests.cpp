// The video controller of an ad view: the application's commands reach the page as
// "pubVideoCmd" messages, the page's reports change its state, and the loader option asks
// for muted starts.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/public/ZADVideoController.h"
#include "ads/render/public/ZADVideoControllerDelegate.h"
#include "ads/render/public/ZADVideoOptions.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class EndCounter : public ZADVideoControllerDelegate {
public:
    void videoControllerDidEndVideoPlayback(ZADVideoController&) override { ++ended; }
    int ended = 0;
};

class VideoControllerTest : public ::testing::Test {
protected:
    // The fake engine is installed before the ad view is made, so the view's web view uses it and
    // latest() returns that engine.
    void SetUp() override {
        FakeWebViewEngine::install();
        adView = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 250));
        engine = FakeWebViewEngine::latest();
        controller = adView->videoController();
    }

    TaskEnvironment environment;
    std::shared_ptr<ZADAdView> adView;
    // Its scripts list holds every script sent to the page; tests clear it to look at one command
    // at a time.
    FakeWebViewEngine* engine = nullptr;
    std::shared_ptr<ZADVideoController> controller;
};

// Each command yields exactly one script once tasks run. setStartMuted sends "initialState" with
// muteStart as the text "1" or "0".
TEST_F(VideoControllerTest, EachCommandReachesThePageAsAVideoCommand) {
    struct Case {
        const char* what;
        std::function<void(ZADVideoController&)> command;
        std::string call;
    };
    const Case cases[] = {
        {"play", [](ZADVideoController& c) { c.play(); },
         R"(ROZU_ReceiveMessage("pubVideoCmd", {"action":"play"});)"},
        {"pause", [](ZADVideoController& c) { c.pause(); },
         R"(ROZU_ReceiveMessage("pubVideoCmd", {"action":"pause"});)"},
        {"mute", [](ZADVideoController& c) { c.setMute(true); },
         R"(ROZU_ReceiveMessage("pubVideoCmd", {"action":"mute"});)"},
        {"unmute", [](ZADVideoController& c) { c.setMute(false); },
         R"(ROZU_ReceiveMessage("pubVideoCmd", {"action":"unmute"});)"},
        {"start muted", [](ZADVideoController& c) { c.setStartMuted(true); },
         R"(ROZU_ReceiveMessage("pubVideoCmd", {"action":"initialState","muteStart":"1"});)"},
        {"start with sound", [](ZADVideoController& c) { c.setStartMuted(false); },
         R"(ROZU_ReceiveMessage("pubVideoCmd", {"action":"initialState","muteStart":"0"});)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that ElementsAre matches only this command's script.
        engine->scripts.clear();
        c.command(*controller);
        environment.runUntilIdle();
        EXPECT_THAT(engine->scripts, ElementsAre(c.call));
    }
    // Only the page's report changes the mute state.
    EXPECT_FALSE(controller->videoMuted());
}

TEST_F(VideoControllerTest, StartMutedIsStoredAtOnceAndNothingIsSentOnceTheViewHasGone) {
    // Held so the web view outlives adView.reset(); the empty script list below then shows that
    // the controller sent nothing once its view was gone.
    auto webView = adView->webView();
    controller->setStartMuted(true);
    // The value reads back at once, before any task has run.
    EXPECT_TRUE(controller->startMuted());
    adView.reset();
    controller->play();
    environment.runUntilIdle();
    EXPECT_THAT(engine->scripts, IsEmpty());
}

TEST_F(VideoControllerTest, TheEndOfPlaybackIsToldOncePerChange) {
    auto counter = std::make_shared<EndCounter>();
    controller->setDelegate(counter);
    // Tracing the states: 1 is no end; the first 4 ends playback (count 1); the repeated 4 is no
    // change and calls nothing; 2; then 4 again ends playback (count 2).
    for (uint64_t state : {1, 4, 4, 2, 4}) {
        controller->setVideoPlaybackState(state);
    }
    EXPECT_EQ(counter->ended, 2);
    EXPECT_EQ(controller->videoPlaybackState(), 4u);
}

TEST_F(VideoControllerTest, NewAdHTMLHasNoVideoUntilThePageReportsSome) {
    controller->setHasVideoContent(true);
    adView->loadHTMLStringBaseURL("<p>next</p>", NSURL::URLWithString("https://ads.test/next"));
    // Loading new HTML clears the flag at once, without running any tasks.
    EXPECT_FALSE(controller->hasVideoContent());
}

// The request parameters nest under "video", with startMuted as the text "1" or "0". copy() gives
// a separate object with the same setting.
TEST(VideoOptionsTest, TheOptionAsksTheRequestForMutedStartsAndCopiesItself) {
    for (bool muted : {false, true}) {
        auto options = ZADVideoOptions::init();
        options->setStartMuted(muted);
        const PlistValue::Dictionary expected{
            {"video", PlistValue::Dictionary{{"startMuted", muted ? "1" : "0"}}}};
        EXPECT_EQ(options->requestParameters(), expected);
        auto copy = std::dynamic_pointer_cast<ZADVideoOptions>(options->copy());
        ASSERT_TRUE(copy);
        // Compares the pointers: the copy is a new object, not the same one returned.
        EXPECT_NE(copy, options);
        EXPECT_EQ(copy->startMuted(), muted);
    }
    // The base loader options add nothing to the request: std::nullopt rather than an empty
    // dictionary.
    EXPECT_EQ(ZADAdLoaderOptions::init()->requestParameters(), std::nullopt);
}

} // namespace
