// The application's view for a native content ad: it places its own subviews for the
// assets, registers each here (the engine knows them by the codes below: a tap on one is
// a click on that asset) and assigns the ad; the view policy adds the badge and the
// overlay and handles taps and the impression. Asset views are held weakly. Main thread.
#pragma once

#include "ads/formats/native/ZADNativeAdPolicyHostingView.h"

#include <memory>

class ZADNativeContentAd;

class ZADNativeContentAdView : public ZADNativeAdPolicyHostingView {
    NS_OBJECT(ZADNativeContentAdView)
public:
    static constexpr const char* kHeadlineAssetName = "1001";
    static constexpr const char* kBodyAssetName = "1002";
    static constexpr const char* kCallToActionAssetName = "1003";
    static constexpr const char* kAdvertiserAssetName = "1004";
    static constexpr const char* kImageAssetName = "1005";
    static constexpr const char* kLogoAssetName = "1006";
    static constexpr const char* kAttributionIconAssetName = "1007";
    static constexpr const char* kAttributionTextAssetName = "1008";
    static constexpr const char* kBackgroundAssetName = "1099";

    static std::shared_ptr<ZADNativeContentAdView> initWithFrame(const CGRect& frame);
    static std::shared_ptr<ZADNativeContentAdView> alloc() { return initWithFrame(CGRectZero); }

    std::shared_ptr<ZADNativeContentAd> nativeContentAd() const;
    void setNativeContentAd(const std::shared_ptr<ZADNativeContentAd>& ad);

    std::shared_ptr<UIView> headlineView() const { return headlineView_.lock(); }
    void setHeadlineView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kHeadlineAssetName, view, headlineView_);
    }
    std::shared_ptr<UIView> bodyView() const { return bodyView_.lock(); }
    void setBodyView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kBodyAssetName, view, bodyView_);
    }
    std::shared_ptr<UIView> callToActionView() const { return callToActionView_.lock(); }
    void setCallToActionView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kCallToActionAssetName, view, callToActionView_);
    }
    std::shared_ptr<UIView> advertiserView() const { return advertiserView_.lock(); }
    void setAdvertiserView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kAdvertiserAssetName, view, advertiserView_);
    }
    std::shared_ptr<UIView> imageView() const { return imageView_.lock(); }
    void setImageView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kImageAssetName, view, imageView_);
    }
    std::shared_ptr<UIView> logoView() const { return logoView_.lock(); }
    void setLogoView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kLogoAssetName, view, logoView_);
    }

protected:
    ZADNativeContentAdView() = default;

private:
    std::weak_ptr<UIView> headlineView_;
    std::weak_ptr<UIView> bodyView_;
    std::weak_ptr<UIView> callToActionView_;
    std::weak_ptr<UIView> advertiserView_;
    std::weak_ptr<UIView> imageView_;
    std::weak_ptr<UIView> logoView_;
};
