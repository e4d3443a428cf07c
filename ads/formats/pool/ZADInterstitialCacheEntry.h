// One preloaded interstitial of the pool: its own slot, made and loaded at once with a
// copy of the request (origin "cache"), answering the slot as an interstitial would until
// an interstitial takes the slot over. Each entry sends one "cache_rq" latency report: how
// long it took to load or fail, and how long it waited until it was taken or thrown away.
// A mediation answer is worked through for the interstitial to come, with the
// interstitial connector.
// Main thread (slots are main-thread objects); an entry let go elsewhere hands its slot
// to the main thread to stop it there.
#pragma once

#include "ads/core/ZADAdMediationDelegate.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <string>

class NSError;
class ZADAdView;
class ZADCSITimeRecorder;
class ZADRequest;
class ZADSlotControl;

class ZADInterstitialCacheEntry : public NSObject,
                                  public ZADSlotDelegate,
                                  public ZADSlotAdLoadDelegate,
                                  public ZADSlotAdResponseDelegate,
                                  public ZADAdMediationDelegate {
    NS_OBJECT(ZADInterstitialCacheEntry)
public:
    static constexpr const char* kLatencyAction = "cache_rq";
    // Main thread: makes the slot and starts its load.
    static std::shared_ptr<ZADInterstitialCacheEntry>
    initWithRequestAdUnitID(const std::shared_ptr<ZADRequest>& request,
                            const std::string& adUnitID);
    ~ZADInterstitialCacheEntry() override;

    const std::shared_ptr<ZADSlotControl>& slot() const { return slot_; }
    // The slot's ad view, which the interstitial that takes the slot configures.
    std::shared_ptr<ZADAdView> adView() const;
    bool loaded() const { return loaded_; }
    const std::shared_ptr<NSError>& error() const { return error_; }
    // The interstitial that took the slot has made itself its delegates and placement.
    void slotDidMoveToPlacement();
    // Reports the recorder's timings (nothing for null).
    static void sendCSIPingForTimeRecorder(const std::shared_ptr<ZADCSITimeRecorder>& recorder);

    std::optional<bool> slotShouldLoadRequestError(ZADSlotControl& slot,
                                                   const std::shared_ptr<ZADRequest>& request,
                                                   std::shared_ptr<NSError>& error) override {
        return true;
    }
    std::optional<long> requestedAdType() override;
    void slotFinishedLoadingAdContent(ZADSlotControl& slot) override;
    void slotDidFailToLoadAdContentWithError(ZADSlotControl& slot,
                                             const std::shared_ptr<NSError>& error) override;
    bool slotShouldProcessAdResponseError(ZADSlotControl& slot, const std::shared_ptr<ZADAd>& ad,
                                          std::shared_ptr<NSError>& error) override;
    bool slotShouldProcessMediatedAdResponseError(ZADSlotControl& slot,
                                                  const std::shared_ptr<ZADAd>& ad,
                                                  std::shared_ptr<NSError>& error) override;
    std::string connectorClassForAd(const ZADAd& ad) override;

protected:
    ZADInterstitialCacheEntry() = default;

private:
    std::shared_ptr<ZADCSITimeRecorder> timeRecorder_;
    bool loaded_ = false;
    std::shared_ptr<ZADSlotControl> slot_;
    std::weak_ptr<ZADAdView> adView_;
    std::shared_ptr<NSError> error_;
};
