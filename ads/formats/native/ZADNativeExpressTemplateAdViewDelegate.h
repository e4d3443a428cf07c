// The web delegate of a native express connector's template page: the default ad-view
// handling of the page, and the template's load ending (finished or failed) told to the
// connector, which is held weakly. Main thread.
#pragma once

#include "ads/render/adview/ZADAdViewDelegate.h"

#include <memory>

class ZADMAdNetworkConnectorNativeExpressAd;

class ZADNativeExpressTemplateAdViewDelegate : public ZADAdViewDelegate {
    NS_OBJECT(ZADNativeExpressTemplateAdViewDelegate)
public:
    static std::shared_ptr<ZADNativeExpressTemplateAdViewDelegate>
    initWithConnector(const std::shared_ptr<ZADMAdNetworkConnectorNativeExpressAd>& connector);

    void adViewDidFinishLoad(ZADAdView& adView) override;
    void adViewDidFailLoadWithError(ZADAdView& adView,
                                    const std::shared_ptr<NSError>& error) override;

private:
    explicit ZADNativeExpressTemplateAdViewDelegate(
        std::weak_ptr<ZADMAdNetworkConnectorNativeExpressAd> connector)
        : connector_(std::move(connector)) {}

    std::weak_ptr<ZADMAdNetworkConnectorNativeExpressAd> connector_;
};
