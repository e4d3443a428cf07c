/*
 * Turns each "video" message into one call on the ad view's video host or its player. The
 * dispatcher checks the action and the ad view, looks the action up in a static table of member
 * pointers and calls the match. Frame, source, visibility, rotation, play and pause go to the
 * host; load, volume, muted and seeks go to the host's current player when there is one; the
 * background colour goes to the ad view's layer. Page numbers pass through videoNumberForKey,
 * which tells a missing parameter apart from one that reads as 0.
 */
#include "ads/render/video/ZADVideoPlayerZMSGHandler.h"

#include "ads/base/ZADColorFromHexString.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/video/ZADVideoPlayer.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIColor.h"

#include <cmath>

namespace {
// The parameter's leading decimal, 0 when it has none or it is not finite; none when the
// page did not send the parameter.
std::optional<double> videoNumberForKey(const ZADZMSGHandler::Parameters& parameters,
                                        const char* key) {
    const std::string* text = ZADZMSGHandler::valueForKey(parameters, key);
    if (!text) {
        return std::nullopt;
    }
    // Text such as "10px" gives 10 and "abc" gives 0, so a parameter that is present always yields
    // a value, never none.
    const double value = NSString::doubleValue(*text);
    return std::isfinite(value) ? value : 0;
}
} // namespace

const ZADZMSGHandler::ActionTable& ZADVideoPlayerZMSGHandler::actionBlockDictionary() const {
    // There is one entry only: every sub-action arrives inside the single "video" message and is
    // told apart by its "action".
    static const ActionTable table = {
        {"video", action(&ZADVideoPlayerZMSGHandler::adViewDidReceiveVideoAction)},
    };
    return table;
}

const std::map<std::string, ZADVideoPlayerZMSGHandler::SubAction>&
ZADVideoPlayerZMSGHandler::subActionBlockDictionary() {
    using H = ZADVideoPlayerZMSGHandler;
    // This is a function-local static, built on the first call. Lookups match the action name
    // exactly, case included.
    static const std::map<std::string, SubAction> table = {
        {"new", &H::adViewDidReceiveNewVideoAction},
        {"position", &H::adViewDidReceivePositionVideoAction},
        {"src", &H::adViewDidReceiveSetVideoSourceAction},
        {"load", &H::adViewDidReceiveLoadVideoAction},
        {"play", &H::adViewDidReceivePlayVideoAction},
        {"pause", &H::adViewDidReceivePauseVideoAction},
        {"volume", &H::adViewDidReceiveSetVolumeAction},
        {"muted", &H::adViewDidReceiveMutedVideoAction},
        {"currentTime", &H::adViewDidReceiveSeekToCurrentTimeAction},
        {"hide", &H::adViewDidReceiveHideVideoAction},
        {"show", &H::adViewDidReceiveShowVideoAction},
        {"rotation", &H::adViewDidReceiveRotationVideoAction},
        {"background", &H::adViewDidReceiveBackgroundAction},
    };
    return table;
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    const std::string* name = valueForKey(parameters, "action");
    // Each of the thirteen sub-actions dereferences adView without checking it, so they all rely
    // on this test.
    if (!name || !adView) {
        return;
    }
    const auto& table = subActionBlockDictionary();
    auto found = table.find(*name);
    // An unknown name finds nothing and is dropped without a log or an event.
    if (found != table.end()) {
        (this->*found->second)(adView, parameters);
    }
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveNewVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    // The frame is cached before the host is set up. The host gets no URL here; a source comes
    // only through "src".
    adViewDidReceivePositionVideoAction(adView, parameters);
    adView->videoHost()->setUpVideoPlayerWithURL(nullptr);
}

void ZADVideoPlayerZMSGHandler::adViewDidReceivePositionVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    const auto x = videoNumberForKey(parameters, "x");
    const auto y = videoNumberForKey(parameters, "y");
    const auto w = videoNumberForKey(parameters, "w");
    const auto h = videoNumberForKey(parameters, "h");
    // Without all four: the zero rectangle, which fills the view.
    adView->videoHost()->setCachedVideoPlayerFrame(x && y && w && h ? CGRectMake(*x, *y, *w, *h)
                                                                    : CGRectZero);
    // The frame is only cached here; it reaches the view at its next layout.
    adView->setNeedsLayout();
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveSetVideoSourceAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    const std::string* text = valueForKey(parameters, "src");
    // A missing "src" and text that does not parse as a URL both end as null and take the same
    // path as an unplayable URL.
    auto URL = text ? NSURL::URLWithString(*text) : nullptr;
    if (!URL || !adView->videoHost()->isPlayableVideoURL(*URL)) {
        // The log is rate-limited, but the "error" event below is posted each time.
        if (logLimiter().admit()) {
            NSLog("ZADVideoPlayerZMSGHandler: a video source that is not an http or https URL, "
                  "nor a file this ad precached, is not played");
        }
        // The event goes straight through the ad view, so the page hears it even when no player
        // exists yet.
        adView->postJSNotificationUserInfo(ZADVideoPlayer::kVideoEventMessage,
                                           PlistValue::Dictionary{{"event", "error"}});
        return;
    }
    adView->videoHost()->setUpVideoPlayerWithURL(URL);
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveLoadVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters&) {
    if (auto player = adView->videoHost()->videoPlayer()) {
        player->load();
    }
}

void ZADVideoPlayerZMSGHandler::adViewDidReceivePlayVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters&) {
    // Unlike volume, muted and currentTime, play and pause go to the host without first checking
    // for a player.
    adView->videoHost()->playForPage();
}

void ZADVideoPlayerZMSGHandler::adViewDidReceivePauseVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters&) {
    adView->videoHost()->pauseForPage();
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveSetVolumeAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    const auto volume = videoNumberForKey(parameters, "volume");
    // With no player or no "volume", the value is dropped, not kept for a player made later.
    if (auto player = adView->videoHost()->videoPlayer(); player && volume) {
        player->setVolume(static_cast<float>(*volume));
    }
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveMutedVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    const std::string* muted = valueForKey(parameters, "muted");
    if (auto player = adView->videoHost()->videoPlayer(); player && muted) {
        player->setMuted(NSString::boolValue(*muted));
    }
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveSeekToCurrentTimeAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    if (auto player = adView->videoHost()->videoPlayer()) {
        // A missing "time" seeks to 0 instead of being ignored, so {"action":"currentTime"}
        // restarts the video.
        player->seekToTime(videoNumberForKey(parameters, "time").value_or(0));
    }
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveHideVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters&) {
    adView->videoHost()->hideVideo();
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveShowVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters&) {
    adView->videoHost()->showVideo();
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveRotationVideoAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    // A missing "degrees" turns the video to 0.
    adView->videoHost()->rotateVideoToDegrees(videoNumberForKey(parameters, "degrees").value_or(0));
}

void ZADVideoPlayerZMSGHandler::adViewDidReceiveBackgroundAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    const std::string* text = valueForKey(parameters, "color");
    // Text that does not parse as a colour leaves the background as it was. This colours the ad
    // view's layer, not the player.
    if (auto color = text ? ZADColorFromHexString(*text) : nullptr) {
        adView->layer()->setBackgroundColor(color->cgColor());
    }
}
