/*
 * Links a native ad to its mediated native ad's notifications. On each of the six notifications
 * posted by the mediated ad's object, the native ad either reports an impression or click to the
 * network, or tells its own delegate about screens presenting, dismissing or the user leaving the
 * app. observeNotificationsFromMediatedNativeAd registers one observer per table entry with that
 * object as sender. stopObservingMediatedNativeAd asks the center to remove the native ad as an
 * observer of that same object.
 */
#include "ads/formats/native/ZADNativeAd+MediationNotificationAdditions.h"

#include "ads/formats/public/ZADNativeAd.h"
#include "ads/formats/public/ZADNativeAdDelegate.h"
#include "ads/mediation/ZADMediatedNativeAd.h"
#include "ads/mediation/ZADMediatedNativeAdNotificationSource.h"
#include "platform/base/Check.h"
#include "platform/foundation/NSNotificationCenter.h"

#include <utility>

namespace {

using Source = ZADMediatedNativeAdNotificationSource;

void tellNativeAdDelegate(ZADNativeAd& nativeAd,
                          void (ZADNativeAdDelegate::*message)(ZADNativeAd&)) {
    // Delegate messages must come on the main thread; with no delegate, the message is dropped.
    DCHECK_ON_MAIN_THREAD();
    if (auto delegate = nativeAd.delegate()) {
        ((*delegate).*message)(nativeAd);
    }
}

// Each notification and what the ad does on it.
const std::pair<const char*, void (*)(ZADNativeAd&)> kMediatedNativeAdReactions[] = {
    {Source::kDidRecordImpression,
     [](ZADNativeAd& ad) {
         // The network is told only while the native ad still has a mediated ad.
         if (ad.mediatedNativeAd()) {
             ad.mediatedNativeAd()->reportAdNetworkImpression();
         }
     }},
    {Source::kDidRecordClick,
     [](ZADNativeAd& ad) {
         if (ad.mediatedNativeAd()) {
             ad.mediatedNativeAd()->reportAdNetworkClick();
         }
     }},
    {Source::kWillPresentScreen,
     [](ZADNativeAd& ad) {
         tellNativeAdDelegate(ad, &ZADNativeAdDelegate::nativeAdWillPresentScreen);
     }},
    {Source::kWillDismissScreen,
     [](ZADNativeAd& ad) {
         tellNativeAdDelegate(ad, &ZADNativeAdDelegate::nativeAdWillDismissScreen);
     }},
    {Source::kDidDismissScreen,
     [](ZADNativeAd& ad) {
         tellNativeAdDelegate(ad, &ZADNativeAdDelegate::nativeAdDidDismissScreen);
     }},
    {Source::kWillLeaveApplication,
     [](ZADNativeAd& ad) {
         tellNativeAdDelegate(ad, &ZADNativeAdDelegate::nativeAdWillLeaveApplication);
     }},
};

} // namespace

void ZADNativeAdMediationNotificationAdditions::observeNotificationsFromMediatedNativeAd(
    ZADNativeAd& nativeAd) {
    const auto& mediated = nativeAd.mediatedNativeAd();
    // Nothing is observed when there is no mediated ad, or when it has no object to listen to.
    if (!mediated || !mediated->ad()) {
        return;
    }
    auto center = NSNotificationCenter::defaultCenter();
    const auto weak = nativeAd.weakSelf<ZADNativeAd>();
    // Each observer holds the native ad weakly, so observing does not keep it alive, and a
    // notification that arrives after the ad is gone does nothing.
    for (const auto& [name, react] : kMediatedNativeAdReactions) {
        center->addObserverSelectorNameObject(
            nativeAd.self<ZADNativeAd>(),
            [weak, react = react](const NSNotification&) {
                if (auto ad = weak.lock()) {
                    react(*ad);
                }
            },
            name, mediated->ad());
    }
}

void ZADNativeAdMediationNotificationAdditions::stopObservingMediatedNativeAd(
    ZADNativeAd& nativeAd) {
    const auto& mediated = nativeAd.mediatedNativeAd();
    // This uses the same guard as observing, so an ad that never observed anything asks for no
    // removal.
    if (mediated && mediated->ad()) {
        NSNotificationCenter::defaultCenter()->removeObserverNameObject(
            nativeAd.self<ZADNativeAd>(), "", mediated->ad());
    }
}
