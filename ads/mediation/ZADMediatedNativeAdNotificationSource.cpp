/*
 * Forwards each of the six native ad events to one shared helper, which posts it as a notification
 * on the default centre. Each public method adds only its own name constant from the header and
 * passes the adapter's ad object through unchanged. The helper skips the post when the object is
 * null, so such a call has no effect.
 */
#include "ads/mediation/ZADMediatedNativeAdNotificationSource.h"

#include "platform/foundation/NSNotificationCenter.h"

namespace {
void postMediatedNativeAdNotification(const char* name, const std::shared_ptr<NSObject>& ad) {
    // Without its ad object no native ad could tell the notification is its own.
    if (ad) {
        // The ad object is the notification's object, so an observer that filters on its own ad
        // object receives only that ad's events.
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(name, ad);
    }
}
} // namespace

void ZADMediatedNativeAdNotificationSource::mediatedNativeAdDidRecordImpression(
    const std::shared_ptr<NSObject>& mediatedNativeAd) {
    postMediatedNativeAdNotification(kDidRecordImpression, mediatedNativeAd);
}

void ZADMediatedNativeAdNotificationSource::mediatedNativeAdDidRecordClick(
    const std::shared_ptr<NSObject>& mediatedNativeAd) {
    postMediatedNativeAdNotification(kDidRecordClick, mediatedNativeAd);
}

void ZADMediatedNativeAdNotificationSource::mediatedNativeAdWillPresentScreen(
    const std::shared_ptr<NSObject>& mediatedNativeAd) {
    postMediatedNativeAdNotification(kWillPresentScreen, mediatedNativeAd);
}

void ZADMediatedNativeAdNotificationSource::mediatedNativeAdWillDismissScreen(
    const std::shared_ptr<NSObject>& mediatedNativeAd) {
    postMediatedNativeAdNotification(kWillDismissScreen, mediatedNativeAd);
}

void ZADMediatedNativeAdNotificationSource::mediatedNativeAdDidDismissScreen(
    const std::shared_ptr<NSObject>& mediatedNativeAd) {
    postMediatedNativeAdNotification(kDidDismissScreen, mediatedNativeAd);
}

void ZADMediatedNativeAdNotificationSource::mediatedNativeAdWillLeaveApplication(
    const std::shared_ptr<NSObject>& mediatedNativeAd) {
    postMediatedNativeAdNotification(kWillLeaveApplication, mediatedNativeAd);
}
