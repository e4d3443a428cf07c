// The publisher-ad-server interstitial: an interstitial whose loads share a page-view
// correlator with the other ads of the screen (a reset correlator lets a new load preempt
// one under way), whose ad page may send the application events, and whose ads the
// application may render and show itself (a custom-rendered ad, reported back through
// this interstitial; such an interstitial is never presented by the engine). Main thread.
#pragma once

#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/zez/ZEZSlotOwner.h"

class ZADAppEventDelegate;
class ZADCorrelator;
class ZEZCustomRenderedInterstitialDelegate;

class ZEZInterstitial : public ZADInterstitial, public ZEZSlotOwner {
    NS_OBJECT(ZEZInterstitial)
public:
    static constexpr const char* kCustomRenderingPresentMessage =
        "Custom ad rendering is enabled. Please directly present the interstitial from the root "
        "view controller.";

    static std::shared_ptr<ZEZInterstitial> initWithAdUnitID(std::string adUnitID);
    static std::shared_ptr<ZEZInterstitial> init() { return initWithAdUnitID(""); }
    static std::shared_ptr<ZEZInterstitial> alloc() { return init(); }

    bool customAdRenderingEnabled() const { return customAdRenderingEnabled_; }
    std::shared_ptr<ZADAppEventDelegate> appEventDelegate() const {
        return appEventDelegate_.lock();
    }
    void setAppEventDelegate(std::weak_ptr<ZADAppEventDelegate> delegate) {
        appEventDelegate_ = std::move(delegate);
    }
    std::shared_ptr<ZEZCustomRenderedInterstitialDelegate>
    customRenderedInterstitialDelegate() const {
        return customRenderedInterstitialDelegate_.lock();
    }
    void setCustomRenderedInterstitialDelegate(
        std::weak_ptr<ZEZCustomRenderedInterstitialDelegate> delegate) {
        customRenderedInterstitialDelegate_ = std::move(delegate);
    }
    // The slot's correlator; null before the slot exists.
    std::shared_ptr<ZADCorrelator> correlator() const;
    // Null is ignored; otherwise the slot is made if there is none, and takes it.
    void setCorrelator(std::shared_ptr<ZADCorrelator> correlator);

    // With custom rendering the application shows the ad itself: logged, nothing shown.
    void presentFromRootViewController(const std::shared_ptr<UIViewController>& root) override;

protected:
    // The slot's ZEZ questions, no part of the public face as the base's are not.
    void slotWillLoadAdWithRequest(ZADSlotControl& slot,
                                   const std::shared_ptr<ZADRequest>& request) override;
    std::optional<bool> slotShouldPreemptInProgressRequest(ZADSlotControl& slot) override;
    void slotDidReceiveAppEventWithInfo(ZADSlotControl& slot, const std::string& name,
                                        const std::optional<std::string>& info) override;
    std::optional<bool>
    slotNotifyPublisherToRenderCustomRenderingAdError(ZADSlotControl& slot,
                                                      std::shared_ptr<NSError>& error) override;

    ZEZInterstitial() = default;
    ZADSlotControl* ownedSlot() const override { return slot().get(); }

private:
    bool customAdRenderingEnabled_ = false;
    std::weak_ptr<ZADAppEventDelegate> appEventDelegate_;
    std::weak_ptr<ZEZCustomRenderedInterstitialDelegate> customRenderedInterstitialDelegate_;
};
