// The handler of "video": the page drives a native video player placed in its ad view,
// naming what to do in "action" ("new", "position", "src", "load", "play", "pause",
// "volume", "muted", "currentTime", "hide", "show", "rotation", "background"); an unknown
// or missing action does nothing. The player answers with "onVideoEvent" messages.
// Numbers are read as their leading decimal (0 when there is none); one that is not
// finite counts as 0, so that no frame, time or turn is made of infinities.
// A source the ad view may not play (see ZADAdViewVideoHost::isPlayableVideoURL), or one that is no
// URL, plays nothing: the page hears "error" and a line is logged. Main thread.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <map>
#include <memory>
#include <string>

class ZADVideoPlayerZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADVideoPlayerZMSGHandler)
public:
    static std::shared_ptr<ZADVideoPlayerZMSGHandler> init() {
        return make<ZADVideoPlayerZMSGHandler>();
    }

    using SubAction = void (ZADVideoPlayerZMSGHandler::*)(const std::shared_ptr<ZADAdView>&,
                                                          const Parameters&);
    // The sub-actions by "action", built once.
    static const std::map<std::string, SubAction>& subActionBlockDictionary();

    const ActionTable& actionBlockDictionary() const override;

private:
    ZADVideoPlayerZMSGHandler() = default;

    void adViewDidReceiveVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                     const Parameters& parameters);
    void adViewDidReceiveNewVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                        const Parameters& parameters);
    void adViewDidReceivePositionVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                             const Parameters& parameters);
    void adViewDidReceiveSetVideoSourceAction(const std::shared_ptr<ZADAdView>& adView,
                                              const Parameters& parameters);
    void adViewDidReceiveLoadVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                         const Parameters& parameters);
    void adViewDidReceivePlayVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                         const Parameters& parameters);
    void adViewDidReceivePauseVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                          const Parameters& parameters);
    void adViewDidReceiveSetVolumeAction(const std::shared_ptr<ZADAdView>& adView,
                                         const Parameters& parameters);
    void adViewDidReceiveMutedVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                          const Parameters& parameters);
    void adViewDidReceiveSeekToCurrentTimeAction(const std::shared_ptr<ZADAdView>& adView,
                                                 const Parameters& parameters);
    void adViewDidReceiveHideVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                         const Parameters& parameters);
    void adViewDidReceiveShowVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                         const Parameters& parameters);
    void adViewDidReceiveRotationVideoAction(const std::shared_ptr<ZADAdView>& adView,
                                             const Parameters& parameters);
    void adViewDidReceiveBackgroundAction(const std::shared_ptr<ZADAdView>& adView,
                                          const Parameters& parameters);
};
