// The native video of an ad on the real engines: the page's "video" messages play one of
// the project's clips (three seconds of colour bars at 320x180) on a real pipeline; the
// page hears "canplaythrough" with the clip's duration and size, then "ended" in real
// time; a file that is not media, or a clip cut short, gives "error"; and a shot of the
// window shows the decoded picture under the page wherever the page is transparent. Each
// test plays at most half a second of video.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/video/ZADVideoPlayerZMSGHandler.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "platform/avfoundation/GStreamerPlayerEngine.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ads/render/FinishedLoadCounter.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

// Keeps the events of every "onVideoEvent" message; a transparent page with a blue square
// at its top left.
constexpr const char* kVideoPage = R"(<!doctype html>
<html><head><script>
var events = [];
function ROZU_ReceiveMessage(name, params) {
  if (name === 'onVideoEvent') events.push(params);
}
</script></head><body style="margin:0;background:transparent">
<div style="width:20px;height:20px;background:#0000ff"></div></body></html>)";

class VideoPlayerEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        adView = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 180));
        adView->setDelegate(counter);
        window->addSubview(adView);
        adView->loadHTMLStringBaseURL(kVideoPage, NSURL::URLWithString("https://ads.test/ad"));
        ASSERT_TRUE(turnMainContextUntil([&] { return counter->finished > 0; }));
        // The clips' folder stands for this ad's precache folder.
        adView->videoHost()->addVideoCacheFolder(MP_CLIPS_DIR);
    }

    void video(ZADNotification::Parameters parameters) {
        handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("video", std::move(parameters)), adView);
    }
    // The page's events so far, as JSON objects.
    PlistValue::Array events() {
        environment.runUntilIdle();
        auto value = ZADJSONAdditions::zad_decodedJSONObject(
            adView->stringByEvaluatingJavaScriptFromString("JSON.stringify(events)"));
        return !value.hasError() && value.value().array() ? *value.value().array()
                                                          : PlistValue::Array{};
    }
    bool heard(const std::string& event) {
        for (const auto& message : events()) {
            if (message["event"].stringValue() == event) {
                return true;
            }
        }
        return false;
    }
    // Waits as turnMainContextUntil does, with the run loop's clock keeping pace with real
    // time, so that the player's own deadlines act as they do in the program. GStreamer's
    // decoder bin drops what a demuxer reports while it is still trying it (a file cut in
    // its headers fails that quickly on a busy machine): no error comes, and only the
    // player's read deadline tells the page.
    bool waitWithTheClockUntil(const std::function<bool()>& done) {
        const gint64 start = g_get_monotonic_time();
        double passed = 0;
        return turnMainContextUntil(
            [&] {
                const double now = double(g_get_monotonic_time() - start) / 1e6;
                environment.fastForwardBy(now - passed);
                passed = now;
                return done();
            },
            GStreamerPlayerEngine::kReadDeadline + 10);
    }
    uint32_t pixel(size_t x, size_t y) {
        return ViewRenderer::snapshotWindow(*window, 1)->cgImage()->pixelAt(x, y);
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 180));
    std::shared_ptr<FinishedLoadCounter> counter = FinishedLoadCounter::init();
    std::shared_ptr<ZADAdView> adView;
    std::shared_ptr<ZADVideoPlayerZMSGHandler> handler = ZADVideoPlayerZMSGHandler::init();
};

