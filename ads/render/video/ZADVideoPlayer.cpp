/*
 * Wraps one AVPlayer for the page's video and reports its state to the page as kVideoEventMessage
 * notifications sent through the ad view, each carrying an "event" key. The first setSourceURL
 * creates the player, applies the stored volume and mute, starts key-value and periodic time
 * observing, and tells the delegate; later calls only replace its item. Either way, the
 * end-of-item listener is registered again for the new item. Key-path changes go to
 * observeValueForKeyPath, which posts "error", "play" or "pause", or a single "canplaythrough" per
 * source; "play" and "pause" are posted only after "canplaythrough". The observer blocks hold the
 * player weakly.
 */
#include "ads/render/video/ZADVideoPlayer.h"

#include "ads/render/adview/ZADAdView.h"
#include "ads/render/video/ZADVideoPlayerDelegate.h"
#include "platform/avfoundation/AVPlayer.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/PlistValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The key paths whose changes the player reacts to.
constexpr const char* kObservedKeyPaths[] = {"currentItem.playbackLikelyToKeepUp",
                                             "currentItem.playbackBufferFull",
                                             "currentItem.duration", "rate", "status"};

// Seconds as the page reads them: "%f".
std::string secondsText(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", seconds);
    return text;
}
} // namespace

std::shared_ptr<ZADVideoPlayer>
ZADVideoPlayer::initWithAdView(const std::shared_ptr<ZADAdView>& adView) {
    auto player = make<ZADVideoPlayer>();
    // Held weakly: the player does not keep the ad view alive, and its events stop once the ad
    // view is gone.
    player->adView_ = adView;
    return player;
}

ZADVideoPlayer::~ZADVideoPlayer() {
    stopObservingPlayer();
    stopListeningForEndOfItem();
}

void ZADVideoPlayer::setSourceURL(const std::shared_ptr<NSURL>& URL) {
    sourceURL_ = URL;
    // Reset so that the new source posts its own "canplaythrough", and "play" and "pause" stay
    // silent until then.
    hasPostedCanPlayThrough_ = false;
    if (player_) {
        // The old item's end listener is removed before the item is replaced; the call at the end
        // of this method registers one for the new item.
        stopListeningForEndOfItem();
        player_->replaceCurrentItemWithPlayerItem(AVPlayerItem::playerItemWithURL(URL));
    } else {
        player_ = AVPlayer::playerWithURL(URL);
        // What the page set before there was a player to set it on.
        if (volume_ != 1 || muted_) {
            setVolume(volume_);
            setMuted(muted_);
        }
        // Runs only when the player is created, since later sources replace its item rather than
        // the player.
        observePlayer();
        if (auto delegate = this->delegate()) {
            delegate->playerDidCreateAVPlayer(*this, player_);
        }
    }
    listenForEndOfCurrentItem();
}

void ZADVideoPlayer::playNativePlayer() {
    if (player_) {
        player_->play();
    }
}

void ZADVideoPlayer::pauseNativePlayer() {
    if (player_) {
        player_->pause();
    }
}

void ZADVideoPlayer::seekToTime(double seconds) {
    if (player_) {
        player_->seekToTime(CMTimeMakeWithSeconds(seconds, kSeekTimescale));
    }
}

void ZADVideoPlayer::setVolume(float volume) {
    // Without player volume, the volume goes through an audio mix on the current item; volume_ is
    // stored either way so that unmuting can restore it.
    if (player_ && player_->hasVolume()) {
        player_->setVolume(volume);
    } else {
        setAudioMixVolume(volume);
    }
    volume_ = volume;
}

void ZADVideoPlayer::setMuted(bool muted) {
    if (player_ && player_->hasVolume()) {
        player_->setMuted(muted);
    } else {
        // Unmuting restores the stored volume: with a volume of 0.4, muting sets the mix to 0 and
        // unmuting sets it back to 0.4.
        setAudioMixVolume(muted ? 0 : volume_);
    }
    muted_ = muted;
}

void ZADVideoPlayer::setAudioMixVolume(float volume) {
    // NaN becomes 1 and other values are clamped: 1.7 becomes 1, which removes the mix, and -0.2
    // becomes 0.
    volume = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
    auto item = player_ ? player_->currentItem() : nullptr;
    if (!item) {
        return;
    }
    // At full volume no mix is needed, and removing it leaves the track's own volume.
    if (volume == 1) {
        item->setAudioMix(nullptr);
        return;
    }
    std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> inputs;
    // One input per audio track, each holding the volume from time zero.
    for (const auto& track : item->asset()->tracksWithMediaType(AVMediaTypeAudio)) {
        auto parameters = AVMutableAudioMixInputParameters::audioMixInputParameters();
        parameters->setTrackID(track->trackID());
        parameters->setVolumeAtTime(volume, kCMTimeZero);
        inputs.push_back(std::move(parameters));
    }
    auto mix = AVMutableAudioMix::audioMix();
    mix->setInputParameters(std::move(inputs));
    item->setAudioMix(std::move(mix));
}

