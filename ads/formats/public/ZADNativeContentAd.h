// The content ad: a headline and body (both required), with its call to action,
// advertiser, images, logo and attribution badge. Template "1", request format 1; a
// loader's delegate must adopt ZADNativeContentAdLoaderDelegate. Main thread.
#pragma once

#include "ads/formats/native/ZADNativeViewAd.h"
#include "ads/formats/public/ZADNativeContentAdLoaderDelegate.h"

#include <memory>
#include <optional>
#include <string>

class ZADNativeAdImage;

class ZADNativeContentAd : public ZADNativeViewAd {
    NS_OBJECT(ZADNativeContentAd)
public:
    using LoaderDelegate = ZADNativeContentAdLoaderDelegate;
    static constexpr const char* kRequiredDelegateProtocol = "ZADNativeContentAdLoaderDelegate";
    static constexpr const char* kTemplateID = "1";
    static constexpr const char* kLogoAssetName = "logo";

    static const ZADAdLoading& adLoadingClass();
    // {"format": 1}.
    static std::optional<PlistValue::Dictionary>
    requestParametersForAdLoader(ZADAdLoader& adLoader);
    // Null without a string "headline" and "body".
    static std::shared_ptr<ZADNativeContentAd>
    initWithDictionaryOptions(const PlistValue::Dictionary& ad, const Options& options);
    // Of a network's content ad; null without its headline and body, or when the network's
    // ad is not a content ad.
    static std::shared_ptr<ZADNativeAd>
    initWithMediatedNativeAdOptions(const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd,
                                    const Options& options);

    const std::string& headline() const { return headline_; }
    const std::string& body() const { return body_; }
    const std::optional<std::string>& callToAction() const { return callToAction_; }
    const std::optional<std::string>& advertiser() const { return advertiser_; }
    const std::shared_ptr<ZADNativeAdImage>& logo() const { return logo_; }

    const ZADAdLoading& nativeAdClass() const override { return adLoadingClass(); }
    void adLoaderDidReceiveAd(ZADAdLoader& adLoader) override;
    std::string clickActionTemplateID() const override { return kTemplateID; }
    std::set<std::string> requiredAssets() const override;

protected:
    std::shared_ptr<ZADNativeAdImage> singleImage() const override { return logo_; }
    std::string singleImageAssetName() const override { return kLogoAssetName; }

private:
    ZADNativeContentAd() = default;

    std::string headline_;
    std::string body_;
    std::optional<std::string> callToAction_;
    std::optional<std::string> advertiser_;
    std::shared_ptr<ZADNativeAdImage> logo_;
};
