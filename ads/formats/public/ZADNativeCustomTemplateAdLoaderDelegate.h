// The delegate protocol an ad loader that loads custom-template ads requires: it names
// the template IDs to ask for (strings, or numbers taken as their decimal text; none
// when it does not answer) and receives the ads.
#pragma once

#include "ads/formats/public/ZADAdLoaderDelegate.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>

class ZADNativeCustomTemplateAd;

class ZADNativeCustomTemplateAdLoaderDelegate : public virtual ZADAdLoaderDelegate {
public:
    virtual void adLoaderDidReceiveNativeCustomTemplateAd(
        ZADAdLoader& adLoader,
        const std::shared_ptr<ZADNativeCustomTemplateAd>& nativeCustomTemplateAd) = 0;
    virtual std::optional<PlistValue::Array> nativeCustomTemplateIDsForAdLoader(ZADAdLoader&) {
        return std::nullopt;
    }
};
