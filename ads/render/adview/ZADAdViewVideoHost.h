// The native video player of an ad view's page (the page's "video" messages): it shows its
// picture in a player layer at the bottom of the view's layer, under the web view, so that
// where the page is transparent the video shows through, and a shot paints the picture
// under the page's. The player plays only sources the page may name: http and https URLs,
// and files inside a folder the view's precache downloads went to (addVideoCacheFolder).
// The player, its pipeline, its layer and frame and those folders belong to one page:
// tearDownVideo lets them go. Main thread.
#pragma once

#include "ads/render/video/ZADVideoPlayerDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

class AVPlayer;
class AVPlayerLayer;
class NSURL;
class ZADAdView;
class ZADVideoPlayer;

class ZADAdViewVideoHost : public NSObject, private ZADVideoPlayerDelegate {
    NS_OBJECT(ZADAdViewVideoHost)
public:
    // For the ad view whose layer shows the picture and whose page hears the player.
    static std::shared_ptr<ZADAdViewVideoHost> initWithAdView(std::weak_ptr<ZADAdView> adView) {
        return make<ZADAdViewVideoHost>(std::move(adView));
    }

    // Makes the player on first use and gives it the source (a null URL only makes it); the
    // player's layer appears once its media player exists.
    void setUpVideoPlayerWithURL(const std::shared_ptr<NSURL>& URL);
    // The frame the page gave, applied at each layout.
    const CGRect& cachedVideoPlayerFrame() const { return cachedVideoPlayerFrame_; }
    void setCachedVideoPlayerFrame(const CGRect& frame) { cachedVideoPlayerFrame_ = frame; }
    // Places the video's layer in the frame the page last gave (the view's layout).
    void layoutVideo();
    void hideVideo();
    void showVideo();
    // Pauses the video, if there is one (the ad goes full screen or out of sight).
    void pauseVideo();
    // Plays again a video that `pauseVideo` stopped while it played.
    void resumeVideo();
    // The page's own play and pause. A play its slot holds back (a full-screen ad is over
    // it) waits for `resumeVideo`; a pause drops a play held back.
    void playForPage();
    void pauseForPage();
    // Turns the video's layer about its centre.
    void rotateVideoToDegrees(double degrees);
    const std::shared_ptr<ZADVideoPlayer>& videoPlayer() const { return videoPlayer_; }
    const std::shared_ptr<AVPlayerLayer>& videoPlayerLayer() const { return videoPlayerLayer_; }
    // A folder the view's precache downloads went to: files inside it may be played.
    void addVideoCacheFolder(const std::string& folder);
    // Whether the page may have the player play `URL`: an http or https URL with a host,
    // or a file URL whose file lies inside one of the video cache folders (links and ".."
    // resolved first).
    bool isPlayableVideoURL(const NSURL& URL) const;
    // What ends the page's precache download (stops it, deletes its file), run once by
    // tearDownVideo.
    void setPrecacheCleanUp(std::function<void()> cleanUp) {
        precacheCleanUp_ = std::move(cleanUp);
    }
    // A new page starts without the last one's player, layer, frame, folders and precache
    // download.
    void tearDownVideo();

private:
    // The player layer's frame: `frame`, or the view's bounds for the zero rectangle.
    void setVideoPlayerFrame(const CGRect& frame);
    explicit ZADAdViewVideoHost(std::weak_ptr<ZADAdView> adView) : adView_(std::move(adView)) {}

    void playerDidCreateAVPlayer(ZADVideoPlayer& player,
                                 const std::shared_ptr<AVPlayer>& avPlayer) override;
    void playerDidCacheFileAtURL(ZADVideoPlayer& player,
                                 const std::shared_ptr<NSURL>& URL) override {}

    std::weak_ptr<ZADAdView> adView_;
    std::shared_ptr<AVPlayerLayer> videoPlayerLayer_;
    CGRect cachedVideoPlayerFrame_{};
    std::shared_ptr<ZADVideoPlayer> videoPlayer_;
    // `pauseVideo` stopped the video while it played, or a play of the page's waits.
    bool pausedWhilePlaying_ = false;
    // Resolved paths of the folders precache downloads went to.
    std::set<std::string> videoCacheFolders_;
    std::function<void()> precacheCleanUp_;
};
