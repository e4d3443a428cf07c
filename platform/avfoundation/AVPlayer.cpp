/*
 * Wraps a playback engine, a GStreamer one unless a factory is installed, and turns its reports
 * into key-path notifications and periodic time callbacks. The engine's results arrive through the
 * engine... methods, which update the current item's status, duration and buffering flags before
 * notifying. The rate is held at 0 or 1. A change of item, rate or position cancels the
 * main-run-loop timers, calls every time block once with the current time and schedules the timers
 * again. Observers may add or remove observers, or release the player, while they are called.
 */
#include "platform/avfoundation/AVPlayer.h"

#include "platform/avfoundation/GStreamerPlayerEngine.h"
#include "platform/base/Check.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"

#include <cmath>
#include <vector>

namespace {
// Times handed to observers count nanoseconds, as the engine does.
constexpr int32_t kPlayerTimescale = 1000000000;

// An empty factory means GStreamerPlayerEngine is used. The process reset empties the factory, so
// an installed engine does not outlive a reset.
AVPlayerEngine::Factory& engineFactory() {
    static AVPlayerEngine::Factory factory;
    return factory;
}

constexpr const char* kCurrentItemKeyPaths[] = {
    "currentItem", "currentItem.status", "currentItem.duration",
    "currentItem.playbackLikelyToKeepUp", "currentItem.playbackBufferFull"};
const ProcessResets::Registration kAVPlayerReset(ProcessResets::Stage::Frameworks,
                                                 [] { AVPlayer::setEngineFactory(nullptr); });
} // namespace

void AVPlayer::setEngineFactory(AVPlayerEngine::Factory factory) {
    engineFactory() = std::move(factory);
}

std::shared_ptr<AVPlayer> AVPlayer::playerWithURL(std::shared_ptr<NSURL> URL) {
    return playerWithPlayerItem(AVPlayerItem::playerItemWithURL(std::move(URL)));
}

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item) {
    auto player = make<AVPlayer>();
    // The engine must exist first, because replacing the item loads it into the engine.
    player->engine_ =
        engineFactory() ? engineFactory()(*player) : GStreamerPlayerEngine::create(*player);
    player->replaceCurrentItemWithPlayerItem(std::move(item));
    return player;
}

AVPlayer::~AVPlayer() {
    // Its pipeline's messages come to the main run loop, which must not see it go meanwhile.
    CHECK_ON_MAIN_THREAD();
    // Cancels pending run-loop timers before the engine goes, so none stays registered for a
    // player that is gone.
    cancelTimeObserverTimers();
    engine_.reset();
}

void AVPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item) {
    if (currentItem_) {
        currentItem_->player_.reset();
    }
    currentItem_ = std::move(item);
    const auto& asset = currentItem_ ? currentItem_->asset() : nullptr;
    if (currentItem_) {
        currentItem_->player_ = weakSelf<AVPlayer>();
    }
    engine_->load(asset && asset->URL() ? asset->URL()->absoluteString() : std::string());
    applyVolume();
    // The rate carries over, so a playing player starts the new item at once.
    if (rate_ != 0) {
        engine_->play();
    }
    didChangeCurrentItemValues();
    restartTimeObservers();
}

void AVPlayer::setRate(float rate) {
    // Any non-zero, non-NaN rate becomes 1. setRate(0.5) plays, and setRate(2) while already
    // playing notifies nothing.
    float newRate = rate != 0 && !std::isnan(rate) ? 1.0f : 0.0f;
    if (newRate == rate_) {
        return;
    }
    rate_ = newRate;
    if (rate_ != 0) {
        engine_->play();
    } else {
        engine_->pause();
    }
    didChangeValueForKeyPath("rate");
    restartTimeObservers();
}

CMTime AVPlayer::currentTime() const {
    return CMTimeMakeWithSeconds(engine_->currentSeconds(), kPlayerTimescale);
}

void AVPlayer::seekToTime(const CMTime& time) {
    // Invalid, indefinite or infinite times do nothing, and the observers are not restarted.
    if (!CMTIME_IS_NUMERIC(time)) {
        return;
    }
    engine_->seekToSeconds(CMTimeGetSeconds(time));
    restartTimeObservers();
}

bool AVPlayer::hasVolume() const {
    return engine_->hasVolume();
}

void AVPlayer::setVolume(float volume) {
    // For example, 1.7 becomes 1 and -0.2 becomes 0.
    volume_ = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
    applyVolume();
}

