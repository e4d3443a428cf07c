/*
 * Assembles the rendering parts a slot needs for an ad view, and recovers the concrete render
 * types from what a slot holds. partsForSlotAdView makes a banner delegate and installs it on the
 * view. It also hands back a factory that, for an ad network's script page, replaces that delegate
 * with a passback-aware one bound to the same slot.
 */
#include "ads/render/ZADSlotRendering.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADAdNetworkJavaScriptAdViewDelegate.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADBannerAdViewDelegate.h"
#include "ads/render/transitions/ZADSwipeToViewControllerPresenter.h"
#include "platform/foundation/NSURL.h"

ZADSlotParts ZADSlotRendering::partsForSlotAdView(const std::shared_ptr<ZADSlotAdViewEvents>& slot,
                                                  const std::shared_ptr<ZADAdView>& adView) {
    // Installed on the view at once and also returned in the parts, so the slot holds the delegate
    // the view reports to.
    auto delegate = ZADBannerAdViewDelegate::initWithSlot(slot);
    adView->setDelegate(delegate);
    // Held weakly: the slot lets its ad view go when it is invalidated.
    auto makeAdNetworkJavaScriptDelegate =
        [weakSlot = std::weak_ptr<ZADSlotAdViewEvents>(slot),
         weakView = std::weak_ptr<ZADAdView>(adView)](
            const std::shared_ptr<NSURL>& passbackURL) -> std::shared_ptr<ZADSlotWebViewDelegate> {
        // Once the ad view is gone, nothing is made and the factory returns null.
        auto view = weakView.lock();
        if (!view) {
            return nullptr;
        }
        // The slot may already be gone; the new delegate then gets null, records no own ad, and
        // treats every load as not its own.
        auto made = ZADAdNetworkJavaScriptAdViewDelegate::initWithSlotPassbackURL(weakSlot.lock(),
                                                                                  passbackURL);
        // Replaces the banner delegate on the view; the parts' webViewDelegate still refers to the
        // earlier one.
        view->setDelegate(made);
        return made;
    };
    return {.adView = adView,
            .webViewDelegate = std::move(delegate),
            .makeAdNetworkJavaScriptDelegate = std::move(makeAdNetworkJavaScriptDelegate),
            .swipeToViewController = ZADSwipeToViewControllerPresenter::initWithSlot(slot),
            .mediationManager = nullptr};
}

// Only this layer makes a slot's ad view and delegate, so they are its own types.
std::shared_ptr<ZADAdView> ZADSlotRendering::adView(const ZADSlotAdViewEvents& slot) {
    return std::static_pointer_cast<ZADAdView>(slot.adView());
}

std::shared_ptr<ZADBannerAdViewDelegate>
ZADSlotRendering::adViewDelegate(const ZADSlotAdViewEvents& slot) {
    return std::static_pointer_cast<ZADBannerAdViewDelegate>(slot.adViewDelegate());
}
