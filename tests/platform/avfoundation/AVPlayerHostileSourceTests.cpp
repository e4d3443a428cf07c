// The player on the real pipeline against sources an ad server may play it: one that sends
// a real clip and then zeros without end, one that sends a byte and then nothing, and one
// that sends a clip's start and then nothing. Each fails, the first once its source has
// read the bound, the others by the deadline (on the run loop's mock clock; the server
// holds its answer until the test ends).
#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/GStreamerPlayerEngine.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace {

std::string clipBytes(const std::string& name) {
    std::ifstream file(std::string(MP_CLIPS_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(AVPlayerHostileSourceTest, AClipFollowedByZerosWithoutEndFailsAtTheBound) {
    // Far past the bound, yet an end, should the player read it all.
    constexpr uint64_t kServed = uint64_t{256} << 20;
    const std::string clip = clipBytes("clip.webm");
    ASSERT_FALSE(clip.empty());
    std::atomic<uint64_t> sent{0};
    LoopbackServer server;
    server.server().Get("/video.webm", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("video/webm", [&](size_t, httplib::DataSink& sink) {
            static const std::string zeros(1 << 20, '\0');
            const std::string& chunk = sent == 0 ? clip : zeros;
            if (sent >= kServed) {
                sink.done();
                return true;
            }
            if (!sink.write(chunk.data(), chunk.size())) {
                return false;
            }
            sent += chunk.size();
            return true;
        });
    });
    ASSERT_TRUE(server.start());

    auto player = AVPlayer::playerWithURL(NSURL::URLWithString(server.url("/video.webm")));
    player->play();
    ASSERT_TRUE(turnMainContextUntil([&] { return player->status() == AVPlayerStatus::Failed; }));

    EXPECT_NE(player->currentItem()->errorMessage().find("larger"), std::string::npos)
        << player->currentItem()->errorMessage();
    // What the loopback connection's buffers hold beyond what the source took.
    EXPECT_LT(sent.load(), GStreamerPlayerEngine::kMaximumSourceBytes + (uint64_t{16} << 20));
}

TEST(AVPlayerHostileSourceTest, ASourceThatTricklesFailsByTheDeadline) {
    TaskEnvironment environment;
    std::atomic<bool> asked{false};
    LoopbackServer server;
    server.server().Get("/video.webm", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("video/webm", [&](size_t, httplib::DataSink& sink) {
            sink.write("\x1a", 1);
            asked = true;
            server.hold();
            return false;
        });
    });
    ASSERT_TRUE(server.start());

    auto player = AVPlayer::playerWithURL(NSURL::URLWithString(server.url("/video.webm")));
    player->play();
    ASSERT_TRUE(turnMainContextUntil([&] { return asked.load(); }));
    environment.fastForwardBy(GStreamerPlayerEngine::kReadDeadline - 1);
    EXPECT_EQ(player->status(), AVPlayerStatus::Unknown);

    environment.fastForwardBy(1);
    EXPECT_EQ(player->status(), AVPlayerStatus::Failed);
    EXPECT_EQ(player->currentItem()->status(), AVPlayerItemStatus::Failed);
    EXPECT_EQ(player->rate(), 0);
}

TEST(AVPlayerHostileSourceTest, AClipsStartAndThenATrickleFailsOnceItsBufferStopsFilling) {
    TaskEnvironment environment;
    const std::string clip = clipBytes("clip.webm");
    ASSERT_FALSE(clip.empty());
    // Enough for the first picture, short of the whole clip; then nothing more comes.
    const std::string start = clip.substr(0, clip.size() / 2);
    LoopbackServer server;
    server.server().Get("/video.webm", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            clip.size(), "video/webm", [&](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset < start.size()) {
                    return sink.write(start.data() + offset, start.size() - offset);
                }
                server.hold();
                return false;
            });
    });
    ASSERT_TRUE(server.start());

    auto player = AVPlayer::playerWithURL(NSURL::URLWithString(server.url("/video.webm")));
    player->play();
    // Read, its buffer reported short of full.
    ASSERT_TRUE(turnMainContextUntil([&] {
        return player->status() == AVPlayerStatus::ReadyToPlay &&
               !player->currentItem()->isPlaybackBufferFull();
    }));
    environment.fastForwardBy(GStreamerPlayerEngine::kReadDeadline - 1);
    EXPECT_EQ(player->status(), AVPlayerStatus::ReadyToPlay);

    environment.fastForwardBy(1);
    EXPECT_EQ(player->status(), AVPlayerStatus::Failed);
    EXPECT_EQ(player->currentItem()->errorMessage(), GStreamerPlayerEngine::kStalledMessage);
    EXPECT_EQ(player->rate(), 0);
}

} // namespace
