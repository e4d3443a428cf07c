/*
 * Keeps an adapter's native ad object and routes clicks and impressions to the inherited handlers,
 * gated by two flags that say whether the network records them itself. Reports from the engine run
 * the handlers and then tell the ad object's delegate. Reports from the network only run the
 * handlers. The rendered view is held weakly, and the render and untrack calls tell the delegate
 * of each change of view.
 */
#include "ads/mediation/ZADMediatedNativeAd.h"

#include "ads/mediation/ZADMediatedNativeAdDelegate.h"
#include "ads/mediation/ZADMediatedNativeAdProtocol.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

std::shared_ptr<ZADMediatedNativeAd> ZADMediatedNativeAd::initWithAd(std::shared_ptr<NSObject> ad) {
    return make<ZADMediatedNativeAd>(std::move(ad));
}

std::shared_ptr<ZADMediatedNativeAdProtocol> ZADMediatedNativeAd::mediatedNativeAd() const {
    // Null when ad_ does not adopt the protocol, as with the engine's own native ad; the delegate
    // calls below are then skipped.
    return std::dynamic_pointer_cast<ZADMediatedNativeAdProtocol>(ad_);
}

void ZADMediatedNativeAd::reportImpression() {
    if (adapterHandlesUserImpressions_) {
        return;
    }
    // The handlers run before the network's delegate hears of the impression.
    runImpressionHandlers();
    if (auto ad = mediatedNativeAd()) {
        if (auto delegate = ad->mediatedNativeAdDelegate()) {
            delegate->mediatedNativeAdDidRecordImpression(*ad);
        }
    }
}

void ZADMediatedNativeAd::reportClickOnAssetWithWithNameViewViewController(
    const std::string& assetName, const std::shared_ptr<UIView>& view,
    const std::shared_ptr<UIViewController>& viewController) {
    if (adapterHandlesUserClicks_) {
        return;
    }
    // Same order as impressions: handlers first, then the delegate gets the asset name, view and
    // controller.
    runClickHandlers();
    if (auto ad = mediatedNativeAd()) {
        if (auto delegate = ad->mediatedNativeAdDelegate()) {
            delegate->mediatedNativeAdDidRecordClickOnAssetWithNameViewViewController(
                *ad, assetName, view, viewController);
        }
    }
}

void ZADMediatedNativeAd::reportAdNetworkClick() {
    if (adapterHandlesUserClicks_) {
        runClickHandlers();
    }
}

void ZADMediatedNativeAd::reportAdNetworkImpression() {
    if (adapterHandlesUserImpressions_) {
        runImpressionHandlers();
    }
}

void ZADMediatedNativeAd::reportMediatedAdRenderedInViewViewController(
    const std::shared_ptr<UIView>& view, const std::shared_ptr<UIViewController>& viewController) {
    // The view is held weakly. If the previous view has been freed, previous is null, so a render
    // into a null view then changes nothing. For example, render in A, then in B: A is untracked,
    // B is stored, and then the delegate hears of B.
    const auto previous = renderedView_.lock();
    if (view == previous) {
        return;
    }
    if (previous) {
        reportMediatedAdShouldUntrackView(previous);
    }
    renderedView_ = view;
    if (auto ad = mediatedNativeAd()) {
        if (auto delegate = ad->mediatedNativeAdDelegate()) {
            delegate->mediatedNativeAdDidRenderInViewViewController(*ad, view, viewController);
        }
    }
}

void ZADMediatedNativeAd::reportMediatedAdShouldUntrackView(const std::shared_ptr<UIView>& view) {
    // A null view, or one that is not the tracked view, is ignored. This includes any view after
    // the tracked one was freed.
    if (!view || view != renderedView_.lock()) {
        return;
    }
    // Cleared before the delegate is told, so during that call renderedView() already returns
    // null.
    renderedView_.reset();
    if (auto ad = mediatedNativeAd()) {
        if (auto delegate = ad->mediatedNativeAdDelegate()) {
            delegate->mediatedNativeAdDidUntrackView(*ad, view);
        }
    }
}
