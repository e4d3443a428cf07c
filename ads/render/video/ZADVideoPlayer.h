// The native video player an HTML ad places in its ad view: it wraps one media player,
// made for the first source and reused for later ones, and tells the page what happens as
// "onVideoEvent" messages, so that the page can draw its own controls:
// - "canplaythrough" once per source, when the item's duration is known and it can play
//   through (likely to keep up, or its buffer is full), with "duration" (seconds, as
//   "%f" text) and "videoWidth"/"videoHeight" (the natural size of its last video track
//   that has one; -1 and -1 without);
// - "play" and "pause" when the rate changes, only once "canplaythrough" was sent for the
//   source (they answer the page's own play and pause, which may come early);
// - "timeupdate" with "time" (seconds, "%f") every 0.25 s of playback time, and when
//   playback starts, stops or jumps; "ended" at the end of the item; neither waits for
//   "canplaythrough";
// - "error" when the media player's status turns to anything but ready to play.
// Volume and mute go to the media player when it has its own, else through the item's
// audio mix. A volume or mute set before the first source applies to the media player
// when it is made. Main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AVPlayer;
class NSURL;
class ZADAdView;
class ZADVideoPlayerDelegate;

class ZADVideoPlayer : public NSObject {
    NS_OBJECT(ZADVideoPlayer)
public:
    // How often "timeupdate" is sent while playing, in seconds of playback.
    static constexpr double kTimeUpdateInterval = 0.25;
    // The time scale of seeks: nanoseconds.
    static constexpr int32_t kSeekTimescale = 1000000000;
    static constexpr const char* kVideoEventMessage = "onVideoEvent";

    static std::shared_ptr<ZADVideoPlayer> initWithAdView(const std::shared_ptr<ZADAdView>& adView);
    // Takes its observers off the media player.
    ~ZADVideoPlayer() override;

    std::shared_ptr<ZADVideoPlayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADVideoPlayerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<NSURL>& sourceURL() const { return sourceURL_; }
    // Plays `URL` next: makes the media player for the first source (and tells the
    // delegate), replaces its item for later ones; "canplaythrough" is owed again.
    void setSourceURL(const std::shared_ptr<NSURL>& URL);
    const std::shared_ptr<AVPlayer>& player() const { return player_; }
    // Whether "canplaythrough" was sent for the current source.
    bool hasPostedCanPlayThrough() const { return hasPostedCanPlayThrough_; }

    void playNativePlayer();
    void pauseNativePlayer();
    // The media loads as soon as it has a source: nothing more to do.
    void load() {}
    void seekToTime(double seconds);

    float volume() const { return volume_; }
    void setVolume(float volume);
    bool muted() const { return muted_; }
    void setMuted(bool muted);
    // The current item plays its audio tracks at `volume` held to 0...1: at 1 without an
    // audio mix, below through one (one input per audio track, from time zero).
    void setAudioMixVolume(float volume);

private:
    ZADVideoPlayer() = default;

    void observePlayer();
    void stopObservingPlayer();
    void listenForEndOfCurrentItem();
    void stopListeningForEndOfItem();
    void observeValueForKeyPath(const std::string& keyPath);
    void notifyVideoReadyToPlay();
    void play();
    void pause();
    // "onVideoEvent" to the ad view's page: the user info with "event" set.
    void postVideoEventUserInfo(const std::string& event, PlistValue::Dictionary userInfo);

    std::weak_ptr<ZADAdView> adView_;
    std::weak_ptr<ZADVideoPlayerDelegate> delegate_;
    std::shared_ptr<NSURL> sourceURL_;
    std::shared_ptr<AVPlayer> player_;
    float volume_ = 1;
    bool muted_ = false;
    bool hasPostedCanPlayThrough_ = false;
    bool isObserving_ = false;
    std::vector<uint64_t> keyValueObservers_;
    uint64_t timeObserver_ = 0;
    std::shared_ptr<NSObject> endOfItemObserver_;
};
