// The application's view for a native app-install ad: it places its own subviews for the
// assets, registers each here (the engine knows them by the codes below: a tap on one is
// a click on that asset) and assigns the ad; the view policy adds the badge and the
// overlay and handles taps and the impression. Asset views are held weakly. Main thread.
#pragma once

#include "ads/formats/native/ZADNativeAdPolicyHostingView.h"

#include <memory>

// Only declared here; the ad's getter and setter take it by shared pointer, which needs no
// definition.
class ZADNativeAppInstallAd;

class ZADNativeAppInstallAdView : public ZADNativeAdPolicyHostingView {
    NS_OBJECT(ZADNativeAppInstallAdView)
public:
    // Codes 2001 to 2008 name the eight asset views the application registers through the setters
    // below. Codes 2009, 2010 and 2099 are instead given to the policy by initWithFrame, and no
    // setter here takes them.
    static constexpr const char* kHeadlineAssetName = "2001";
    static constexpr const char* kCallToActionAssetName = "2002";
    static constexpr const char* kIconAssetName = "2003";
    static constexpr const char* kBodyAssetName = "2004";
    static constexpr const char* kStoreAssetName = "2005";
    static constexpr const char* kPriceAssetName = "2006";
    static constexpr const char* kImageAssetName = "2007";
    static constexpr const char* kStarRatingAssetName = "2008";
    static constexpr const char* kAttributionIconAssetName = "2009";
    static constexpr const char* kAttributionTextAssetName = "2010";
    static constexpr const char* kBackgroundAssetName = "2099";

    static std::shared_ptr<ZADNativeAppInstallAdView> initWithFrame(const CGRect& frame);
    // Same as initWithFrame with a zero frame.
    static std::shared_ptr<ZADNativeAppInstallAdView> alloc() { return initWithFrame(CGRectZero); }

    std::shared_ptr<ZADNativeAppInstallAd> nativeAppInstallAd() const;
    void setNativeAppInstallAd(const std::shared_ptr<ZADNativeAppInstallAd>& ad);

    std::shared_ptr<UIView> headlineView() const { return headlineView_.lock(); }
    void setHeadlineView(const std::shared_ptr<UIView>& view) {
        // Each setter hands replaceAsset both its asset's code and its weak field, so a new asset
        // needs a code, a field and a setter that names both.
        replaceAsset(kHeadlineAssetName, view, headlineView_);
    }
    std::shared_ptr<UIView> callToActionView() const { return callToActionView_.lock(); }
    void setCallToActionView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kCallToActionAssetName, view, callToActionView_);
    }
    std::shared_ptr<UIView> iconView() const { return iconView_.lock(); }
    void setIconView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kIconAssetName, view, iconView_);
    }
    std::shared_ptr<UIView> bodyView() const { return bodyView_.lock(); }
    void setBodyView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kBodyAssetName, view, bodyView_);
    }
    std::shared_ptr<UIView> storeView() const { return storeView_.lock(); }
    void setStoreView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kStoreAssetName, view, storeView_);
    }
    std::shared_ptr<UIView> priceView() const { return priceView_.lock(); }
    void setPriceView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kPriceAssetName, view, priceView_);
    }
    std::shared_ptr<UIView> imageView() const { return imageView_.lock(); }
    void setImageView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kImageAssetName, view, imageView_);
    }
    std::shared_ptr<UIView> starRatingView() const { return starRatingView_.lock(); }
    void setStarRatingView(const std::shared_ptr<UIView>& view) {
        replaceAsset(kStarRatingAssetName, view, starRatingView_);
    }

protected:
    // Protected, so instances come only from initWithFrame or alloc, which build through make.
    ZADNativeAppInstallAdView() = default;

private:
    // Registering a subview does not keep it alive; once nothing else holds it, its getter returns
    // null.
    std::weak_ptr<UIView> headlineView_;
    std::weak_ptr<UIView> callToActionView_;
    std::weak_ptr<UIView> iconView_;
    std::weak_ptr<UIView> bodyView_;
    std::weak_ptr<UIView> storeView_;
    std::weak_ptr<UIView> priceView_;
    std::weak_ptr<UIView> imageView_;
    std::weak_ptr<UIView> starRatingView_;
};
