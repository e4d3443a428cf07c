/*
 * Answers the video wait by searching the layer tree under the top screen's view, which
 * ScenarioPaintedBanner::topScreenView finds and lays out first. One recursive search serves both
 * questions: the playing-video check skips hidden or fully transparent layers together with
 * everything under them, while the player check looks through every layer.
 */
#include "harness/ads/ScenarioPlayingVideo.h"

#include "harness/ads/ScenarioPaintedBanner.h"
#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/AVPlayerLayer.h"
#include "platform/avfoundation/CMTime.h"
#include "platform/uikit/UIView.h"

#include <functional>

namespace {

// Depth-first, stopping at the first match; with shownOnly, a hidden or zero-opacity layer cuts
// off its whole subtree, and a NaN opacity also fails the `> 0` test.
bool anyLayer(const CALayer& layer, bool shownOnly,
              const std::function<bool(const AVPlayerLayer&)>& matches) {
    if (shownOnly && (layer.isHidden() || !(layer.opacity() > 0))) {
        return false;
    }
    if (const auto* playerLayer = dynamic_cast<const AVPlayerLayer*>(&layer);
        playerLayer && matches(*playerLayer)) {
        return true;
    }
    for (const auto& sublayer : layer.sublayers()) {
        if (sublayer && anyLayer(*sublayer, shownOnly, matches)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ScenarioPlayingVideo::isOnTopScreenOrAbsent() {
    const auto screen = ScenarioPaintedBanner::topScreenView();
    // No top screen (no key window, nothing presented, or its view not loaded) answers false, so
    // the wait goes on rather than passing.
    if (!screen) {
        return false;
    }
    const auto& layer = *screen->layer();
    return holdsPlayingVideo(layer) || !holdsVideoPlayer(layer);
}

bool ScenarioPlayingVideo::holdsPlayingVideo(const CALayer& layer) {
    return anyLayer(layer, true, [](const AVPlayerLayer& playerLayer) {
        const auto& player = playerLayer.player();
        // All three must hold: a nonzero rate, playback past time zero, and a non-empty video
        // rectangle.
        return player && player->rate() != 0 && CMTimeGetSeconds(player->currentTime()) > 0 &&
               !CGRectIsEmpty(playerLayer.videoRect());
    });
}

bool ScenarioPlayingVideo::holdsVideoPlayer(const CALayer& layer) {
    return anyLayer(layer, false, [](const AVPlayerLayer& playerLayer) {
        return playerLayer.player() != nullptr;
    });
}
