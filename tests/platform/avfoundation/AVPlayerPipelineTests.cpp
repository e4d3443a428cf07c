// The player on the real pipeline, on the project's own clips (three seconds of the
// colour-bar pattern at 320x180 with a tone, made at build time): what reading a clip
// tells (duration, tracks and their natural size), playing to the end in real time, the
// decoded picture in a player layer's paint, and clips that are not media or are cut
// short failing without stopping the run loop. The pipeline works on threads of its own,
// in real time: these tests turn the main context until what they wait for arrives, with
// a generous limit. They are few and short: each plays at most half a second.
#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/AVPlayerLayer.h"
#include "platform/base/ProcessEnd.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Pixels.h"
#include "tests/support/TempFolder.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace {

std::string clipPath(const std::string& name) {
    return std::string(MP_CLIPS_DIR) + "/" + name;
}

std::shared_ptr<AVPlayer> playerForFile(const std::string& path) {
    return AVPlayer::playerWithURL(NSURL::fileURLWithPath(path));
}

bool waitUntilRead(const std::shared_ptr<AVPlayer>& player) {
    return turnMainContextUntil(
        [&] { return player->currentItem()->status() != AVPlayerItemStatus::Unknown; });
}

// Whether each of the pixel's colours lies within `tolerance` of the expected one (the
// clips are compressed: colours come back near, not exact).
bool near(Argb pixel, uint32_t red, uint32_t green, uint32_t blue, int tolerance = 24) {
    return std::abs(int(pixel.red()) - int(red)) <= tolerance &&
           std::abs(int(pixel.green()) - int(green)) <= tolerance &&
           std::abs(int(pixel.blue()) - int(blue)) <= tolerance;
}

struct ClipCase {
    const char* file;
};

class ClipReadingTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipReadingTest, ReportsDurationTracksAndNaturalSize) {
    auto player = playerForFile(clipPath(GetParam().file));
    std::vector<std::string> changes;
    for (const char* keyPath : {"status", "currentItem.status", "currentItem.duration"}) {
        player->addObserverForKeyPath(keyPath,
                                      [&](const std::string& path) { changes.push_back(path); });
    }
    ASSERT_TRUE(waitUntilRead(player));

    auto item = player->currentItem();
    EXPECT_EQ(item->status(), AVPlayerItemStatus::ReadyToPlay) << item->errorMessage();
    EXPECT_EQ(player->status(), AVPlayerStatus::ReadyToPlay);
    EXPECT_NEAR(CMTimeGetSeconds(item->duration()), 3.0, 0.05);
    EXPECT_TRUE(item->isPlaybackLikelyToKeepUp());
    auto video = item->asset()->tracksWithMediaType(AVMediaTypeVideo);
    auto audio = item->asset()->tracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(video[0]->naturalSize().width, 320);
    EXPECT_EQ(video[0]->naturalSize().height, 180);
    EXPECT_NE(video[0]->trackID(), audio[0]->trackID());
    EXPECT_THAT(changes,
                ::testing::ElementsAre("currentItem.status", "currentItem.duration", "status"));
    // Read, not played: the first picture is there, time has not moved.
    EXPECT_NE(player->currentFrame(), nullptr);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_NEAR(CMTimeGetSeconds(player->currentTime()), 0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipReadingTest,
                         ::testing::Values(ClipCase{"clip.mp4"}, ClipCase{"clip.webm"}),
                         [](const auto& info) { return std::string(info.param.file).substr(5); });

TEST(AVPlayerPipelineTest, PlaysToTheEndInRealTimeWithTimeObserverAndEndNotification) {
    auto player = playerForFile(clipPath("clip.mp4"));
    ASSERT_TRUE(waitUntilRead(player));
    std::vector<double> times;
    player->addPeriodicTimeObserverForIntervalUsingBlock(
        CMTimeMake(1, 4), [&](const CMTime& time) { times.push_back(CMTimeGetSeconds(time)); });
    bool ended = false;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        AVPlayerItemDidPlayToEndTimeNotification, player->currentItem(), nullptr,
        [&](const auto&) { ended = true; });
    std::vector<float> rates;
    player->addObserverForKeyPath("rate",
                                  [&](const std::string&) { rates.push_back(player->rate()); });

    player->seekToTime(CMTimeMakeWithSeconds(2.5, 1000));
    player->play();
    ASSERT_TRUE(turnMainContextUntil([&] { return ended; }));
    NSNotificationCenter::defaultCenter()->removeObserver(token);

    EXPECT_EQ(player->status(), AVPlayerStatus::ReadyToPlay);
    EXPECT_THAT(rates, ::testing::ElementsAre(1.0f, 0.0f));
    EXPECT_NEAR(CMTimeGetSeconds(player->currentTime()), 3.0, 0.1);
    // Once on the seek, once on play, on 2.75, and once when it stopped at the end.
    ASSERT_GE(times.size(), 3u);
    EXPECT_TRUE(std::any_of(times.begin(), times.end(),
                            [](double t) { return std::abs(t - 2.75) < 0.05; }));
}

