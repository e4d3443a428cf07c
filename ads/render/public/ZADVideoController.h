// The application's handle on the video inside an HTML ad. The page plays the video: the
// controller learns its state from the page's video metadata (through the setters) and
// sends the application's commands to the page as "pubVideoCmd" messages, on the main
// queue, while its ad view lives. A mute command leaves `videoMuted` alone: only the
// page's next metadata changes it. Playback state 4 means the playback ended; the other
// codes are the page's.
#pragma once

#include "platform/base/NSObject.h"

#include <cstdint>
#include <memory>
#include <string>

class ZADAdView;
class ZADVideoControllerDelegate;

class ZADVideoController : public NSObject {
    NS_OBJECT(ZADVideoController)
public:
    static constexpr uint64_t kVideoPlaybackStateEnded = 4;

    static std::shared_ptr<ZADVideoController>
    initWithAdView(const std::shared_ptr<ZADAdView>& adView);

    std::shared_ptr<ZADAdView> adView() const { return adView_.lock(); }
    std::shared_ptr<ZADVideoControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADVideoControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Commands to the page.
    void play();
    void pause();
    void setMute(bool mute);
    // Stored at once, then sent to the page as the initial state.
    void setStartMuted(bool startMuted);
    bool startMuted() const { return startMuted_; }

    // What the page reported.
    bool videoMuted() const { return videoMuted_; }
    void setVideoMuted(bool muted) { videoMuted_ = muted; }
    bool hasVideoContent() const { return hasVideoContent_; }
    void setHasVideoContent(bool hasVideoContent) { hasVideoContent_ = hasVideoContent; }
    uint64_t videoPlaybackState() const { return videoPlaybackState_; }
    // A new state is stored; reaching state 4 tells the delegate the playback ended.
    void setVideoPlaybackState(uint64_t state);
    double videoDuration() const { return videoDuration_; }
    void setVideoDuration(double seconds) { videoDuration_ = seconds; }
    double currentPlaybackTime() const { return currentPlaybackTime_; }
    void setCurrentPlaybackTime(double seconds) { currentPlaybackTime_ = seconds; }

protected:
    ZADVideoController() = default;

private:
    void sendCommand(std::string action, bool withMuteStart = false);

    std::weak_ptr<ZADAdView> adView_;
    std::weak_ptr<ZADVideoControllerDelegate> delegate_;
    bool videoMuted_ = false;
    bool startMuted_ = false;
    bool hasVideoContent_ = false;
    uint64_t videoPlaybackState_ = 0;
    double videoDuration_ = 0;
    double currentPlaybackTime_ = 0;
};
