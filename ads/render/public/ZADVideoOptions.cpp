/*
 * Copies the start-muted option and turns it into the request's "video" parameters, as the text
 * "1" or "0".
 */
#include "ads/render/public/ZADVideoOptions.h"

std::shared_ptr<ZADAdLoaderOptions> ZADVideoOptions::copy() const {
    auto options = init();
    options->startMuted_ = startMuted_;
    return options;
}

std::optional<PlistValue::Dictionary> ZADVideoOptions::requestParameters() const {
    return PlistValue::Dictionary{
        {"video", PlistValue::Dictionary{{"startMuted", startMuted_ ? "1" : "0"}}}};
}
