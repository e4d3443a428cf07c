/*
 * Puts a standard answer's page into the slot's ad view. The response delegate may first stop the
 * load, through the answer road. If the load goes on, the ad becomes the loading one, the reload
 * timer is set and scheduled, and any announced size is taken. A blank page is refused as no fill,
 * and so is a creative this launch ended. Otherwise the page loads and its view is handed up the
 * road.
 */
#include "ads/core/slot/ZADSlotHTMLAnswer.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADEndedCreatives.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotWebViewDelegate.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotAnswerRoad.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/core/slot/ZADSlotReloadTimer.h"
#include "platform/foundation/NSString.h"

void ZADSlotHTMLAnswer::process(const std::shared_ptr<ZADAd>& ad) {
    auto slot = context_.slot.lock();
    // The delegate is asked only while both it and the slot still live.
    // goesOnAfterResponseDelegate weighs its verdict and error to decide whether the load goes on.
    if (auto responseDelegate = context_.adResponseDelegate.lock(); responseDelegate && slot) {
        std::shared_ptr<NSError> error;
        const bool process = responseDelegate->slotShouldProcessAdResponseError(*slot, ad, error);
        if (!road_.goesOnAfterResponseDelegate(process, error)) {
            return;
        }
    }
    const auto& adView = context_.adView;
    if (!adView) {
        return; // invalidated by a delegate meanwhile: nothing to render in, nothing to tell
    }
    // The ad is recorded and the timer is scheduled before the page is checked, so a no-fill
    // answer below still leaves the new interval in force.
    context_.loadingAd = ad;
    context_.reloadTimer->setInterval(ad->reloadInterval());
    road_.scheduleAdReloadTimer();
    // With no announced size string, newAdSize keeps its earlier value.
    if (const auto& announced = ad->customAdSizeString()) {
        // An interstitial fills its screen whatever the server says.
        context_.newAdSize =
            context_.adType->isInterstitial() ? CGSizeZero : ZADAdSizeFromString(*announced);
    }
    adView->setScrollEnabled(ad->isScrollEnabled());
    const std::string html = NSString::stringByTrimmingWhitespaceAndNewlines(ad->adHTML());
    // For example, a page of "  \n" trims to empty. It fails as NoFill carrying the loading
    // request, without cancelling pending actions.
    if (html.empty()) {
        road_.didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeRequest(ZADRequestError::NoFill, context_.loadingRequest),
            false);
        return;
    }
    // Looked up by the untrimmed HTML and by the source that ZADEndedCreatives derives from the ad
    // unit ID.
    if (ZADEndedCreatives::ofThisLaunch().contains(
            ad->adHTML(), ZADEndedCreatives::sourceOf(context_.adUnitID))) {
        road_.didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::NoFill,
                                                        kEndedCreativeMessage),
            false);
        return;
    }
    adView->setAdDebugDialogString(ad->debugDialogString());
    // A network's script page before may never have finished; its delegate would hold
    // back this page's finish until the render deadline.
    if (context_.adViewDelegate != context_.ordinaryAdViewDelegate &&
        context_.ordinaryAdViewDelegate) {
        // The context and the view take the same delegate, so the auto-click protection set next
        // applies to the one the view uses.
        context_.adViewDelegate = context_.ordinaryAdViewDelegate;
        adView->setWebViewDelegate(context_.adViewDelegate);
    }
    context_.adViewDelegate->setAutoClickProtection(ad->autoClickProtection());
    // The road hears of the load before the HTML goes in, and it gets the view only after the load
    // has been started.
    road_.willLoadAdHTMLInWebView();
    adView->loadHTMLStringBaseURL(html, ad->adBaseURL());
    road_.setViewForAdUsingView(adView->view());
}