TEST_F(VideoPlayerEngineTest, TheClipCanPlayThroughWithItsFactsThenEnds) {
    video({{"action", "new"}});
    video({{"action", "src"}, {"src", std::string("file://") + MP_CLIPS_DIR + "/clip.mp4"}});
    ASSERT_TRUE(turnMainContextUntil([&] { return heard("canplaythrough"); }));
    const auto ready = events();
    auto canPlay = std::find_if(ready.begin(), ready.end(), [](const PlistValue& message) {
        return message["event"].stringValue() == "canplaythrough";
    });
    ASSERT_NE(canPlay, ready.end());
    EXPECT_NEAR(std::atof((*canPlay)["duration"].stringValue().c_str()), 3.0, 0.05);
    EXPECT_EQ((*canPlay)["videoWidth"].doubleValue(), 320);
    EXPECT_EQ((*canPlay)["videoHeight"].doubleValue(), 180);

    video({{"action", "currentTime"}, {"time", "2.6"}});
    video({{"action", "play"}});
    ASSERT_TRUE(turnMainContextUntil([&] { return heard("ended"); }));
    std::vector<std::string> names;
    for (const auto& message : events()) {
        const std::string name = message["event"].stringValue();
        if (name != "timeupdate") {
            names.push_back(name);
        }
    }
    // Playback stops at the end: "pause" follows "ended".
    EXPECT_THAT(names, ::testing::ElementsAre("canplaythrough", "play", "ended", "pause"));
}

TEST_F(VideoPlayerEngineTest, AFileThatIsNotMediaGivesTheErrorEvent) {
    TempFolder cache;
    adView->videoHost()->addVideoCacheFolder(cache.path());
    video(
        {{"action", "src"}, {"src", "file://" + cache.write("clip.mp4", std::string(4096, 'Z'))}});
    ASSERT_TRUE(turnMainContextUntil([&] { return heard("error"); }));
    EXPECT_FALSE(heard("canplaythrough"));
}

TEST_F(VideoPlayerEngineTest, AClipCutShortGivesTheErrorEventNotTheEnd) {
    std::ifstream in(std::string(MP_CLIPS_DIR) + "/clip.mp4", std::ios::binary);
    const std::string clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(clip.size(), 4096u);
    TempFolder cache;
    adView->videoHost()->addVideoCacheFolder(cache.path());
    // Cut inside its headers, then halfway through its pictures.
    for (const size_t cut : {size_t{1024}, clip.size() / 2}) {
        SCOPED_TRACE(cut);
        adView->stringByEvaluatingJavaScriptFromString("events = []");
        const auto name = "cut-" + std::to_string(cut) + ".mp4";
        video({{"action", "src"}, {"src", "file://" + cache.write(name, clip.substr(0, cut))}});
        // However GStreamer reports the cut (an error, nothing at all, or an end before the
        // duration), the page hears an error.
        ASSERT_TRUE(
            waitWithTheClockUntil([&] { return heard("error") || heard("canplaythrough"); }));
        if (!heard("error")) {
            // Its headers whole, the cut shows once playing reaches it.
            video({{"action", "currentTime"}, {"time", "1"}});
            video({{"action", "play"}});
            ASSERT_TRUE(waitWithTheClockUntil([&] { return heard("error") || heard("ended"); }));
        }
        EXPECT_TRUE(heard("error"));
        EXPECT_FALSE(heard("ended"));
    }
}

TEST_F(VideoPlayerEngineTest, AShotShowsTheDecodedPictureUnderTheTransparentPage) {
    video({{"action", "src"}, {"src", std::string("file://") + MP_CLIPS_DIR + "/clip.webm"}});
    ASSERT_TRUE(turnMainContextUntil([&] {
        return heard("canplaythrough") && adView->webView()->pageSnapshot() &&
               pixel(10, 10) == 0xff0000ffu;
    }));
    // Under the page's transparent parts, the colour bars: white, yellow, cyan at the top.
    const auto near = [](uint32_t argb, uint32_t expected) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int(argb >> shift & 0xff) - int(expected >> shift & 0xff)) > 24) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(near(pixel(40, 60), 0xffffff)) << std::hex << pixel(40, 60);
    EXPECT_TRUE(near(pixel(65, 60), 0xffff00)) << std::hex << pixel(65, 60);
    EXPECT_TRUE(near(pixel(110, 60), 0x00ffff)) << std::hex << pixel(110, 60);
    // Hidden, the video leaves the page over the window's own black.
    video({{"action", "hide"}});
    EXPECT_EQ(pixel(110, 60), 0xff000000u);
}

} // namespace