void ZADVideoPlayer::observePlayer() {
    // Guards against registering twice; each token is kept so stopObservingPlayer can remove it.
    if (isObserving_ || !player_) {
        return;
    }
    isObserving_ = true;
    std::weak_ptr<ZADVideoPlayer> weak = weakSelf<ZADVideoPlayer>();
    for (const char* keyPath : kObservedKeyPaths) {
        keyValueObservers_.push_back(
            player_->addObserverForKeyPath(keyPath, [weak](const std::string& path) {
                if (auto self = weak.lock()) {
                    self->observeValueForKeyPath(path);
                }
            }));
    }
    // Posts "timeupdate" every kTimeUpdateInterval seconds, with the time as "%f" text.
    timeObserver_ = player_->addPeriodicTimeObserverForIntervalUsingBlock(
        CMTimeMakeWithSeconds(kTimeUpdateInterval, kSeekTimescale), [weak](const CMTime& time) {
            if (auto self = weak.lock()) {
                self->postVideoEventUserInfo("timeupdate",
                                             {{"time", secondsText(CMTimeGetSeconds(time))}});
            }
        });
}

void ZADVideoPlayer::stopObservingPlayer() {
    if (!isObserving_) {
        return;
    }
    // player_ is created once and only its item changes later, so these tokens belong to it.
    for (uint64_t token : keyValueObservers_) {
        player_->removeObserverForKeyPath(token);
    }
    keyValueObservers_.clear();
    player_->removeTimeObserver(timeObserver_);
    timeObserver_ = 0;
    isObserving_ = false;
}

void ZADVideoPlayer::listenForEndOfCurrentItem() {
    auto item = player_ ? player_->currentItem() : nullptr;
    if (!item) {
        return;
    }
    std::weak_ptr<ZADVideoPlayer> weak = weakSelf<ZADVideoPlayer>();
    // Observes only this item, so each new item needs its own registration, which setSourceURL
    // makes.
    endOfItemObserver_ =
        NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            AVPlayerItemDidPlayToEndTimeNotification, item, nullptr, [weak](const auto&) {
                if (auto self = weak.lock()) {
                    self->postVideoEventUserInfo("ended", {});
                }
            });
}

void ZADVideoPlayer::stopListeningForEndOfItem() {
    if (endOfItemObserver_) {
        NSNotificationCenter::defaultCenter()->removeObserver(endOfItemObserver_);
        endOfItemObserver_.reset();
    }
}

void ZADVideoPlayer::observeValueForKeyPath(const std::string& keyPath) {
    if (keyPath == "status") {
        // Any reported status other than ReadyToPlay posts "error".
        if (player_->status() != AVPlayerStatus::ReadyToPlay) {
            postVideoEventUserInfo("error", {});
        }
    } else if (keyPath == "rate") {
        // Any non-zero rate counts as playing.
        if (player_->rate() != 0) {
            play();
        } else {
            pause();
        }
    } else if (!hasPostedCanPlayThrough_) {
        auto item = player_->currentItem();
        const CMTime duration = item ? item->duration() : kCMTimeInvalid;
        if (item && CMTIME_IS_VALID(duration) && duration.timescale >= 1 &&
            (item->isPlaybackLikelyToKeepUp() || item->isPlaybackBufferFull())) {
            notifyVideoReadyToPlay();
            hasPostedCanPlayThrough_ = true;
        }
    }
}

void ZADVideoPlayer::notifyVideoReadyToPlay() {
    auto item = player_->currentItem();
    // Stays -1 when no video track has a non-zero size; otherwise the last such track's size is
    // sent.
    double width = -1;
    double height = -1;
    for (const auto& track : item->asset()->tracksWithMediaType(AVMediaTypeVideo)) {
        const CGSize size = track->naturalSize();
        if (size.width != 0 || size.height != 0) {
            width = size.width;
            height = size.height;
        }
    }
    postVideoEventUserInfo("canplaythrough",
                           {{"duration", secondsText(CMTimeGetSeconds(item->duration()))},
                            {"videoWidth", width},
                            {"videoHeight", height}});
}

void ZADVideoPlayer::play() {
    if (hasPostedCanPlayThrough_) {
        postVideoEventUserInfo("play", {});
    }
}

void ZADVideoPlayer::pause() {
    if (hasPostedCanPlayThrough_) {
        postVideoEventUserInfo("pause", {});
    }
}

void ZADVideoPlayer::postVideoEventUserInfo(const std::string& event,
                                            PlistValue::Dictionary userInfo) {
    if (auto adView = adView_.lock()) {
        // "event" overwrites any key of that name the caller passed; the event is dropped without
        // a word once the ad view is gone.
        userInfo["event"] = event;
        adView->postJSNotificationUserInfo(kVideoEventMessage, std::move(userInfo));
    }
}
