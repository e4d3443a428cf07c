// A network's content ad as a scripted native adapter delivers it: its assets are public
// fields a test fills (the logo and images are the formats' images, made by the test). Its
// network hears nothing of the user's actions (it has no delegate). Main thread.
#pragma once

#include "ads/mediation/ZADMediatedNativeContentAd.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScriptedMediatedNativeContentAd : public NSObject, public ZADMediatedNativeContentAd {
    NS_OBJECT(ScriptedMediatedNativeContentAd)
public:
    static std::shared_ptr<ScriptedMediatedNativeContentAd> init() {
        return make<ScriptedMediatedNativeContentAd>();
    }

    std::shared_ptr<ZADMediatedNativeAdDelegate> mediatedNativeAdDelegate() const override {
        return nullptr;
    }
    std::optional<PlistValue::Dictionary> extraAssets() const override { return extras; }
    std::optional<std::string> headline() const override { return headlineText; }
    std::optional<std::string> body() const override { return bodyText; }
    std::vector<std::shared_ptr<NSObject>> images() const override { return imageList; }
    std::shared_ptr<NSObject> logo() const override { return logoImage; }
    std::optional<std::string> callToAction() const override { return callToActionText; }
    std::optional<std::string> advertiser() const override { return advertiserText; }

    std::optional<PlistValue::Dictionary> extras;
    std::optional<std::string> headlineText = "Scripted story";
    std::optional<std::string> bodyText = "A network's story";
    std::vector<std::shared_ptr<NSObject>> imageList;
    std::shared_ptr<NSObject> logoImage;
    std::optional<std::string> callToActionText = "Read";
    std::optional<std::string> advertiserText = "Scripted Press";

protected:
    ScriptedMediatedNativeContentAd() = default;
};
