/*
 * Runs an ad view's native video. setUpVideoPlayerWithURL makes the player, whose
 * playerDidCreateAVPlayer callback puts the player layer under the view's other sublayers;
 * layoutVideo then places that layer. The play and pause calls share pausedWhilePlaying_ to
 * remember a play to restore. isPlayableVideoURL checks file sources against the folders
 * addVideoCacheFolder recorded, and tearDownVideo releases all of it.
 */
#include "ads/render/adview/ZADAdViewVideoHost.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/video/ZADVideoPlayer.h"
#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/AVPlayerLayer.h"
#include "platform/foundation/NSURL.h"
#include "platform/quartzcore/CALayer.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

void ZADAdViewVideoHost::layoutVideo() {
    if (videoPlayerLayer_) {
        setVideoPlayerFrame(cachedVideoPlayerFrame_);
    }
}

void ZADAdViewVideoHost::tearDownVideo() {
    if (videoPlayerLayer_) {
        videoPlayerLayer_->removeFromSuperlayer();
        videoPlayerLayer_.reset();
    }
    cachedVideoPlayerFrame_ = CGRectZero;
    // Its media player and pipeline go with it.
    videoPlayer_.reset();
    videoCacheFolders_.clear();
    // exchange empties the member before the clean-up runs, so a later tearDownVideo does not run
    // it again.
    if (auto cleanUp = std::exchange(precacheCleanUp_, nullptr)) {
        cleanUp();
    }
}

void ZADAdViewVideoHost::setUpVideoPlayerWithURL(const std::shared_ptr<NSURL>& URL) {
    // The player is made once per page; later calls only give it a new source.
    if (!videoPlayer_) {
        videoPlayer_ = ZADVideoPlayer::initWithAdView(adView_.lock());
        // The player's delegate is this host's private side, sharing its ownership.
        videoPlayer_->setDelegate(std::shared_ptr<ZADVideoPlayerDelegate>(
            self<ZADAdViewVideoHost>(), static_cast<ZADVideoPlayerDelegate*>(this)));
    }
    if (URL) {
        videoPlayer_->setSourceURL(URL);
    }
}

void ZADAdViewVideoHost::playerDidCreateAVPlayer(ZADVideoPlayer&,
                                                 const std::shared_ptr<AVPlayer>& avPlayer) {
    auto adView = adView_.lock();
    if (!adView) {
        return;
    }
    // An earlier media player's layer is taken out so two layers do not stack under the page.
    if (videoPlayerLayer_) {
        videoPlayerLayer_->removeFromSuperlayer();
    }
    videoPlayerLayer_ = AVPlayerLayer::playerLayerWithPlayer(avPlayer);
    videoPlayerLayer_->setVideoGravity(AVLayerVideoGravityResizeAspect);
    adView->layer()->insertSublayerAtIndex(videoPlayerLayer_, 0);
    adView->setNeedsLayout();
}

void ZADAdViewVideoHost::setVideoPlayerFrame(const CGRect& frame) {
    auto adView = adView_.lock();
    if (!videoPlayerLayer_ || !adView) {
        return;
    }
    // Layers here take new geometry at once (there are no implicit animations to hold
    // back).
    const CGSize size = adView->bounds().size;
    const CGRect whole = CGRectMake(0, 0, size.width, size.height);
    // A zero rectangle means the page gave no frame: with bounds 320 by 50 the layer gets (0, 0,
    // 320, 50); any other rectangle is used as given.
    videoPlayerLayer_->setFrame(CGRectEqualToRect(frame, CGRectZero) ? whole : frame);
}

void ZADAdViewVideoHost::hideVideo() {
    if (videoPlayerLayer_) {
        videoPlayerLayer_->setHidden(true);
    }
}

void ZADAdViewVideoHost::showVideo() {
    if (videoPlayerLayer_) {
        videoPlayerLayer_->setHidden(false);
    }
}

void ZADAdViewVideoHost::pauseVideo() {
    if (videoPlayer_) {
        const auto& player = videoPlayer_->player();
        // The OR keeps a play already noted, by an earlier pause or by playForPage holding it
        // back, so pausing an already stopped video does not lose it.
        pausedWhilePlaying_ = pausedWhilePlaying_ || (player && player->rate() != 0);
        videoPlayer_->pauseNativePlayer();
    }
}

void ZADAdViewVideoHost::resumeVideo() {
    if (videoPlayer_ && pausedWhilePlaying_) {
        videoPlayer_->playNativePlayer();
    }
    // Cleared whether or not a play was restored, so one pause is undone at most once.
    pausedWhilePlaying_ = false;
}

void ZADAdViewVideoHost::playForPage() {
    if (!videoPlayer_) {
        return;
    }
    const auto adView = adView_.lock();
    const auto slot = adView ? adView->slot() : nullptr;
    // Without a slot the play goes ahead; a slot that forbids video turns the play into one
    // resumeVideo will start.
    if (slot && !slot->mayPlayVideo()) {
        pausedWhilePlaying_ = true;
        return;
    }
    videoPlayer_->playNativePlayer();
}

void ZADAdViewVideoHost::pauseForPage() {
    pausedWhilePlaying_ = false;
    if (videoPlayer_) {
        videoPlayer_->pauseNativePlayer();
    }
}

void ZADAdViewVideoHost::rotateVideoToDegrees(double degrees) {
    auto adView = adView_.lock();
    if (!videoPlayerLayer_ || !adView) {
        return;
    }
    // Degrees become radians about the z axis: 90 gives π/2, a quarter turn.
    videoPlayerLayer_->setTransform(CATransform3DMakeRotation(degrees / 180 * M_PI, 0, 0, 1));
    adView->setNeedsLayout();
}

void ZADAdViewVideoHost::addVideoCacheFolder(const std::string& folder) {
    std::error_code error;
    // An error or an empty resolved path adds no folder.
    auto resolved = std::filesystem::weakly_canonical(folder, error);
    if (!error && !resolved.empty()) {
        videoCacheFolders_.insert(resolved.string());
    }
}

bool ZADAdViewVideoHost::isPlayableVideoURL(const NSURL& URL) const {
    std::string scheme = URL.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return g_ascii_tolower(c); });
    if (scheme == "http" || scheme == "https") {
        return !URL.host().empty();
    }
    if (!URL.isFileURL()) {
        return false;
    }
    std::error_code error;
    const auto file = std::filesystem::weakly_canonical(URL.path(), error);
    if (error) {
        return false;
    }
    for (const auto& folder : videoCacheFolders_) {
        // Inside: the folder's components are a proper prefix of the file's.
        const std::filesystem::path base(folder);
        // For folder /c/v and file /c/v/a.mp4, the folder's components run out with a.mp4 left, so
        // it is inside; /c/v itself leaves nothing and /c/vx differs at vx, so both are refused.
        auto [baseEnd, fileAt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
        if (baseEnd == base.end() && fileAt != file.end()) {
            return true;
        }
    }
    return false;
}
