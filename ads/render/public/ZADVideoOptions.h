// The ad-loader option with which an application asks for video ads to start muted.
#pragma once

#include "ads/core/public/ZADAdLoaderOptions.h"

class ZADVideoOptions : public ZADAdLoaderOptions {
    NS_OBJECT(ZADVideoOptions)
public:
    static std::shared_ptr<ZADVideoOptions> init() { return make<ZADVideoOptions>(); }

    bool startMuted() const { return startMuted_; }
    void setStartMuted(bool startMuted) { startMuted_ = startMuted; }

    std::shared_ptr<ZADAdLoaderOptions> copy() const override;
    // {"video": {"startMuted": "1" or "0"}}.
    std::optional<PlistValue::Dictionary> requestParameters() const override;

protected:
    ZADVideoOptions() = default;

private:
    bool startMuted_ = false;
};