void AVPlayer::setMuted(bool muted) {
    muted_ = muted;
    applyVolume();
}

void AVPlayer::applyVolume() {
    // Without engine volume control, the stored values are kept but not passed on.
    if (!engine_->hasVolume()) {
        return;
    }
    float mixVolume = 1;
    if (currentItem_ && currentItem_->audioMix()) {
        // Only the first audio track's mix volume counts. A volume_ of 0.5 with a mix volume of
        // 0.4 gives the engine 0.2.
        auto audioTracks = currentItem_->asset()->tracksWithMediaType(AVMediaTypeAudio);
        if (!audioTracks.empty()) {
            mixVolume = currentItem_->audioMix()->volumeForTrackID(audioTracks.front()->trackID());
        }
    }
    engine_->setVolume(volume_ * mixVolume);
    engine_->setMuted(muted_);
}

CGImageRef AVPlayer::currentFrame() const {
    return engine_->currentFrame();
}

uint64_t AVPlayer::addObserverForKeyPath(const std::string& keyPath, KeyValueObserver observer) {
    // One counter serves both key-path and time observers, so tokens never repeat across the two
    // maps.
    uint64_t token = nextToken_++;
    keyValueObservers_[token] = {keyPath, std::move(observer)};
    return token;
}

void AVPlayer::removeObserverForKeyPath(uint64_t token) {
    keyValueObservers_.erase(token);
}

void AVPlayer::didChangeValueForKeyPath(const std::string& keyPath) {
    // An observer may add or remove observers, or let the player go, while it is told.
    auto keepAlive = self<AVPlayer>();
    // Tokens are gathered first, so an observer removed during the loop is skipped and one added
    // is not called this round.
    std::vector<uint64_t> tokens;
    for (const auto& [token, entry] : keyValueObservers_) {
        if (entry.first == keyPath) {
            tokens.push_back(token);
        }
    }
    for (uint64_t token : tokens) {
        auto found = keyValueObservers_.find(token);
        if (found != keyValueObservers_.end()) {
            // Copied so the call survives the observer removing itself.
            auto observer = found->second.second;
            observer(keyPath);
        }
    }
}

void AVPlayer::didChangeCurrentItemValues() {
    for (const char* keyPath : kCurrentItemKeyPaths) {
        didChangeValueForKeyPath(keyPath);
    }
}

void AVPlayer::setStatus(AVPlayerStatus status) {
    if (status_ != status) {
        status_ = status;
        didChangeValueForKeyPath("status");
    }
}

uint64_t AVPlayer::addPeriodicTimeObserverForIntervalUsingBlock(const CMTime& interval,
                                                                TimeObserver block) {
    uint64_t token = nextToken_++;
    double seconds = CMTimeGetSeconds(interval);
    // A zero, negative or unreadable interval would fire without end.
    timeObservers_[token] = {std::isfinite(seconds) && seconds > 0 ? seconds : 0, std::move(block),
                             0};
    scheduleTimeObserver(token);
    return token;
}

void AVPlayer::removeTimeObserver(uint64_t token) {
    auto found = timeObservers_.find(token);
    if (found != timeObservers_.end()) {
        NSRunLoop::mainRunLoop().cancelTimer(found->second.timer);
        timeObservers_.erase(found);
    }
}

void AVPlayer::cancelTimeObserverTimers() {
    for (auto& [token, observer] : timeObservers_) {
        NSRunLoop::mainRunLoop().cancelTimer(observer.timer);
        observer.timer = 0;
    }
}

void AVPlayer::restartTimeObservers() {
    cancelTimeObserverTimers();
    std::vector<uint64_t> tokens;
    for (const auto& entry : timeObservers_) {
        tokens.push_back(entry.first);
    }
    // All blocks in this round get the same time, and the strong self keeps the player alive if a
    // block releases it.
    const CMTime now = currentTime();
    auto keepAlive = self<AVPlayer>();
    for (uint64_t token : tokens) {
        auto found = timeObservers_.find(token);
        if (found != timeObservers_.end()) {
            auto block = found->second.block;
            block(now);
            scheduleTimeObserver(token);
        }
    }
}

