/*
 * Forwards the public switches to the process-wide ZADApplication and reporters. The volume and
 * mute setters post the change notification only when ZADApplication's setter returns true.
 */
#include "ads/engine/public/ZADMobileAds.h"

#include "ads/render/purchases/ZADInAppPurchaseTransactionReporter.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCrashReporter.h"
#include "platform/foundation/NSNotificationCenter.h"

std::shared_ptr<ZADMobileAds> ZADMobileAds::sharedInstance() {
    // A function-local static, made once on the first call; C++ makes that first initialization
    // thread-safe.
    static const std::shared_ptr<ZADMobileAds> shared = make<ZADMobileAds>();
    return shared;
}

float ZADMobileAds::applicationVolume() const {
    return ZADApplication::sharedInstance()->applicationVolume();
}

void ZADMobileAds::setApplicationVolume(float volume) {
    // ZADApplication's setter returns whether the kept value changed, so setting the same volume
    // twice posts once.
    if (ZADApplication::sharedInstance()->setApplicationVolume(volume)) {
        postChange();
    }
}

bool ZADMobileAds::applicationMuted() const {
    return ZADApplication::sharedInstance()->applicationMuted();
}

void ZADMobileAds::setApplicationMuted(bool muted) {
    if (ZADApplication::sharedInstance()->setApplicationMuted(muted)) {
        postChange();
    }
}

float ZADMobileAds::clampedApplicationVolume() const {
    return ZADApplication::sharedInstance()->clampedApplicationVolume();
}

void ZADMobileAds::enableBackgroundAdLoading() {
    ZADApplication::sharedInstance()->enableBackgroundAdLoading();
}

void ZADMobileAds::disableSDKCrashReporting() {
    ZADCrashReporter::sharedInstance()->disableReporting();
}

void ZADMobileAds::disableAutomatedInAppPurchaseReporting() {
    ZADInAppPurchaseTransactionReporter::sharedInstance()->disableReporting();
}

void ZADMobileAds::postChange() {
    // The notification's object is this shared instance, so observers may filter on it.
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        ZADMobileAdsApplicationVolumeDidChangeNotification, self<ZADMobileAds>());
}
