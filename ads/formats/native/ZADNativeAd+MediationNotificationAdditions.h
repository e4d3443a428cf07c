// A mediated native ad listens to its network: the six notifications its network's ad
// object posts (ZADMediatedNativeAdNotificationSource), from that object only, become the
// network's click and impression on the ad's mediated ad and the screen events of its
// delegate. The observation is held weakly by the notification centre, so it ends with
// the ad. Main thread.
#pragma once

class ZADNativeAd;

namespace ZADNativeAdMediationNotificationAdditions {

// Nothing when the ad has no mediated ad or that has no ad object.
void observeNotificationsFromMediatedNativeAd(ZADNativeAd& nativeAd);
// Every observation of the mediated ad's object ends.
void stopObservingMediatedNativeAd(ZADNativeAd& nativeAd);

} // namespace ZADNativeAdMediationNotificationAdditions
