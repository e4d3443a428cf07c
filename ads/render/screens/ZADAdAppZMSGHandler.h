// The handler of a full-screen ad page's own settings: "customClose" (the page draws its
// own close control when "custom_close" is "1") and "setInterstitialProperties" (a
// "transparentBackground" of "1" shows the screen see-through; any other value sets no
// presenter, leaving the one the screen has; too late once the screen is up). Both wait until the
// ad view has its screen, and do nothing on any other screen than a full-screen ad app's. Main
// thread.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <memory>

class ZADAdAppZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADAdAppZMSGHandler)
public:
    static std::shared_ptr<ZADAdAppZMSGHandler> init() { return make<ZADAdAppZMSGHandler>(); }

    bool shouldBufferNotificationAdView(const ZADNotification& notification,
                                        const std::shared_ptr<ZADAdView>& adView) override;
    const ActionTable& actionBlockDictionary() const override;

private:
    ZADAdAppZMSGHandler() = default;

    void adViewDidReceiveCustomCloseNotification(const std::shared_ptr<ZADAdView>& adView,
                                                 const Parameters& parameters);
    void
    adViewDidReceiveSetInterstitialPropertiesNotification(const std::shared_ptr<ZADAdView>& adView,
                                                          const Parameters& parameters);
};
