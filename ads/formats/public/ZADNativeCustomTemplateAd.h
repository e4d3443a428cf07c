// The custom-template ad: assets of the application's own template, read and clicked by
// key. Its template ID must be one the loader asked for. Its "string" assets are
// available at once; its "image" assets once downloaded (or at once, undownloaded, when
// the loader's options disable image loading), a required one failing the ad. Only the
// first kMaximumAssetCount assets are read.
//
// A click with a custom click handler waits for the native ads page's
// "nativeAdCustomClick", which runs the handler once on the main queue; until then a
// further click with a handler is ignored (and logged), one without is reported. The
// handler is stored and taken on the ad's serial queue. Template "3", request format 3
// with the delegate's template IDs; a loader's delegate must adopt
// ZADNativeCustomTemplateAdLoaderDelegate. Main thread otherwise.
#pragma once

#include "ads/formats/public/ZADNativeAd.h"
#include "ads/formats/public/ZADNativeCustomTemplateAdLoaderDelegate.h"
#include "platform/dispatch/QueueBound.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class NSNotification;
class ZADNativeAdImage;

class ZADNativeCustomTemplateAd : public ZADNativeAd {
    NS_OBJECT(ZADNativeCustomTemplateAd)
public:
    using LoaderDelegate = ZADNativeCustomTemplateAdLoaderDelegate;
    using CustomClickHandler = std::function<void()>;
    static constexpr const char* kRequiredDelegateProtocol =
        "ZADNativeCustomTemplateAdLoaderDelegate";
    static constexpr const char* kTemplateID = "3";
    static constexpr const char* kCustomClickMessage = "nativeAdCustomClick";
    static constexpr const char* kNonNumericTemplateIDMessage =
        "Received non-numeric custom template ID. The template ID may be invalid: ";
    static constexpr const char* kNonStringTemplateIDMessage =
        "Received non-string custom template ID: ";
    static constexpr const char* kUnavailableAssetMessage =
        "Asset is unavailable. Cannot perform click on \"%@\".";
    static constexpr const char* kPriorClickMessage =
        "Still processing prior click event. This click event will be ignored.";
    // An answer's assets beyond this many are dropped (each image asset is a download).
    static constexpr size_t kMaximumAssetCount = 50;
    static constexpr const char* kTooManyAssetsMessage =
        "Too many custom template assets; the rest are ignored: ";

    ~ZADNativeCustomTemplateAd() override;

    static const ZADAdLoading& adLoadingClass();
    // {"format": 3, "custom_template_ids": the delegate's IDs as text}.
    static std::optional<PlistValue::Dictionary>
    requestParametersForAdLoader(ZADAdLoader& adLoader);
    // Null without a string or numeric "custom_template_id".
    static std::shared_ptr<ZADNativeCustomTemplateAd>
    initWithDictionaryOptions(const PlistValue::Dictionary& ad, const Options& options);

    const std::string& templateID() const { return templateID_; }
    // Sorted without regard to case.
    std::vector<std::string> availableAssetKeys() const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::shared_ptr<ZADNativeAdImage> imageForKey(const std::string& key) const;
    void performClickOnAssetWithKeyCustomClickHandler(const std::string& key,
                                                      CustomClickHandler customClickHandler);
    // "<ZADNativeCustomTemplateAd: 0x..., availableAssetKeys:[A, b]>".
    std::string description() const override;

    const ZADAdLoading& nativeAdClass() const override { return adLoadingClass(); }
    void adLoaderDidReceiveAd(ZADAdLoader& adLoader) override;
    // The base's answer, and the request's "custom_template_ids" hold this ad's template.
    bool hasValidConfigurationForRequestParameters(
        const std::optional<PlistValue::Dictionary>& requestParameters) const override;
    std::string clickActionTemplateID() const override { return kTemplateID; }
    std::set<std::string> requiredAssets() const override;
    void loadAssetsWithCompletionHandler(AssetsCompletionHandler handler) override;
    // Moves the listening for "nativeAdCustomClick" to the new slot's ad view.
    void setSlotAdView(const std::shared_ptr<ZADSlotControl>& slot,
                       const std::shared_ptr<ZADAdView>& adView) override;

private:
    ZADNativeCustomTemplateAd();
    void handleNativeAdCustomClick(const NSNotification& notification);
    void imageAssetIsReady(const std::string& key, const std::shared_ptr<ZADNativeAdImage>& image);

    std::string templateID_;
    std::map<std::string, std::optional<std::string>> stringAssets_;
    std::map<std::string, std::shared_ptr<ZADNativeAdImage>> requiredImages_;
    std::map<std::string, std::shared_ptr<ZADNativeAdImage>> optionalImages_;
    std::map<std::string, std::shared_ptr<ZADNativeAdImage>> imageAssets_;
    std::set<std::string> availableAssetKeys_;
    bool imageLoadingDisabled_ = false;
    dispatch_queue_t lockQueue_;
    QueueBound<CustomClickHandler> customClickHandler_{lockQueue_};
};
