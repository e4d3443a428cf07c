/*
 * Installs a factory that gives each new player a fake engine, and tracks the newest one and the
 * count still alive in file-level globals. While playing, playback time is position_ plus how far
 * the monotonic clock has moved since startedAt_; while paused it is position_ alone.
 */
#include "tests/support/ads/render/FakeAVPlayerEngine.h"

#include "platform/avfoundation/AVPlayer.h"
#include "platform/base/Clock.h"

namespace {
FakeAVPlayerEngine* latestFakeEngine = nullptr;
int aliveFakeEngines = 0;
} // namespace

void FakeAVPlayerEngine::install() {
    AVPlayer::setEngineFactory([](AVPlayerEngineClient& client) {
        return std::unique_ptr<AVPlayerEngine>(new FakeAVPlayerEngine(client));
    });
}

FakeAVPlayerEngine* FakeAVPlayerEngine::latest() {
    return latestFakeEngine;
}

int FakeAVPlayerEngine::alive() {
    return aliveFakeEngines;
}

FakeAVPlayerEngine::FakeAVPlayerEngine(AVPlayerEngineClient& client) : client_(client) {
    latestFakeEngine = this;
    ++aliveFakeEngines;
}

FakeAVPlayerEngine::~FakeAVPlayerEngine() {
    // Only the newest engine clears latest, so destroying an older one leaves the newer one
    // reachable.
    if (latestFakeEngine == this) {
        latestFakeEngine = nullptr;
    }
    --aliveFakeEngines;
}

void FakeAVPlayerEngine::readMedia(double durationSeconds, CGSize videoSize, bool withAudio) {
    std::vector<std::shared_ptr<AVAssetTrack>> tracks;
    // Track IDs count from 1 in the order added, video before audio: with a zero picture size the
    // audio track gets ID 1.
    CMPersistentTrackID trackID = 1;
    if (videoSize.width != 0 || videoSize.height != 0) {
        tracks.push_back(
            AVAssetTrack::trackWithIDMediaTypeNaturalSize(trackID++, AVMediaTypeVideo, videoSize));
    }
    if (withAudio) {
        tracks.push_back(
            AVAssetTrack::trackWithIDMediaTypeNaturalSize(trackID++, AVMediaTypeAudio, CGSizeZero));
    }
    client_.engineDidReadMedia(durationSeconds, std::move(tracks));
}

void FakeAVPlayerEngine::reachEnd() {
    // Pausing first freezes the position at the end time before the client hears of the end.
    pause();
    client_.engineDidReachEnd();
}

void FakeAVPlayerEngine::load(const std::string& URL) {
    loads.push_back(URL);
    playing = false;
    position_ = 0;
}

void FakeAVPlayerEngine::play() {
    // A second play while already playing keeps the first start time, so the time already played
    // is not lost.
    if (!playing) {
        playing = true;
        startedAt_ = Clock::current().monotonicNow();
    }
}

void FakeAVPlayerEngine::pause() {
    position_ = currentSeconds();
    playing = false;
}

// The clock restarts at the seek: seeking to 30 at clock 12 while playing reads 30 at 12 and 31 at
// 13; while paused it stays 30.
void FakeAVPlayerEngine::seekToSeconds(double seconds) {
    seeks.push_back(seconds);
    position_ = seconds;
    startedAt_ = Clock::current().monotonicNow();
}

double FakeAVPlayerEngine::currentSeconds() const {
    return playing ? position_ + Clock::current().monotonicNow() - startedAt_ : position_;
}
