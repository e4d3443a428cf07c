// The delegate protocol an ad loader that loads content ads requires.
#pragma once

#include "ads/formats/public/ZADAdLoaderDelegate.h"

#include <memory>

class ZADNativeContentAd;

class ZADNativeContentAdLoaderDelegate : public virtual ZADAdLoaderDelegate {
public:
    virtual void adLoaderDidReceiveNativeContentAd(
        ZADAdLoader& adLoader, const std::shared_ptr<ZADNativeContentAd>& nativeContentAd) = 0;
};
