/*
 * Copies the page's "videoMeta" values into the ad view's video controller; with no ad view or
 * controller the message does nothing, and any value that is absent or not a finite number leaves
 * its setting untouched.
 */
#include "ads/render/video/ZADVideoMetadataZMSGHandler.h"

#include "ads/base/ZADFiniteDecimalNumberFromString.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/public/ZADVideoController.h"

#include <cstdint>
#include <optional>

const ZADZMSGHandler::ActionTable& ZADVideoMetadataZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table{
        {"videoMeta", action(&ZADVideoMetadataZMSGHandler::adViewDidReceiveVideoMetadataAction)}};
    return table;
}

void ZADVideoMetadataZMSGHandler::adViewDidReceiveVideoMetadataAction(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    auto controller = adView ? adView->videoController() : nullptr;
    if (!controller) {
        return;
    }
    // Set before any key is read, so a message whose values all fail still marks the ad as having
    // video content.
    controller->setHasVideoContent(true);
    // A missing key and an unparseable text both give nullopt, and that setting is skipped.
    const auto number = [&parameters](const char* key) -> std::optional<double> {
        const std::string* text = valueForKey(parameters, key);
        return text ? ZADFiniteDecimalNumberFromString(*text) : std::nullopt;
    };
    if (const auto duration = number("duration")) {
        controller->setVideoDuration(*duration);
    }
    if (const auto time = number("currentTime")) {
        controller->setCurrentPlaybackTime(*time);
    }
    // A code is whole and not negative; the largest double below 2^64 keeps the cast
    // defined.
    if (const auto state = number("playbackState"); state && *state >= 0 && *state < 0x1p64) {
        controller->setVideoPlaybackState(static_cast<uint64_t>(*state));
    }
    if (const auto muted = number("muted")) {
        // Any non-zero number mutes: "0.5" counts as muted.
        controller->setVideoMuted(*muted != 0);
    }
}
