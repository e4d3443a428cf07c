// What the engine tells a network's native ad object of the user's actions on the public
// ad that shows it, so that the network records them itself: an impression and a click
// (only when the adapter leaves them to the engine), and the view the ad is rendered in
// and when it stops being tracked there. Every method is optional: a default body is a
// method the network does not implement. Main thread.
#pragma once

#include <memory>
#include <string>

class UIView;
class UIViewController;
class ZADMediatedNativeAdProtocol;

class ZADMediatedNativeAdDelegate {
public:
    virtual ~ZADMediatedNativeAdDelegate() = default;

    virtual void mediatedNativeAdDidRecordImpression(ZADMediatedNativeAdProtocol&) {}
    virtual void mediatedNativeAdDidRecordClickOnAssetWithNameViewViewController(
        ZADMediatedNativeAdProtocol&, const std::string& /*assetName*/,
        const std::shared_ptr<UIView>& /*view*/,
        const std::shared_ptr<UIViewController>& /*viewController*/) {}
    virtual void mediatedNativeAdDidRenderInViewViewController(
        ZADMediatedNativeAdProtocol&, const std::shared_ptr<UIView>& /*view*/,
        const std::shared_ptr<UIViewController>& /*viewController*/) {}
    virtual void mediatedNativeAdDidUntrackView(ZADMediatedNativeAdProtocol&,
                                                const std::shared_ptr<UIView>& /*view*/) {}
};
