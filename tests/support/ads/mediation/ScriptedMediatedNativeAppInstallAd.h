// A network's app-install ad as a scripted native adapter delivers it: its assets are
// public fields a test fills (the icon and images are the formats' images, made by the
// test), and it is its own delegate, writing down what the engine tells it ("impression",
// "click <asset>", "render <view>", "untrack <view>", views named by the test). Main thread.
#pragma once

#include "ads/mediation/ZADMediatedNativeAdDelegate.h"
#include "ads/mediation/ZADMediatedNativeAppInstallAd.h"
#include "platform/base/NSObject.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIView;

class ScriptedMediatedNativeAppInstallAd : public NSObject,
                                           public ZADMediatedNativeAppInstallAd,
                                           public ZADMediatedNativeAdDelegate {
    NS_OBJECT(ScriptedMediatedNativeAppInstallAd)
public:
    static std::shared_ptr<ScriptedMediatedNativeAppInstallAd> init() {
        return make<ScriptedMediatedNativeAppInstallAd>();
    }

    std::shared_ptr<ZADMediatedNativeAdDelegate> mediatedNativeAdDelegate() const override {
        return std::const_pointer_cast<ScriptedMediatedNativeAppInstallAd>(
            self<ScriptedMediatedNativeAppInstallAd>());
    }
    std::optional<PlistValue::Dictionary> extraAssets() const override { return extras; }
    std::optional<std::string> headline() const override { return headlineText; }
    std::vector<std::shared_ptr<NSObject>> images() const override { return imageList; }
    std::optional<std::string> body() const override { return bodyText; }
    std::shared_ptr<NSObject> icon() const override { return iconImage; }
    std::optional<std::string> callToAction() const override { return callToActionText; }
    std::optional<double> starRating() const override { return rating; }
    std::optional<std::string> store() const override { return storeText; }
    std::optional<std::string> price() const override { return priceText; }

    void mediatedNativeAdDidRecordImpression(ZADMediatedNativeAdProtocol&) override;
    void mediatedNativeAdDidRecordClickOnAssetWithNameViewViewController(
        ZADMediatedNativeAdProtocol&, const std::string& assetName, const std::shared_ptr<UIView>&,
        const std::shared_ptr<UIViewController>&) override;
    void mediatedNativeAdDidRenderInViewViewController(
        ZADMediatedNativeAdProtocol&, const std::shared_ptr<UIView>& view,
        const std::shared_ptr<UIViewController>&) override;
    void mediatedNativeAdDidUntrackView(ZADMediatedNativeAdProtocol&,
                                        const std::shared_ptr<UIView>& view) override;

    std::optional<PlistValue::Dictionary> extras;
    std::optional<std::string> headlineText = "Scripted app";
    std::vector<std::shared_ptr<NSObject>> imageList;
    std::optional<std::string> bodyText = "A network's app";
    std::shared_ptr<NSObject> iconImage;
    std::optional<std::string> callToActionText = "Install";
    std::optional<double> rating = 4.5;
    std::optional<std::string> storeText = "Store";
    std::optional<std::string> priceText = "Free";

    // The test's names of the views it shows the ad in.
    std::map<const UIView*, std::string> viewNames;
    std::vector<std::string> heard;

private:
    ScriptedMediatedNativeAppInstallAd() = default;
    std::string nameOf(const std::shared_ptr<UIView>& view) const;
};