// The program's end (in a child of this program's own): a clip playing as it comes.
void endTheProgramWhilePlaying(const std::vector<std::string>&, int writeFd) {
    auto player = playerForFile(clipPath("clip.mp4"));
    const bool read = waitUntilRead(player) && player->currentFrame();
    player->play();
    ProcessEnd::shared().run();
    std::string outcome = !read ? "unread" : player->currentFrame() ? "playing" : "ended";
    // What an ended player is asked is ignored.
    player->seekToTime(CMTimeMake(1, 1));
    player->pause();
    if (player->currentFrame()) {
        outcome += ", then showing a picture";
    }
    player.reset();
    const ssize_t written = write(writeFd, outcome.data(), outcome.size());
    static_cast<void>(written);
}
const ChildProcess::Registration kEndTheProgramWhilePlaying("end-while-playing",
                                                            &endTheProgramWhilePlaying);

// The program's end stops the pipelines still playing before the libraries' clean-up at
// exit would run under their threads.
TEST(AVPlayerPipelineTest, TheProgramsEndStopsAPlayingPipeline) {
    const auto result = ChildProcess::run("end-while-playing");
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.written, "ended");
}

TEST(AVPlayerPipelineTest, LayerPaintsTheDecodedPictureAspectFit) {
    auto player = playerForFile(clipPath("clip.webm"));
    ASSERT_TRUE(waitUntilRead(player));
    auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
    // Twice the clip's width and as high: the picture fits the width and is centred.
    layer->setFrame(CGRectMake(0, 0, 640, 720));
    auto context = makeArgbContext(640, 720);
    // Into view coordinates (top left), as the view tree paints.
    CGContextTranslateCTM(context, 0, 720);
    CGContextScaleCTM(context, 1, -1);
    layer->drawInContext(context);

    EXPECT_EQ(layer->videoRect(), CGRectMake(0, 180, 640, 360));
    // Outside the picture: nothing painted.
    EXPECT_EQ(pixelAt(context, 320, 100), kClear);
    // The pattern's first bars, left to right: white, yellow, cyan, and at the bottom
    // left the dark blue of its lowest row: upright, not flipped.
    EXPECT_TRUE(near(pixelAt(context, 40, 200), 255, 255, 255)) << pixelAt(context, 40, 200).value;
    EXPECT_TRUE(near(pixelAt(context, 130, 200), 255, 255, 0)) << pixelAt(context, 130, 200).value;
    EXPECT_TRUE(near(pixelAt(context, 220, 200), 0, 255, 255)) << pixelAt(context, 220, 200).value;
    EXPECT_TRUE(near(pixelAt(context, 40, 530), 0, 56, 139)) << pixelAt(context, 40, 530).value;
}

TEST(AVPlayerPipelineTest, VolumeAndMuteActOnThePipeline) {
    auto player = playerForFile(clipPath("clip.mp4"));
    EXPECT_TRUE(player->hasVolume());
    player->setVolume(1.5f);
    EXPECT_EQ(player->volume(), 1.0f);
    player->setVolume(-1);
    EXPECT_EQ(player->volume(), 0.0f);
}

// Files that are not what they claim: the item and the player fail, and the run loop
// goes on (the wait ends well inside its limit).
TEST(AVPlayerPipelineTest, ClipsThatAreNotMediaOrCutShortFail) {
    TempFolder folder;
    std::ifstream whole(clipPath("clip.mp4"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(folder.path() + "/cut.mp4", std::ios::binary)
        << bytes.substr(0, bytes.size() / 2);
    std::ofstream(folder.path() + "/junk.mp4", std::ios::binary) << std::string(4096, '\x5a');

    for (const char* name : {"junk.mp4", "cut.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        auto player = playerForFile(folder.path() + "/" + name);
        bool ended = false;
        auto token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            AVPlayerItemDidPlayToEndTimeNotification, player->currentItem(), nullptr,
            [&](const auto&) { ended = true; });
        // The cut clip reads fine and plays what it has: seek near where it stops.
        if (waitUntilRead(player) && player->status() == AVPlayerStatus::ReadyToPlay) {
            player->seekToTime(CMTimeMakeWithSeconds(1.2, 1000));
            player->play();
        }
        ASSERT_TRUE(turnMainContextUntil(
            [&] { return player->status() == AVPlayerStatus::Failed || ended; }));
        NSNotificationCenter::defaultCenter()->removeObserver(token);
        EXPECT_FALSE(ended);
        EXPECT_EQ(player->status(), AVPlayerStatus::Failed);
        EXPECT_EQ(player->currentItem()->status(), AVPlayerItemStatus::Failed);
        EXPECT_FALSE(player->currentItem()->errorMessage().empty());
        EXPECT_EQ(player->rate(), 0);
    }
}

} // namespace