void AVPlayer::scheduleTimeObserver(uint64_t token) {
    auto found = timeObservers_.find(token);
    // A paused player schedules nothing; setRate restarts the observers when playing resumes.
    if (found == timeObservers_.end() || rate_ == 0 || found->second.interval <= 0) {
        return;
    }
    const double interval = found->second.interval;
    const double now = engine_->currentSeconds();
    // Timers fire on multiples of the interval in media time. With an interval of 0.5 at 1.2 s,
    // the delay is 0.3, so the timer fires at 1.5 s.
    double delay = interval - std::fmod(now, interval);
    // A time just short of a multiple waits for the next one, not for a sliver.
    if (delay < interval * 1e-3) {
        delay += interval;
    }
    std::weak_ptr<AVPlayer> weak = weakSelf<AVPlayer>();
    found->second.timer = NSRunLoop::mainRunLoop().addTimer(delay, [weak, token] {
        auto player = weak.lock();
        if (!player) {
            return;
        }
        auto observer = player->timeObservers_.find(token);
        if (observer == player->timeObservers_.end()) {
            return;
        }
        // Cleared before the block, so removing the observer inside it does not cancel a timer
        // that has already fired.
        observer->second.timer = 0;
        auto block = observer->second.block;
        block(player->currentTime());
        // Rescheduled after the block, so a block that pauses the player ends the chain.
        player->scheduleTimeObserver(token);
    });
}

void AVPlayer::engineDidReadMedia(double durationSeconds,
                                  std::vector<std::shared_ptr<AVAssetTrack>> tracks) {
    if (!currentItem_) {
        return;
    }
    auto keepAlive = self<AVPlayer>();
    // Held because the observers notified below may replace the current item.
    auto item = currentItem_;
    item->asset()->setTracks(std::move(tracks));
    item->errorMessage_.clear();
    item->status_ = AVPlayerItemStatus::ReadyToPlay;
    didChangeValueForKeyPath("currentItem.status");
    // The platform checks the duration before ready-to-play observers run; so here.
    engineDurationDidChange(durationSeconds);
    // An observer replaced the item, so the old item's buffering flag and the player status are
    // left alone.
    if (item != currentItem_) {
        return;
    }
    // A file read whole (no buffering reported) can play through from here.
    if (!item->playbackLikelyToKeepUp_) {
        item->playbackLikelyToKeepUp_ = true;
        didChangeValueForKeyPath("currentItem.playbackLikelyToKeepUp");
    }
    // Reapplied now that the tracks are known, so the audio mix can find the first audio track's
    // ID.
    applyVolume();
    setStatus(AVPlayerStatus::ReadyToPlay);
}

void AVPlayer::engineDurationDidChange(double durationSeconds) {
    if (!currentItem_) {
        return;
    }
    // Infinite or NaN seconds give kCMTimeInvalid; a finite value uses the nanosecond timescale.
    CMTime duration = std::isfinite(durationSeconds)
                          ? CMTimeMakeWithSeconds(durationSeconds, kPlayerTimescale)
                          : kCMTimeInvalid;
    if (!(duration == currentItem_->duration_)) {
        currentItem_->duration_ = duration;
        didChangeValueForKeyPath("currentItem.duration");
    }
}

void AVPlayer::engineBufferingDidChange(int percent) {
    if (!currentItem_) {
        return;
    }
    auto item = currentItem_;
    // For example, 99 is not full, while 100 or more is. playbackLikelyToKeepUp then follows the
    // same flag.
    bool full = percent >= 100;
    if (item->playbackBufferFull_ != full) {
        item->playbackBufferFull_ = full;
        didChangeValueForKeyPath("currentItem.playbackBufferFull");
    }
    // The bufferFull observers may have replaced the item, so its flag is changed only while it is
    // still current.
    if (item == currentItem_ && item->playbackLikelyToKeepUp_ != full) {
        item->playbackLikelyToKeepUp_ = full;
        didChangeValueForKeyPath("currentItem.playbackLikelyToKeepUp");
    }
}

void AVPlayer::engineDidFail(const std::string& message) {
    auto keepAlive = self<AVPlayer>();
    // Only an item's first failure notifies and keeps its message. The player status and rate are
    // set each time, and both ignore repeats.
    if (currentItem_ && currentItem_->status_ != AVPlayerItemStatus::Failed) {
        currentItem_->status_ = AVPlayerItemStatus::Failed;
        currentItem_->errorMessage_ = message;
        didChangeValueForKeyPath("currentItem.status");
    }
    setStatus(AVPlayerStatus::Failed);
    setRate(0);
}

void AVPlayer::engineDidReachEnd() {
    auto keepAlive = self<AVPlayer>();
    if (currentItem_) {
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(
            AVPlayerItemDidPlayToEndTimeNotification, currentItem_);
    }
    // Stopping pauses the engine and notifies rate observers after the end notification.
    setRate(0);
}
