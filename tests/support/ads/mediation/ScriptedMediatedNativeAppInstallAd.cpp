/*
 * Records the engine's delegate calls as short lines in heard, naming views through the test's
 * viewNames map.
 */
#include "tests/support/ads/mediation/ScriptedMediatedNativeAppInstallAd.h"

#include "platform/uikit/UIView.h"

std::string ScriptedMediatedNativeAppInstallAd::nameOf(const std::shared_ptr<UIView>& view) const {
    // Lookup is by raw pointer: an unmapped view reads "unnamed view", and a null one reads "no
    // view" unless the test mapped a null pointer.
    const auto found = viewNames.find(view.get());
    return found == viewNames.end() ? (view ? "unnamed view" : "no view") : found->second;
}

void ScriptedMediatedNativeAppInstallAd::mediatedNativeAdDidRecordImpression(
    ZADMediatedNativeAdProtocol&) {
    heard.push_back("impression");
}

void ScriptedMediatedNativeAppInstallAd::
    mediatedNativeAdDidRecordClickOnAssetWithNameViewViewController(
        ZADMediatedNativeAdProtocol&, const std::string& assetName, const std::shared_ptr<UIView>&,
        const std::shared_ptr<UIViewController>&) {
    // Only the asset name is kept; the view and view controller passed in are ignored.
    heard.push_back("click " + assetName);
}

void ScriptedMediatedNativeAppInstallAd::mediatedNativeAdDidRenderInViewViewController(
    ZADMediatedNativeAdProtocol&, const std::shared_ptr<UIView>& view,
    const std::shared_ptr<UIViewController>&) {
    heard.push_back("render " + nameOf(view));
}

void ScriptedMediatedNativeAppInstallAd::mediatedNativeAdDidUntrackView(
    ZADMediatedNativeAdProtocol&, const std::shared_ptr<UIView>& view) {
    heard.push_back("untrack " + nameOf(view));
}
