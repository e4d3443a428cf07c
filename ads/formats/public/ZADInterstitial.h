// The public full-screen ad: an application makes one with its ad unit, loads it with a
// request, waits for interstitialDidReceiveAd and presents it once from a screen of its
// own. It is single use: after one presentation every load fails with the
// already-used error (code 6) and every presentation is refused (logged). Its slot is made
// on the first load (which always starts from the main queue, never inside the caller's
// call); the interstitial answers the slot's questions (never reload, the ad's
// orientations must be the application's when the engine keeps to them) and turns the
// slot's events into its delegate's callbacks.
//
// Where it keeps the design, and where not:
// - A presentation that fails (the ad's orientation or size refused, the platform
//   refusing the presenting screen, or a mediated network's screen not shown) is reported
//   as a failure only
//   (interstitialDidFailToPresentScreen), never as a screen shown and closed: the
//   delegate is never told of a screen that did not come, and no slot waits for it.
// - In split screen an ad of the engine's own network (any ad that did not come through
//   mediation) must fit the window (turned or not) within the ad's cropped-content
//   threshold; an ad without a size passes.
// - The page's rewarded-video messages (the video's start, a reward earned) reach a
//   delegate that is also a ZADInterstitialRewardBasedVideoAdDelegate; the page's grants
//   that no one can count never arrive, and a grant counts only while the ad is on screen,
//   once per ad (a page's grants before its showing, or its second, are dropped).
// - When the server turns the interstitial pool on, the first load takes a preloaded slot
//   of the request's pool when there is one (its state, loaded or failed, is reported at
//   once; one still loading reports when done), and says so in the public log.
// - A mediation answer is worked through by the interstitial (it names the interstitial
//   connector); a mediated ad is presented by its network, whose screens reach the
//   delegate as the slot's. A pooled slot still mediating when taken over mediates on
//   for the interstitial, since the pool lets its entry go.
// - A mediated interstitial keeps itself (and so its slot, the winning connector and its
//   adapter) from its presentation until its network tells the dismissal, since an
//   application may let go of it once told it will present; one at most, so a network that
//   never tells its dismissal keeps it only until another mediated interstitial presents.
//
// Main thread.
#pragma once

#include "ads/core/ZADAdMediationDelegate.h"
#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/slot/ZADSlotEventLines.h"
#include "ads/render/video/ZADRewardBasedVideoAdZMSGHandlerDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIViewController;
class ZADAdView;
class ZADInterstitialCacheEntry;
class ZADInterstitialDelegate;
class ZADInterstitialViewController;
class ZADRequest;
class ZADRequestError;
class ZADSlotControl;

