/*
 * Adds publisher-ad-server features to a banner by leaning on its slot. The correlator, manual
 * impressions and impression pings read or write the slot directly. The slot's questions are
 * answered by forwarding to the ZEZSlotOwner helpers or by returning fields this class keeps:
 * validAdSizes_ is filled by setValidAdSizesWithSizes and handed back to the slot each time it
 * asks.
 */
#include "ads/formats/public/ZEZBannerView.h"

#include "ads/core/public/ZADCorrelator.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/core/slot/ZADSlotTracking.h"
#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADAppEventDelegate.h"
#include "ads/formats/public/ZEZCustomRenderedBannerViewDelegate.h"
#include "platform/base/Check.h"
#include "platform/graphics/NSValue.h"

std::shared_ptr<ZEZBannerView> ZEZBannerView::initWithFrameAdSize(const CGRect& frame,
                                                                  ZADAdSize adSize) {
    return initWithViewFrameAdSize<ZEZBannerView>(frame, adSize);
}

std::shared_ptr<ZEZBannerView> ZEZBannerView::initWithAdSize(ZADAdSize adSize) {
    return initWithViewFrameAdSize<ZEZBannerView>(CGRectZero, adSize);
}

std::shared_ptr<ZEZBannerView> ZEZBannerView::initWithFrame(const CGRect& frame) {
    return initWithViewFrameAdSize<ZEZBannerView>(frame, ZADAdSizeMakeFromSize(frame.size));
}

std::shared_ptr<ZADCorrelator> ZEZBannerView::correlator() const {
    // slot() is dereferenced without a check, so these accessors need the banner's slot to exist.
    return slot()->correlator();
}

void ZEZBannerView::setCorrelator(std::shared_ptr<ZADCorrelator> correlator) {
    slot()->setCorrelator(std::move(correlator));
}

bool ZEZBannerView::enableManualImpressions() const {
    return slot()->manualImpressionsEnabled();
}

void ZEZBannerView::setEnableManualImpressions(bool enabled) {
    slot()->setManualImpressionsEnabled(enabled);
}

void ZEZBannerView::recordImpression() {
    slot()->tracking()->pingManualTrackingURLs();
}

void ZEZBannerView::resize(ZADAdSize adSize) {
    // Passing false tells setAdSizeAndReload to keep the current ad rather than load a new one.
    setAdSizeAndReload(adSize, false);
}

void ZEZBannerView::setValidAdSizesWithSizes(const std::vector<const ZADAdSize*>& sizes) {
    std::vector<std::shared_ptr<NSValue>> boxed;
    for (const ZADAdSize* size : sizes) {
        // A null ends the list and drops every size after it, e.g. {&a, &b, nullptr, &c} keeps a
        // and b. An empty list or a leading null leaves the list empty and still replaces any
        // earlier sizes.
        if (!size) {
            break;
        }
        boxed.push_back(ZADAdSizeToValue(*size));
    }
    validAdSizes_ = std::move(boxed);
}

void ZEZBannerView::slotWillLoadAdWithRequest(ZADSlotControl& slot,
                                              const std::shared_ptr<ZADRequest>&) {
    // Only the slot is passed on; the request itself is not used here.
    noteLoadBeginning(slot);
}

std::optional<bool> ZEZBannerView::slotShouldPreemptInProgressRequest(ZADSlotControl& slot) {
    return shouldPreemptInProgressRequest(slot);
}

std::optional<std::vector<std::shared_ptr<NSValue>>> ZEZBannerView::validAdSizes() {
    // Always returns a value, an empty vector when no sizes were set, never an absent answer.
    return validAdSizes_;
}

void ZEZBannerView::slotWillResizeToAdSize(ZADSlotControl&, ZADAdSize adSize) {
    DCHECK_ON_MAIN_THREAD();
    if (auto sizeDelegate = adSizeDelegate()) {
        sizeDelegate->adViewWillChangeAdSizeTo(*this, adSize);
    }
}

void ZEZBannerView::slotDidReceiveAppEventWithInfo(ZADSlotControl&, const std::string& name,
                                                   const std::optional<std::string>& info) {
    DCHECK_ON_MAIN_THREAD();
    if (auto delegate = appEventDelegate()) {
        delegate->adViewDidReceiveAppEventWithInfo(*this, name, info);
    }
}

std::optional<bool>
ZEZBannerView::slotNotifyPublisherToRenderCustomRenderingAdError(ZADSlotControl& slot,
                                                                 std::shared_ptr<NSError>& error) {
    // The helper gets this banner's custom-rendering delegate, the method to call on it, and names
    // for its messages. Its answer becomes the slot's answer, and error is handed on by reference.
    return offerCustomRenderedAd(
        slot, *this, customRenderedBannerViewDelegate(),
        &ZEZCustomRenderedBannerViewDelegate::bannerViewDidReceiveCustomRenderedAd,
        "ZEZCustomRenderedBannerViewDelegate", "Banner view", error);
}
