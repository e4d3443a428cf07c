/*
 * Builds items from a URL or an asset, and reports time and audio-mix changes through the player
 * it weakly points to, but only while the item is that player's current item.
 */
#include "platform/avfoundation/AVPlayerItem.h"

#include "platform/avfoundation/AVPlayer.h"

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithURL(std::shared_ptr<NSURL> URL) {
    return playerItemWithAsset(AVAsset::assetWithURL(std::move(URL)));
}

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithAsset(std::shared_ptr<AVAsset> asset) {
    return make<AVPlayerItem>(std::move(asset));
}

CMTime AVPlayerItem::currentTime() const {
    auto player = player_.lock();
    // If the player is gone or has moved on to another item, this item reads as zero.
    return player && player->currentItem().get() == this ? player->currentTime() : kCMTimeZero;
}

void AVPlayerItem::setAudioMix(std::shared_ptr<AVMutableAudioMix> audioMix) {
    audioMix_ = std::move(audioMix);
    // The player applies the volume again, so a new mix sounds at once.
    if (auto player = player_.lock(); player && player->currentItem().get() == this) {
        player->applyVolume();
    }
}
