// A scripted media engine for players above the platform: the test plays the media (read
// with a duration and a picture size, buffering, failing, reaching its end) and sees what
// the player asked (loads, play and pause, seeks, volume and mute). Playback time runs on
// the run loop's clock (the mock clock under a task environment) while playing.
#pragma once

#include "platform/avfoundation/AVPlayerEngine.h"
#include "platform/avfoundation/AVPlayerEngineClient.h"
#include "platform/graphics/CGGeometry.h"

#include <string>
#include <vector>

class FakeAVPlayerEngine : public AVPlayerEngine {
public:
    // Makes every new player's engine a fake (until the reset between tests); the last one
    // made is `latest()`, null while none was made or once it is gone. `alive()` counts the
    // fakes not yet gone.
    static void install();
    static FakeAVPlayerEngine* latest();
    static int alive();

    ~FakeAVPlayerEngine() override;

    // The media loaded last was read: its duration and tracks (a video track of
    // `videoSize` when it is not zero, and an audio track when asked).
    void readMedia(double durationSeconds, CGSize videoSize, bool withAudio = true);
    void changeDuration(double seconds) { client_.engineDurationDidChange(seconds); }
    void buffer(int percent) { client_.engineBufferingDidChange(percent); }
    void fail() { client_.engineDidFail("scripted failure"); }
    void reachEnd();

    // What the player asked.
    std::vector<std::string> loads;
    bool playing = false;
    std::vector<double> seeks;
    bool volumeOfItsOwn = true;
    double volume = 1;
    bool muted = false;

    void load(const std::string& URL) override;
    void play() override;
    void pause() override;
    void seekToSeconds(double seconds) override;
    double currentSeconds() const override;
    bool hasVolume() const override { return volumeOfItsOwn; }
    void setVolume(double newVolume) override { volume = newVolume; }
    void setMuted(bool newMuted) override { muted = newMuted; }
    CGImageRef currentFrame() override { return nullptr; }

private:
    explicit FakeAVPlayerEngine(AVPlayerEngineClient& client);

    AVPlayerEngineClient& client_;
    // Where playback stood when it last started or stopped, and when it started.
    double position_ = 0;
    double startedAt_ = 0;
};
