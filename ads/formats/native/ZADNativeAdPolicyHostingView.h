// What the native content and app-install ad views share: the view policy that does the
// engine's work inside them (made with the codes of the view's class), the hand-over of
// the ad and of the application's asset views to it, and the layout and tree hooks that
// drive it. Main thread.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class ZADNativeAd;
class ZADNativeAdViewPolicy;

class ZADNativeAdPolicyHostingView : public UIView {
    NS_OBJECT(ZADNativeAdPolicyHostingView)
public:
    // Null only when the view could not make one (never for the two ad views).
    const std::shared_ptr<ZADNativeAdViewPolicy>& policy() const { return policy_; }

    // The policy's turn first, then the platform's layout.
    void layoutSubviews() override;

protected:
    ZADNativeAdPolicyHostingView() = default;

    void makePolicy(const std::string& attributionIconAssetName,
                    const std::string& attributionTextAssetName,
                    const std::string& backgroundAssetName);
    std::shared_ptr<ZADNativeAd> ad() const;
    // The policy shows the ad, which then hears the policy's news.
    void setAd(const std::shared_ptr<ZADNativeAd>& ad);
    // Registers `view` under `assetName` in place of what `property` held.
    void replaceAsset(const std::string& assetName, const std::shared_ptr<UIView>& view,
                      std::weak_ptr<UIView>& property);

    void didMoveToSuperview() override;

private:
    std::shared_ptr<ZADNativeAdViewPolicy> policy_;
};
