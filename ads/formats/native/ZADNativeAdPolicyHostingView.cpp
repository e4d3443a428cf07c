/*
 * Holds the view policy for an ad view and forwards work to it. makePolicy builds the policy for
 * this view with three asset names, and setAd hands over the ad and makes that ad the policy's
 * delegate. replaceAsset registers the application's views with the policy, and the layout and
 * superview hooks tell it that the view changed. Every forward checks for a policy first, because
 * the policy's factory returns null for an empty name.
 */
#include "ads/formats/native/ZADNativeAdPolicyHostingView.h"

#include "ads/formats/native/ZADNativeAdViewPolicy.h"
#include "ads/formats/native/ZADNativeAdViewPolicyDelegate.h"
#include "ads/formats/public/ZADNativeAd.h"

void ZADNativeAdPolicyHostingView::makePolicy(const std::string& attributionIconAssetName,
                                              const std::string& attributionTextAssetName,
                                              const std::string& backgroundAssetName) {
    policy_ = ZADNativeAdViewPolicy::
        initWithAdViewAttributionIconAssetNameAttributionTextAssetNameBackgroundAssetName(
            self<UIView>(), attributionIconAssetName, attributionTextAssetName,
            backgroundAssetName);
}

std::shared_ptr<ZADNativeAd> ZADNativeAdPolicyHostingView::ad() const {
    return policy_ ? policy_->nativeAd() : nullptr;
}

void ZADNativeAdPolicyHostingView::setAd(const std::shared_ptr<ZADNativeAd>& ad) {
    if (!policy_) {
        return;
    }
    policy_->setNativeAd(ad);
    // The ad itself is cast to the delegate type, so the ad hears the policy's news. A null ad
    // clears the delegate as well.
    policy_->setDelegate(std::static_pointer_cast<ZADNativeAdViewPolicyDelegate>(ad));
}

void ZADNativeAdPolicyHostingView::replaceAsset(const std::string& assetName,
                                                const std::shared_ptr<UIView>& view,
                                                std::weak_ptr<UIView>& property) {
    if (policy_) {
        policy_->replaceAssetWithNameWithAssetViewWeakReferencePointer(assetName, view, &property);
    } else {
        // Without a policy, the view is only kept in the weak property, and no asset name is
        // registered for it.
        property = view;
    }
}

void ZADNativeAdPolicyHostingView::layoutSubviews() {
    if (policy_) {
        policy_->adViewDidLayoutSubviews();
    }
    UIView::layoutSubviews();
}

void ZADNativeAdPolicyHostingView::didMoveToSuperview() {
    UIView::didMoveToSuperview();
    if (policy_) {
        policy_->adViewDidMoveToSuperview();
    }
}
