// The handler of "videoMeta": the state of a video the page plays itself, kept in the ad
// view's video controller for the application to read. Any such message says the ad has
// video content; each of "duration" and "currentTime" (seconds), "playbackState" (a code of
// at least 0) and "muted" (non-zero: muted) changes the controller only when it is a
// finite decimal number, so a page's text cannot set a state nobody can read. Main thread.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

class ZADVideoMetadataZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADVideoMetadataZMSGHandler)
public:
    static std::shared_ptr<ZADVideoMetadataZMSGHandler> init() {
        return make<ZADVideoMetadataZMSGHandler>();
    }
    const ActionTable& actionBlockDictionary() const override;
    void adViewDidReceiveVideoMetadataAction(const std::shared_ptr<ZADAdView>& adView,
                                             const Parameters& parameters);

protected:
    ZADVideoMetadataZMSGHandler() = default;
};
