/*
 * Tells the slot's owner about the ad's view and size, and each call to the owner happens only
 * while both the owner and the slot are still alive.
 */
#include "ads/core/slot/ZADSlotOwnerSize.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/core/slot/ZADSlotRequestParameters.h"
#include "platform/uikit/UIView.h"

#include <utility>

void ZADSlotOwnerSize::handOverAdView(ZADSlotContext& context,
                                      const std::shared_ptr<UIView>& view) {
    auto delegate = context.slotDelegate.lock();
    auto slot = context.slot.lock();
    if (delegate && slot) {
        delegate->slotDidReceiveAdView(*slot, view);
    }
    // The size the ad announced is taken once, if at all.
    const CGSize announced = std::exchange(context.newAdSize, CGSizeZero);
    if (announced == CGSizeZero || !delegate || !slot) {
        return;
    }
    const ZADAdSize adSize = ZADAdSizeMakeFromSize(announced);
    const auto validSizes = delegate->validAdSizes();
    // An owner with no list of valid sizes, or an announced size outside that list, leaves the
    // slot's size unchanged.
    if (!validSizes || !ZADSlotRequestParameters::validateAdResponseWithAdSizeAndValidAdSizes(
                           adSize, *validSizes)) {
        return;
    }
    // The owner hears of a resize only when the announced size differs from the ad type's, but a
    // same-size answer still resets the size, without a reload.
    if (ZADAdSizeGetCGSize(context.adType->adSize()) != announced) {
        delegate->slotWillResizeToAdSize(*slot, adSize);
    }
    delegate->setAdSizeAndReload(adSize, false);
    // Only the slot's own ad view is fitted to the owner's bounds, so a mediated network's view
    // keeps its frame.
    if (context.adView && view == context.adView->view()) {
        if (const auto bounds = delegate->bounds()) {
            view->setFrame(*bounds);
        }
    }
}

void ZADSlotOwnerSize::contentSizeDidChange(const ZADSlotContext& context, const CGSize& size) {
    // The shown ad takes precedence over the one still loading.
    const auto& subject = context.ad ? context.ad : context.loadingAd;
    CGSize reported = size;
    // A non-fluid ad reports the size parsed from its custom size string and ignores the page's
    // size.
    if (subject && !subject->isFluid()) {
        reported = ZADAdSizeFromString(subject->customAdSizeString().value_or(""));
    }
    auto delegate = context.slotDelegate.lock();
    if (auto slot = context.slot.lock(); delegate && slot) {
        delegate->slotContentSizeDidChange(*slot, reported);
    }
}
