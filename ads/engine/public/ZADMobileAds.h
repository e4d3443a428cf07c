// The engine's public switches for the application: the volume of ad audio relative to
// the application's (sent with requests, limited to 0...1) and its mute flag, each change
// posted as "ZADMobileAdsApplicationVolumeDidChangeNotification" (object: this instance);
// letting ads load while the application is in the background; and turning the engine's
// crash reporting or purchase conversion reports off. The values are kept with the application's
// facts (ZADApplication), where the layers below read them. Setters on the main thread; the values
// may be read from any thread.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>

class ZADMobileAds : public NSObject {
    NS_OBJECT(ZADMobileAds)
public:
    static std::shared_ptr<ZADMobileAds> sharedInstance();

    float applicationVolume() const;
    // A different value is kept and posted; the same one posts nothing.
    void setApplicationVolume(float volume);
    bool applicationMuted() const;
    void setApplicationMuted(bool muted);
    float clampedApplicationVolume() const;

    static void enableBackgroundAdLoading();
    // Crash reports off for the rest of the process, before or after the early activities
    // turn them on.
    static void disableSDKCrashReporting();
    // Purchase conversion reports off for the rest of the process, before or after the
    // early activities turn them on.
    static void disableAutomatedInAppPurchaseReporting();

private:
    ZADMobileAds() = default;
    void postChange();
};
