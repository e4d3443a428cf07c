// What a native ad view's policy tells the ad it shows: that the view is being tracked
// (every layout pass and move to a superview) and that the ad was replaced in the view.
// Both on the main thread.
#pragma once

#include <memory>

class UIView;
class ZADNativeAd;
class ZADNativeAdViewPolicy;

class ZADNativeAdViewPolicyDelegate {
public:
    virtual ~ZADNativeAdViewPolicyDelegate() = default;
    virtual void nativeAdViewPolicyDidBeginTrackingView(ZADNativeAdViewPolicy& policy,
                                                        const std::shared_ptr<UIView>& view) = 0;
    virtual void
    nativeAdViewPolicyDidUnloadNativeAdFromView(ZADNativeAdViewPolicy& policy,
                                                const std::shared_ptr<ZADNativeAd>& nativeAd,
                                                const std::shared_ptr<UIView>& view) = 0;
};
