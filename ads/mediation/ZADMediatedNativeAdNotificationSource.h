// How a network's native ad object tells the engine what its network saw: each call posts
// one notification on the default centre with the ad object as its object, and the public
// native ad showing that object (only that one) reacts: the network's impression and click
// run the engine's pings when the adapter handles them, the screen events reach the
// application's native ad delegate. Posted synchronously, on the caller's (main) thread.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>

class ZADMediatedNativeAdNotificationSource {
public:
    static constexpr const char* kDidRecordImpression =
        "ZADMediatedNativeAdDidRecordImpressionNotification";
    static constexpr const char* kDidRecordClick = "ZADMediatedNativeAdDidRecordClickNotification";
    static constexpr const char* kWillPresentScreen =
        "ZADMediatedNativeAdWillPresentScreenNotification";
    static constexpr const char* kWillDismissScreen =
        "ZADMediatedNativeAdWillDismissScreenNotification";
    static constexpr const char* kDidDismissScreen =
        "ZADMediatedNativeAdDidDismissScreenNotification";
    static constexpr const char* kWillLeaveApplication =
        "ZADMediatedNativeAdWillLeaveApplicationNotification";

    // `mediatedNativeAd` is the adapter's ad object (an NSObject that adopts
    // ZADMediatedNativeAdProtocol); a null one posts nothing.
    static void
    mediatedNativeAdDidRecordImpression(const std::shared_ptr<NSObject>& mediatedNativeAd);
    static void mediatedNativeAdDidRecordClick(const std::shared_ptr<NSObject>& mediatedNativeAd);
    static void
    mediatedNativeAdWillPresentScreen(const std::shared_ptr<NSObject>& mediatedNativeAd);
    static void
    mediatedNativeAdWillDismissScreen(const std::shared_ptr<NSObject>& mediatedNativeAd);
    static void mediatedNativeAdDidDismissScreen(const std::shared_ptr<NSObject>& mediatedNativeAd);
    static void
    mediatedNativeAdWillLeaveApplication(const std::shared_ptr<NSObject>& mediatedNativeAd);
};