// The slot's interfaces are protected bases: what the slot and the ad's page ask and tell
// the interstitial is no part of its public face (a subclass of the engine's own may still
// answer it).
class ZADInterstitial : public NSObject,
                        protected ZADSlotDelegate,
                        protected ZADSlotAdEventDelegate,
                        protected ZADSlotAdLoadDelegate,
                        protected ZADSlotAdResponseDelegate,
                        protected ZADAdMediationDelegate,
                        protected ZADRewardBasedVideoAdZMSGHandlerDelegate {
    NS_OBJECT(ZADInterstitial)
public:
    static std::shared_ptr<ZADInterstitial> initWithAdUnitID(std::string adUnitID);
    static std::shared_ptr<ZADInterstitial> init() { return initWithAdUnitID(""); }
    ~ZADInterstitial() override;

    static constexpr const char* kNotReadyMessage = "Cannot present interstitial. It is not ready.";

    void loadRequest(const std::shared_ptr<ZADRequest>& request);
    bool isReady() const;
    virtual void presentFromRootViewController(const std::shared_ptr<UIViewController>& root);
    void cancel();
    // Whether the ad of `adSize` fits the window within the threshold, either way round.
    static bool canFitAdSizeInWindowSizeWithThreshold(CGSize adSize, CGSize windowSize,
                                                      double threshold);
    // Whether the application's window allows the ad's orientations, when the engine keeps
    // to the application's orientations (a pooled ad is checked as it arrives, too).
    static bool adOrientationsAreSupported(uint64_t orientations);

    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(std::string adUnitID);
    std::shared_ptr<ZADInterstitialDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADInterstitialDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // Only held: the slot hands in-app purchases of ads to it.
    std::shared_ptr<ZADInAppPurchaseDelegate> inAppPurchaseDelegate() const override {
        return inAppPurchaseDelegate_.lock();
    }
    void setInAppPurchaseDelegate(std::weak_ptr<ZADInAppPurchaseDelegate> delegate) {
        inAppPurchaseDelegate_ = std::move(delegate);
    }
    bool hasBeenUsed() const { return hasBeenUsed_; }
    const std::shared_ptr<ZADSlotControl>& slot() const { return slot_; }
    const std::shared_ptr<ZADInterstitialViewController>& viewController() const {
        return viewController_;
    }

    // Makes the slot this interstitial loads through now; a load then never takes a
    // pooled one.
    void createSlot();
    // The "ad:" lines of the slot it loads through, whichever it is (its own or a pooled
    // one): another format that shows its ads through this one tells its loads itself.
    void setEventLines(ZADSlotEventLines lines);

protected:
    // The slot's questions and events.
    std::optional<bool> slotShouldLoadRequestError(ZADSlotControl& slot,
                                                   const std::shared_ptr<ZADRequest>& request,
                                                   std::shared_ptr<NSError>& error) override;
    std::optional<bool> slotShouldReloadCurrentRequest(ZADSlotControl& slot) override {
        return false;
    }
    std::optional<long> requestedAdType() override;
    std::optional<bool>
    slotShouldChangeAudioSessionCategoryTo(ZADSlotControl& slot,
                                           const std::string& category) override;
    void slotDidReceiveAdClick(ZADSlotControl& slot) override;
    bool slotShouldProcessAdResponseError(ZADSlotControl& slot, const std::shared_ptr<ZADAd>& ad,
                                          std::shared_ptr<NSError>& error) override;
    bool slotShouldProcessMediatedAdResponseError(ZADSlotControl& slot,
                                                  const std::shared_ptr<ZADAd>& ad,
                                                  std::shared_ptr<NSError>& error) override;
    std::string connectorClassForAd(const ZADAd& ad) override;
    std::optional<PlistValue::Dictionary> coordinatesOfContentInScreen(UIScreen& screen) override;
    void slotFinishedLoadingAdContent(ZADSlotControl& slot) override;
    void slotDidFailToLoadAdContentWithError(ZADSlotControl& slot,
                                             const std::shared_ptr<NSError>& error) override;
    void slotWillPresentScreen(ZADSlotControl& slot) override;
    void slotDidFailToPresentScreen(ZADSlotControl& slot) override;
    void slotWillDismissScreen(ZADSlotControl& slot) override;
    void slotDidDismissScreen(ZADSlotControl& slot) override;
    void slotWillLeaveApplication(ZADSlotControl& slot) override;

    // The page's rewarded-video messages.
    void rewardBasedVideoAdZMSGHandlerDidReceiveStartVideoNotification(
        ZADRewardBasedVideoAdZMSGHandler& handler) override;
    void rewardBasedVideoAdZMSGHandlerDidReceiveRewardNotificationWithRewardItem(
        ZADRewardBasedVideoAdZMSGHandler& handler,
        const std::shared_ptr<ZADAdReward>& reward) override;

    ZADInterstitial() = default;

private:
    // The slot's ad view; null once the slot has let it go (invalidated).
    std::shared_ptr<ZADAdView> adView() const;
    // This object as one of its protected interfaces: a cast only the class itself may make.
    template <class Interface> std::shared_ptr<Interface> selfAs() {
        return {self<ZADInterstitial>(), static_cast<Interface*>(this)};
    }
    // With the pool on, takes over the slot of the request's pooled entry, if there is one.
    bool loadSlotFromPool(const std::shared_ptr<ZADRequest>& request);
    void loadSlotFromCacheEntry(ZADInterstitialCacheEntry& entry);
    // Whether the application can take the ad full screen now (logged when not).
    bool canPresentFullScreen() const;
    void adPresentationDidFail();
    // Runs `call` with the delegate, if any, on the main thread, holding the interstitial;
    // screen events are held back while a presentation is being attempted.
    void tellDelegate(std::function<void(ZADInterstitialDelegate&, ZADInterstitial&)> call);
    void tellScreenEvent(std::function<void(ZADInterstitialDelegate&, ZADInterstitial&)> call);

    std::shared_ptr<ZADRequestError> alreadyUsedError_;
    bool hasBeenUsed_ = false;
    std::string adUnitID_;
    std::weak_ptr<ZADInterstitialDelegate> delegate_;
    std::weak_ptr<ZADInAppPurchaseDelegate> inAppPurchaseDelegate_;
    std::shared_ptr<ZADInterstitialViewController> viewController_;
    std::shared_ptr<ZADSlotControl> slot_;
    std::optional<ZADSlotEventLines> eventLines_;
    // The slot's ad view, which the slot owns.
    std::weak_ptr<ZADAdView> adView_;
    // While presentFromRootViewController asks the screen up: the slot's screen events wait
    // here, told once the screen is known to go up, dropped when it did not.
    bool attemptingPresentation_ = false;
    std::vector<std::function<void(ZADInterstitialDelegate&, ZADInterstitial&)>> heldScreenEvents_;
    // From a presentation that put the screen up to its dismissal.
    bool onScreen_ = false;
    // Whether the page's one grant has been told.
    bool rewardGranted_ = false;
};
