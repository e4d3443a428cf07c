// What render's ad views, screens, overlays, transitions, opener actions, browser and page
// message handlers tell the slot whose ad they show, and what they ask of it; the banner
// view's window moves and the interstitial's impression come this way too. Render holds
// this, never the slot: the slot hands it out sharing its own ownership, so a hold on it
// (weak or strong) is a hold on the slot. Main thread.
#pragma once

#include "ads/core/slot/ZADSlotLoadStateMachine.h"
#include "ads/core/slot/ZADSlotNotifications.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NSError;
class NSObject;
class NSURL;
class UIView;
class UIViewController;
class UIWindow;
class ZADAd;
struct ZADAdPrompts;
struct ZADAdPurchases;
class ZADInAppPurchase;
class ZADIntermission;
class ZADRequest;
class ZADSlotAdView;
class ZADSlotWebViewDelegate;

class ZADSlotAdViewEvents {
public:
    using State = ZADSlotLoadStateMachine::State;
    using enum ZADSlotLoadStateMachine::State;

    virtual ~ZADSlotAdViewEvents() = default;

    // The load and its ad.
    virtual State state() const = 0;
    virtual bool isInterstitial() const = 0;
    virtual const std::string& adUnitID() const = 0;
    virtual const std::shared_ptr<ZADRequest>& loadingRequest() const = 0;
    virtual const std::shared_ptr<ZADAd>& loadingAd() const = 0;
    virtual const std::shared_ptr<ZADAd>& ad() const = 0;
    // When the shown ad's page finished loading (monotonic milliseconds; 0 before any).
    virtual uint64_t timeLastLoaded() const = 0;
    // Where a custom-rendered ad is shown, if anywhere.
    virtual std::shared_ptr<NSObject> placement() const = 0;
    virtual const std::shared_ptr<ZADSlotAdView>& adView() const = 0;
    virtual const std::shared_ptr<ZADSlotWebViewDelegate>& adViewDelegate() const = 0;
    // The slot, as the object of the notifications it posts.
    virtual std::shared_ptr<NSObject> notificationObject() const = 0;

    // How the ad's page ends the load: it goes into the ad view (the rendering state and its
    // deadline), it has loaded (a valid ad, then the page's load, then the owner told), or
    // it failed (cancelling what else is pending when asked).
    virtual void willLoadAdHTMLInWebView() = 0;
    virtual void didReceiveValidAd() = 0;
    virtual void didLoadAdHTMLInWebView() = 0;
    virtual void adFinishedLoadingContent() = 0;
    virtual void
    didFailToReceiveAdWithErrorShouldCancelPendingActions(const std::shared_ptr<NSError>& error,
                                                          bool cancelPendingActions) = 0;
    // The ad's page went unasked (its web process ended, or the engine ended it for going past
    // a bound: `pastABound`), the ad view showing nothing: a page the slot renders or shows
    // fails as a load does, with `error`, and goes on as a failed ad; a creative past a bound
    // is not shown again in this launch.
    virtual void adPageDidEnd(const std::shared_ptr<NSError>& error, bool pastABound) = 0;
    // The page pauses and resumes the slot's reloading.
    virtual void setReloadable(bool reloadable) = 0;
    virtual void scheduleAdReloadTimer() = 0;
    virtual void deactivateReloadTimer() = 0;
    // The page's content has a new size: the owner hears it for a fluid ad, and the ad's own
    // custom size (its "320x50" text) for any other.
    virtual void updateContentSize(const CGSize& size) = 0;

    // Impressions and clicks.
    virtual void didMakeAdImpression() = 0;
    virtual void pingClickURLs() = 0;
    virtual void adWasClicked() = 0;
    virtual void willLeaveAppDueToClick() = 0;
    virtual void adWillLeaveApplication() = 0;
    virtual std::shared_ptr<NSURL> gestureClickURLWithURL(const std::shared_ptr<NSURL>& URL) = 0;
    // The ad offers a purchase: it goes to whoever handles the owner's purchases.
    virtual void didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase) = 0;
    // What the screens of the ad whose page is in the ad view share of its purchases.
    virtual const std::shared_ptr<ZADAdPurchases>& adPurchases() const = 0;
    // What the screens of the slot's ads share of the questions they put to the user.
    virtual const std::shared_ptr<ZADAdPrompts>& adPrompts() const = 0;
    // The ad's page sent the application an event, with its text when it has one.
    virtual void didReceiveAppEventWithInfo(const std::string& name,
                                            const std::optional<std::string>& info) = 0;

    // The ad's screens.
    virtual void adWillPresentScreen() = 0;
    virtual void adWillDismissScreen() = 0;
    virtual void adDidDismissScreen() = 0;
    // The full-screen presentation of the slot's ad: made by its first full-screen screen
    // and kept for the next ones. It says when it begins and when it ends: a slot that has
    // one is covered by it only in between.
    virtual const std::shared_ptr<ZADIntermission>& intermission() const = 0;
    virtual void setIntermission(std::shared_ptr<ZADIntermission> intermission) = 0;
    virtual void setIntermissionUnderWay(bool underWay) = 0;
    // The page asks its video to play: whether it may now. Under a full-screen presentation
    // other than the slot's own ad's it may not, and plays once the last one has ended.
    virtual bool mayPlayVideo() = 0;
    // Whether the ad may change the application's audio session to the category (the owner
    // decides; without an answer it may).
    virtual bool shouldChangeAudioSessionCategoryTo(const std::string& category) = 0;

    // Where the ad is seen: a banner's window (leaving it posts
    // ZADSlotDidLeaveWindowNotification), a screen of the ad's own (an interstitial's, or a
    // banner's expanded, resized or web-app screen) coming and going.
    virtual void bannerDidMoveToWindow(const std::shared_ptr<UIWindow>& window) = 0;
    virtual void interstitialViewWillAppear() = 0;
    virtual void interstitialViewWillDisappear() = 0;
    // A banner's expanded or resized screen goes having given the ad view back to its
    // place: the ad stays in sight, but is not measured until the screen has gone (it would
    // be found under the going screen). The screen's end measures it again.
    virtual void interstitialViewWillDisappearGivingBackAdView() = 0;
    virtual void interstitialViewDidDisappear() = 0;

    // MRAID.
    virtual bool isMRAIDEnabled() const = 0;
    virtual bool monitoredViewVisible() const = 0;
    virtual void notifyOrientationToMRAIDCreative() = 0;
    // The ad page's MRAID script is ready.
    virtual void MRAIDAdDidLoad() = 0;
    // The ad view entered or left a window.
    virtual void adViewDidMoveToWindow() = 0;

    // The ad's swipe to a full-screen view controller, switched by its page; the owner's
    // view carries the gesture and its root controller presents what the swipe brings in.
    virtual void enableSwipeToViewController() = 0;
    virtual void disableSwipeToViewController() = 0;
    virtual std::shared_ptr<UIView> swipeToViewControllerView() const = 0;
    virtual std::shared_ptr<UIViewController> rootViewController() const = 0;
};
