// The delegate protocol an ad loader that loads app-install ads requires.
#pragma once

#include "ads/formats/public/ZADAdLoaderDelegate.h"

#include <memory>

class ZADNativeAppInstallAd;

class ZADNativeAppInstallAdLoaderDelegate : public virtual ZADAdLoaderDelegate {
public:
    virtual void adLoaderDidReceiveNativeAppInstallAd(
        ZADAdLoader& adLoader,
        const std::shared_ptr<ZADNativeAppInstallAd>& nativeAppInstallAd) = 0;
};
