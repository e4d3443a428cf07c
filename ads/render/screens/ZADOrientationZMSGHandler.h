// The handler of an ad page's "forceOrientation": the page asks its full-screen screen for
// "portrait", "landscape" or "any". A screen locked to one side keeps it unless the page
// says "override" = "1" or the screen's wish still allowed both sides; an unknown
// orientation, or a page not shown on an ad app screen, is ignored. Main thread.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

class ZADOrientationZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADOrientationZMSGHandler)
public:
    static std::shared_ptr<ZADOrientationZMSGHandler> init() {
        return make<ZADOrientationZMSGHandler>();
    }
    const ActionTable& actionBlockDictionary() const override;
    void adViewDidReceiveForcedOrientationAction(const std::shared_ptr<ZADAdView>& adView,
                                                 const Parameters& parameters);

protected:
    ZADOrientationZMSGHandler() = default;
};
