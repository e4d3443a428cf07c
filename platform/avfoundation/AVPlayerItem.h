// One piece of media for a player to play: its asset, and what the player has learnt of
// it (status, duration, whether playback can keep up, whether the buffer is full), with
// the audio mix it plays its sound through. An item learns only while it is a player's
// current item; when it has played to its end, "AVPlayerItemDidPlayToEndTimeNotification"
// is posted with the item as object.
#pragma once

#include "platform/avfoundation/AVAsset.h"
#include "platform/avfoundation/AVMutableAudioMix.h"
#include "platform/avfoundation/CMTime.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <string>

class AVPlayer;
class NSURL;

inline constexpr const char* AVPlayerItemDidPlayToEndTimeNotification =
    "AVPlayerItemDidPlayToEndTimeNotification";

enum class AVPlayerItemStatus : int64_t { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

class AVPlayerItem : public NSObject {
    NS_OBJECT(AVPlayerItem)
public:
    static std::shared_ptr<AVPlayerItem> playerItemWithURL(std::shared_ptr<NSURL> URL);
    static std::shared_ptr<AVPlayerItem> playerItemWithAsset(std::shared_ptr<AVAsset> asset);

    const std::shared_ptr<AVAsset>& asset() const { return asset_; }
    AVPlayerItemStatus status() const { return status_; }
    // Why it failed; empty otherwise.
    const std::string& errorMessage() const { return errorMessage_; }
    // Invalid until the media has been read, and when the media does not say.
    CMTime duration() const { return duration_; }
    bool isPlaybackLikelyToKeepUp() const { return playbackLikelyToKeepUp_; }
    bool isPlaybackBufferFull() const { return playbackBufferFull_; }
    // Where its player is in it; zero while it is no player's current item.
    CMTime currentTime() const;

    const std::shared_ptr<AVMutableAudioMix>& audioMix() const { return audioMix_; }
    // Takes effect at once while the item plays.
    void setAudioMix(std::shared_ptr<AVMutableAudioMix> audioMix);

private:
    friend class AVPlayer;
    explicit AVPlayerItem(std::shared_ptr<AVAsset> asset) : asset_(std::move(asset)) {}

    std::shared_ptr<AVAsset> asset_;
    std::weak_ptr<AVPlayer> player_;
    AVPlayerItemStatus status_ = AVPlayerItemStatus::Unknown;
    std::string errorMessage_;
    CMTime duration_ = kCMTimeInvalid;
    bool playbackLikelyToKeepUp_ = false;
    bool playbackBufferFull_ = false;
    std::shared_ptr<AVMutableAudioMix> audioMix_;
};
