// The publisher-ad-server banner: a banner view whose loads share a page-view correlator
// with the other ads of the screen (a reset correlator lets a new load preempt one under
// way), whose ad page may send the application events, whose ads the application may
// render itself (a custom-rendered ad, reported back through this banner), which offers
// the server several valid sizes and takes the one the ad announces, and whose
// impressions the application may count itself. Main thread.
#pragma once

#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/zez/ZEZSlotOwner.h"

#include <vector>

class NSValue;
class ZADAppEventDelegate;
class ZADCorrelator;
class ZEZCustomRenderedBannerViewDelegate;

class ZEZBannerView : public ZADBannerView, public ZEZSlotOwner {
    NS_OBJECT(ZEZBannerView)
public:
    static std::shared_ptr<ZEZBannerView> initWithFrameAdSize(const CGRect& frame,
                                                              ZADAdSize adSize);
    static std::shared_ptr<ZEZBannerView> initWithAdSize(ZADAdSize adSize);
    static std::shared_ptr<ZEZBannerView> initWithFrame(const CGRect& frame);
    static std::shared_ptr<ZEZBannerView> init() { return initWithFrame(CGRectZero); }
    static std::shared_ptr<ZEZBannerView> alloc() { return init(); }

    std::shared_ptr<ZADAppEventDelegate> appEventDelegate() const {
        return appEventDelegate_.lock();
    }
    void setAppEventDelegate(std::weak_ptr<ZADAppEventDelegate> delegate) {
        appEventDelegate_ = std::move(delegate);
    }
    std::shared_ptr<ZEZCustomRenderedBannerViewDelegate> customRenderedBannerViewDelegate() const {
        return customRenderedBannerViewDelegate_.lock();
    }
    void setCustomRenderedBannerViewDelegate(
        std::weak_ptr<ZEZCustomRenderedBannerViewDelegate> delegate) {
        customRenderedBannerViewDelegate_ = std::move(delegate);
    }
    // The slot's correlator.
    std::shared_ptr<ZADCorrelator> correlator() const;
    void setCorrelator(std::shared_ptr<ZADCorrelator> correlator);
    // The slot's manual impressions: the application counts the impression itself.
    bool enableManualImpressions() const;
    void setEnableManualImpressions(bool enabled);
    // The slot pings its manual tracking URLs now.
    void recordImpression();
    // Takes the size without reloading: the ad on screen stays.
    void resize(ZADAdSize adSize);

    // The sizes sent with each request, boxed, in order.
    const std::vector<std::shared_ptr<NSValue>>& validAdSizesValues() const {
        return validAdSizes_;
    }
    // Boxes each size up to the first null (the end marker) and keeps them in order.
    void setValidAdSizesWithSizes(const std::vector<const ZADAdSize*>& sizes);

protected:
    // The slot's ZEZ questions, no part of the public face as the base's are not.
    void slotWillLoadAdWithRequest(ZADSlotControl& slot,
                                   const std::shared_ptr<ZADRequest>& request) override;
    std::optional<bool> slotShouldPreemptInProgressRequest(ZADSlotControl& slot) override;
    std::optional<std::vector<std::shared_ptr<NSValue>>> validAdSizes() override;
    void slotWillResizeToAdSize(ZADSlotControl& slot, ZADAdSize adSize) override;
    void slotDidReceiveAppEventWithInfo(ZADSlotControl& slot, const std::string& name,
                                        const std::optional<std::string>& info) override;
    std::optional<bool>
    slotNotifyPublisherToRenderCustomRenderingAdError(ZADSlotControl& slot,
                                                      std::shared_ptr<NSError>& error) override;

    ZEZBannerView() = default;
    ZADSlotControl* ownedSlot() const override { return slot().get(); }

private:
    std::weak_ptr<ZADAppEventDelegate> appEventDelegate_;
    std::vector<std::shared_ptr<NSValue>> validAdSizes_;
    std::weak_ptr<ZEZCustomRenderedBannerViewDelegate> customRenderedBannerViewDelegate_;
};
