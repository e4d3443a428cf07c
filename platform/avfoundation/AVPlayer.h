// Plays one item at a time through its engine (a GStreamer pipeline; see
// GStreamerPlayerEngine), on the main thread; what the engine learns reaches the player
// and its current item on the main run loop.
//
// What it keeps of the platform, and where it differs:
// - Status: unknown until an item has been read, ready to play from then on, failed when
//   an item cannot be played; a later item that plays makes it ready again (it never
//   returns to unknown).
// - Rate: 1 while playing, 0 otherwise; at the end of an item the player posts the item's
//   end notification and pauses (rate 0). A new item while playing plays too.
// - Key-value observation of "rate", "status", "currentItem" and the current item's
//   "currentItem.status", "currentItem.duration", "currentItem.playbackLikelyToKeepUp" and
//   "currentItem.playbackBufferFull": an observer is called with the key path when its
//   value changes (not when it is set to what it was), and reads the new value from the
//   player; a new current item counts as a change of every "currentItem" path.
// - Periodic time observers run on the main run loop every `interval` of playback time
//   while playing (their times fall on multiples of it), and once when playback starts,
//   stops or jumps.
// - Volume and mute act on the engine's sound, as does the current item's audio mix (the
//   volume of the audio track it plays, which is the first).
// - Left out: rates other than 0 and 1, several items in a queue, external playback.
#pragma once

#include "platform/avfoundation/AVPlayerEngine.h"
#include "platform/avfoundation/AVPlayerEngineClient.h"
#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/avfoundation/CMTime.h"
#include "platform/base/NSObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class NSURL;

enum class AVPlayerStatus : int64_t { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

class AVPlayer : public NSObject, private AVPlayerEngineClient {
    NS_OBJECT(AVPlayer)
public:
    static std::shared_ptr<AVPlayer> playerWithURL(std::shared_ptr<NSURL> URL);
    static std::shared_ptr<AVPlayer> playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
    // Stops playback and lets the engine go.
    ~AVPlayer() override;

    const std::shared_ptr<AVPlayerItem>& currentItem() const { return currentItem_; }
    // Stops what played and starts reading the new item (null: nothing to play).
    void replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item);

    void play() { setRate(1); }
    void pause() { setRate(0); }
    float rate() const { return rate_; }
    // Any non-zero rate plays at normal speed.
    void setRate(float rate);
    AVPlayerStatus status() const { return status_; }

    CMTime currentTime() const;
    // Invalid times are ignored.
    void seekToTime(const CMTime& time);

    // Whether the player sets the volume and mute of its sound itself (else only an item's
    // audio mix can).
    bool hasVolume() const;
    float volume() const { return volume_; }
    void setVolume(float volume);
    bool isMuted() const { return muted_; }
    void setMuted(bool muted);

    using KeyValueObserver = std::function<void(const std::string& keyPath)>;
    uint64_t addObserverForKeyPath(const std::string& keyPath, KeyValueObserver observer);
    // Unknown tokens are ignored.
    void removeObserverForKeyPath(uint64_t token);

    using TimeObserver = std::function<void(const CMTime& time)>;
    uint64_t addPeriodicTimeObserverForIntervalUsingBlock(const CMTime& interval,
                                                          TimeObserver block);
    void removeTimeObserver(uint64_t token);

    // The picture to show now; null before the current item's first one.
    CGImageRef currentFrame() const;

    // What makes each new player's engine; null restores GStreamer's (as between tests).
    static void setEngineFactory(AVPlayerEngine::Factory factory);

private:
    friend class AVPlayerItem;
    AVPlayer() = default;
    void applyVolume();
    void didChangeValueForKeyPath(const std::string& keyPath);
    void didChangeCurrentItemValues();
    void setStatus(AVPlayerStatus status);
    // Every periodic observer hears the time now; while playing, each waits for its next
    // multiple of its interval.
    void restartTimeObservers();
    void scheduleTimeObserver(uint64_t token);
    void cancelTimeObserverTimers();

    void engineDidReadMedia(double durationSeconds,
                            std::vector<std::shared_ptr<AVAssetTrack>> tracks) override;
    void engineDurationDidChange(double durationSeconds) override;
    void engineBufferingDidChange(int percent) override;
    void engineDidFail(const std::string& message) override;
    void engineDidReachEnd() override;

    struct PeriodicObserver {
        double interval = 0;
        TimeObserver block;
        uint64_t timer = 0;
    };

    std::unique_ptr<AVPlayerEngine> engine_;
    std::shared_ptr<AVPlayerItem> currentItem_;
    float rate_ = 0;
    AVPlayerStatus status_ = AVPlayerStatus::Unknown;
    float volume_ = 1;
    bool muted_ = false;
    uint64_t nextToken_ = 1;
    std::map<uint64_t, std::pair<std::string, KeyValueObserver>> keyValueObservers_;
    std::map<uint64_t, PeriodicObserver> timeObservers_;
};
