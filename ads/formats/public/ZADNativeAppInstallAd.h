// The app-install ad: an app's headline, call to action and icon (all required), with its
// body, store, price, star rating (0 when the answer has none), images and attribution
// badge. Template "2", request format 2; a loader's delegate must adopt
// ZADNativeAppInstallAdLoaderDelegate. Main thread.
#pragma once

#include "ads/formats/native/ZADNativeViewAd.h"
#include "ads/formats/public/ZADNativeAppInstallAdLoaderDelegate.h"

#include <memory>
#include <optional>
#include <string>

class ZADNativeAdImage;

class ZADNativeAppInstallAd : public ZADNativeViewAd {
    NS_OBJECT(ZADNativeAppInstallAd)
public:
    using LoaderDelegate = ZADNativeAppInstallAdLoaderDelegate;
    static constexpr const char* kRequiredDelegateProtocol = "ZADNativeAppInstallAdLoaderDelegate";
    static constexpr const char* kTemplateID = "2";
    static constexpr const char* kIconAssetName = "icon";

    static const ZADAdLoading& adLoadingClass();
    // {"format": 2}.
    static std::optional<PlistValue::Dictionary>
    requestParametersForAdLoader(ZADAdLoader& adLoader);
    // Null without a string "headline" and "call_to_action" and a usable "app_icon".
    static std::shared_ptr<ZADNativeAppInstallAd>
    initWithDictionaryOptions(const PlistValue::Dictionary& ad, const Options& options);
    // Of a network's app-install ad; null without its headline, call to action and icon
    // (a native ad image), or when the network's ad is not an app-install ad.
    static std::shared_ptr<ZADNativeAd>
    initWithMediatedNativeAdOptions(const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd,
                                    const Options& options);

    const std::string& headline() const { return headline_; }
    const std::string& callToAction() const { return callToAction_; }
    const std::shared_ptr<ZADNativeAdImage>& icon() const { return icon_; }
    const std::optional<std::string>& body() const { return body_; }
    const std::optional<std::string>& store() const { return store_; }
    const std::optional<std::string>& price() const { return price_; }
    double starRating() const { return starRating_; }

    const ZADAdLoading& nativeAdClass() const override { return adLoadingClass(); }
    void adLoaderDidReceiveAd(ZADAdLoader& adLoader) override;
    std::string clickActionTemplateID() const override { return kTemplateID; }
    std::set<std::string> requiredAssets() const override;

protected:
    std::shared_ptr<ZADNativeAdImage> singleImage() const override { return icon_; }
    std::string singleImageAssetName() const override { return kIconAssetName; }

private:
    ZADNativeAppInstallAd() = default;

    std::string headline_;
    std::string callToAction_;
    std::shared_ptr<ZADNativeAdImage> icon_;
    std::optional<std::string> body_;
    std::optional<std::string> store_;
    std::optional<std::string> price_;
    double starRating_ = 0;
};
