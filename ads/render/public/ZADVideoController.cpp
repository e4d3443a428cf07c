/*
 * Turns the application's commands into page messages, and the page's metadata into stored state.
 * Each command builds a dictionary with "action" (plus "muteStart" for the initial state) and
 * posts it to the ad view on the main queue. setVideoPlaybackState is the only setter that calls
 * out, to the delegate.
 */
#include "ads/render/public/ZADVideoController.h"

#include "ads/render/adview/ZADAdView.h"
#include "ads/render/public/ZADVideoControllerDelegate.h"
#include "platform/dispatch/dispatch.h"

namespace {
constexpr const char* kVideoCommandMessage = "pubVideoCmd";
} // namespace

std::shared_ptr<ZADVideoController>
ZADVideoController::initWithAdView(const std::shared_ptr<ZADAdView>& adView) {
    auto controller = make<ZADVideoController>();
    controller->adView_ = adView;
    return controller;
}

void ZADVideoController::play() {
    sendCommand("play");
}

void ZADVideoController::pause() {
    sendCommand("pause");
}

void ZADVideoController::setMute(bool mute) {
    sendCommand(mute ? "mute" : "unmute");
}

void ZADVideoController::setStartMuted(bool startMuted) {
    startMuted_ = startMuted;
    // Sends after storing, so "muteStart" carries the new value. For example, setStartMuted(true)
    // sends "initialState" with "muteStart" "1".
    sendCommand("initialState", true);
}

void ZADVideoController::sendCommand(std::string action, bool withMuteStart) {
    PlistValue::Dictionary parameters{{"action", std::move(action)}};
    if (withMuteStart) {
        parameters["muteStart"] = startMuted_ ? "1" : "0";
    }
    dispatch_async(dispatch_get_main_queue(),
                   [adView = adView_, parameters = std::move(parameters)] {
                       if (auto view = adView.lock()) {
                           view->postJSNotificationUserInfo(kVideoCommandMessage, parameters);
                       }
                   });
}

void ZADVideoController::setVideoPlaybackState(uint64_t state) {
    // A repeated state is ignored, so the delegate hears once per change into 4. The sequence 4, 4
    // tells it once; 4, 1, 4 tells it twice.
    if (state == videoPlaybackState_) {
        return;
    }
    videoPlaybackState_ = state;
    if (state == kVideoPlaybackStateEnded) {
        if (auto delegate = delegate_.lock()) {
            // Holds the controller alive while the delegate runs, in case the delegate drops its
            // last reference to it.
            auto keepAlive = self<ZADVideoController>();
            delegate->videoControllerDidEndVideoPlayback(*this);
        }
    }
}
