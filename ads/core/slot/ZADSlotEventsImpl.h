// The slot's side of what the layers above tell and ask it: render (ZADSlotAdViewEvents) and
// mediation with the built-in adapters (ZADSlotMediationEvents); what both ask is answered
// once. The answers come from the slot's context; the ad's impressions, clicks and screens
// go to the tracking piece, where the ad is seen to the active-view piece, MRAID to the
// bridge, the swipe to the owner's presenter, the reload settings to the reload timer, and
// what ends or changes the load goes down the slot's answer road. It never calls the slot.
// Main thread.
#pragma once

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/core/slot/ZADSlotMediationEvents.h"

class ZADSlotAnswerRoad;
struct ZADSlotContext;

class ZADSlotEventsImpl final : public ZADSlotAdViewEvents, public ZADSlotMediationEvents {
public:
    ZADSlotEventsImpl(ZADSlotContext& context, ZADSlotAnswerRoad& road)
        : context_(context), road_(road) {}

    // The load and its ad.
    State state() const override;
    bool isInterstitial() const override;
    const std::shared_ptr<ZADAdType>& adType() const override;
    const std::string& adUnitID() const override;
    const std::shared_ptr<ZADRequest>& loadingRequest() const override;
    const std::shared_ptr<ZADAd>& loadingAd() const override;
    const std::shared_ptr<ZADAd>& ad() const override;
    uint64_t timeLastLoaded() const override;
    std::shared_ptr<NSObject> placement() const override;
    const std::shared_ptr<ZADSlotAdView>& adView() const override;
    const std::shared_ptr<ZADSlotWebViewDelegate>& adViewDelegate() const override;
    std::shared_ptr<NSObject> notificationObject() const override;
    const std::shared_ptr<ZADSlotStatistics>& slotStats() const override;
    CGSize newAdSize() const override;
    void setNewAdSize(CGSize size) override;

    // How the ad's page or the mediation answer ends the load.
    void finishedLoadingAdResponse(const std::shared_ptr<ZADAd>& ad) override;
    void setViewForAdUsingView(const std::shared_ptr<UIView>& view) override;
    void willLoadAdHTMLInWebView() override;
    void didReceiveValidAd() override;
    void didLoadAdHTMLInWebView() override;
    void adFinishedLoadingContent() override;
    void
    didFailToReceiveAdWithErrorShouldCancelPendingActions(const std::shared_ptr<NSError>& error,
                                                          bool cancelPendingActions) override;
    void adPageDidEnd(const std::shared_ptr<NSError>& error, bool pastABound) override;
    void mediatedAdNetworkAutoRefreshed() override;
    void mediatedAdNetworkRefreshDidFailWithError(const std::shared_ptr<NSError>& error) override;
    void setReloadInterval(double seconds) override;
    void setReloadable(bool reloadable) override;
    void scheduleAdReloadTimer() override;
    void deactivateReloadTimer() override;
    void updateContentSize(const CGSize& size) override;

    // Impressions and clicks.
    void didMakeAdImpression() override;
    void pingClickURLs() override;
    void adWasClicked() override;
    void willLeaveAppDueToClick() override;
    void adWillLeaveApplication() override;
    std::shared_ptr<NSURL> gestureClickURLWithURL(const std::shared_ptr<NSURL>& URL) override;
    void didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase) override;
    const std::shared_ptr<ZADAdPurchases>& adPurchases() const override;
    const std::shared_ptr<ZADAdPrompts>& adPrompts() const override;
    void didReceiveAppEventWithInfo(const std::string& name,
                                    const std::optional<std::string>& info) override;

    // The ad's screens.
    void adWillPresentScreen() override;
    void adDidFailToPresentScreen() override;
    void adWillDismissScreen() override;
    void adDidDismissScreen() override;
    const std::shared_ptr<ZADIntermission>& intermission() const override;
    void setIntermission(std::shared_ptr<ZADIntermission> intermission) override;
    void setIntermissionUnderWay(bool underWay) override;
    bool mayPlayVideo() override;
    bool shouldChangeAudioSessionCategoryTo(const std::string& category) override;
    std::shared_ptr<UIViewController> rootViewController() const override;

    // Where the ad is seen.
    void bannerDidMoveToWindow(const std::shared_ptr<UIWindow>& window) override;
    void interstitialViewWillAppear() override;
    void interstitialViewWillDisappear() override;
    void interstitialViewWillDisappearGivingBackAdView() override;
    void interstitialViewDidDisappear() override;

    // MRAID.
    bool isMRAIDEnabled() const override;
    bool monitoredViewVisible() const override;
    void notifyOrientationToMRAIDCreative() override;
    void MRAIDAdDidLoad() override;
    void adViewDidMoveToWindow() override;

    // The swipe.
    void enableSwipeToViewController() override;
    void disableSwipeToViewController() override;
    std::shared_ptr<UIView> swipeToViewControllerView() const override;

private:
    ZADSlotContext& context_;
    ZADSlotAnswerRoad& road_;
};
