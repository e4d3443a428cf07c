// What the slot's ad page hears of its device and of its own life: an MRAID creative, once
// its script is ready (while its page still renders, or later), is told its screen and
// device features, then its size and places and readiness (a banner's once its ad view
// stands on screen in a window, or once its owner has been told of the ad); after that its place
// (at once when the screen turns), visibility, the interface orientation and the errors of what it
// asked for. A second page of the creative on a screen of its own is told as much before its own
// readiness, and its screen and size while it is up. Every page hears the application's and the
// device's volume. It is the creative's event handler while the creative has it. It also holds the
// slot's count on the MRAID interceptor, which lets an ad page's MRAID script through only while a
// load is under way: one count per load, given back when the load ends, is cancelled or preempted,
// or the slot goes. Main thread; the slot's context is held weakly.
#pragma once

#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/core/ZADMRAIDInterceptionHold.h"
#include "ads/core/slot/ZADSlotLoadStateMachine.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>

class UIView;
class ZADSlotAdView;
struct ZADSlotContext;

class ZADSlotMRAIDBridge : public NSObject, public ZADMRAIDEventHandling {
    NS_OBJECT(ZADSlotMRAIDBridge)
public:
    // Posts the page's "volume" event when the application's volume changes.
    static std::shared_ptr<ZADSlotMRAIDBridge>
    initWithContext(const std::shared_ptr<ZADSlotContext>& context);
    // What a page hears with its readiness ("onReadyEventReceived"): the engine's version.
    static PlistValue::Dictionary readiness();

    // What a move of the slot's load state asks of the interceptor.
    void switchInterceptor(ZADSlotLoadStateMachine::InterceptorSwitch change);
    // The slot's load is over without an end of its own (cancelled, preempted, the slot
    // invalidated or gone).
    void releaseInterception() { interception_.release(); }
    // A load from an ad URL the request names lets the ad's MRAID script through.
    static void allowInterceptor();

    // Whether the creative of the ad on the ad view (the shown one, else the one rendering)
    // has this bridge as its event handler.
    bool isMRAIDEnabled() const;
    // The monitored ad view was seen or hidden: an MRAID creative hears it, unless the ad's
    // own full-screen presentation is under way, which tells it itself.
    void monitoredViewVisibilityChanged(bool visible);
    bool monitoredViewVisible() const { return monitoredViewVisible_; }
    // The page's "volume" event: the application's and the device's volume and route.
    void postVolumeNotification();
    // The ad view entered or left a window: a banner's creative held back from readiness
    // until its page is placed hears its place and readiness once it stands on screen.
    void adViewDidMoveToWindow();
    // The slot's owner was told of the ad: a creative still held back hears its place (where
    // the owner put it) and readiness, if its ad view stands in a window.
    void adWasShownToItsOwner();

    // The creative's events.
    void MRAIDAdDidLoad() override;
    void MRAIDAdDidUnload() override;
    void updateVisibility(bool visible) override;
    void updatePositionFromView(UIView& view) override;
    void notifyOrientationToMRAIDCreative() override;
    void handleErrorAction(const std::string& message, const std::string& action) override;
    void readyExpandedPage(ZADSlotAdView& page) override;

private:
    ZADSlotMRAIDBridge() = default;

    // How the page hears its place: at once, or as an engine event (held back while the page
    // loads, so that it comes after what the page's load sends).
    enum class Delivery { Now, AsEngineEvent };
    // On the next turn, a creative held back hears its place and readiness if its ad view
    // stands in a window (and, with `onScreenOnly`, on screen there).
    void tellPlaceAndReadinessOnNextTurn(bool onScreenOnly);
    // The size and place of the ad view `view` shows, and the banner's place, when changed.
    void tellPlaceFromView(UIView& view, Delivery delivery);
    static void tellPage(ZADSlotAdView& page, const std::string& name,
                         PlistValue::Dictionary parameters, Delivery delivery);
    // The screen, to the banner's page and to an expanded page while it is up (with its
    // size, when changed).
    void tellScreen();
    // The page's "onScreenInfoChanged": the screen and the usable frame (kept as told).
    PlistValue::Dictionary screenInfoForPage(const ZADSlotAdView& page);
    // The second page of a two-part expand while its screen is up; null otherwise.
    std::shared_ptr<ZADSlotAdView> expandedPageWhileUp() const;
    // Its "onSizeChanged", when its size or place changed since it was last told.
    void tellExpandedPageItsSize(ZADSlotAdView& page);
    static PlistValue::Dictionary deviceFeatures();

    void notifyDeviceFeatures();
    void SDKDidBecomeReady();
    void beginListeningToDeviceOrientationChangeEvent();
    void endListeningToDeviceOrientationChangeEvent();
    void didChangeDeviceOrientation();
    void applicationVolumeDidChange();

    std::weak_ptr<ZADSlotContext> context_;
    // The last values the creative was told.
    bool monitoredViewVisible_ = false;
    CGRect usableInterfaceFrame_{};
    CGRect creativeWebViewFrame_{};
    CGRect creativeAdFrame_{};
    // The second page of a two-part expand and the frame it was last told.
    std::weak_ptr<UIView> expandedPage_;
    CGRect expandedPageFrame_{};
    bool isListeningToDeviceOrientationChangeEvent_ = false;
    // The creative's script is ready and its page waits for a window to hear it.
    bool readinessAwaitsPlace_ = false;
    ZADMRAIDInterceptionHold interception_;
};
