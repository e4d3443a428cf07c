// What the slot's pieces share: the state each of them needs of the slot's load and ad,
// and the pieces themselves, so that they reach one another through it and never through
// the slot. The slot owns it and keeps it current (only the slot moves the load state); the
// pieces hold it weakly, as they may outlive the slot (an MRAID creative's event handler).
// `slot` is only the name the pieces give the slot's delegates (the slot as its owner sees
// it), `notificationObject` the object of the notifications they post: no piece calls it.
// Main thread.
#pragma once

#include "ads/core/ZADAdType.h"
#include "ads/core/ZADSlotParts.h"
#include "ads/core/slot/ZADAdPrompts.h"
#include "ads/core/slot/ZADAdPurchases.h"
#include "ads/core/slot/ZADSlotEventLines.h"
#include "ads/core/slot/ZADSlotLoadStateMachine.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <string>

class NSObject;
class ZADAd;
class ZADIntermission;
class ZADMSlotDelegate;
class ZADRequest;
class ZADSlotActiveView;
class ZADSlotAdEventDelegate;
class ZADSlotAdKeyDelegate;
class ZADSlotAdResponseDelegate;
class ZADSlotAdView;
class ZADSlotControl;
class ZADSlotDelegate;
class ZADSlotMRAIDBridge;
class ZADSlotReloadTimer;
class ZADSlotStatistics;
class ZADSlotSwipeToViewController;
class ZADSlotTracking;
class ZADSlotWebViewDelegate;

struct ZADSlotContext {
    std::weak_ptr<ZADSlotControl> slot;
    std::weak_ptr<NSObject> notificationObject;
    std::weak_ptr<ZADSlotDelegate> slotDelegate;
    std::weak_ptr<ZADSlotAdEventDelegate> adEventDelegate;
    std::weak_ptr<ZADSlotAdResponseDelegate> adResponseDelegate;
    std::weak_ptr<ZADSlotAdKeyDelegate> adKeyDelegate;
    std::string adUnitID;
    // Named after the ad unit.
    std::shared_ptr<ZADSlotStatistics> slotStats;
    ZADSlotLoadStateMachine loadState;
    std::shared_ptr<ZADAdType> adType = ZADAdType::interstitialAdType();
    // The "ad:" lines its owner wants of it.
    ZADSlotEventLines eventLines;
    // The request of the load under way.
    std::shared_ptr<ZADRequest> loadingRequest;
    // The ad being loaded, then the one shown.
    std::shared_ptr<ZADAd> loadingAd;
    std::shared_ptr<ZADAd> ad;
    // What the screens of all the slot's ads share of their purchases.
    std::shared_ptr<ZADAdPurchases> adPurchases = std::make_shared<ZADAdPurchases>();
    // What they share of the questions they put to the user.
    std::shared_ptr<ZADAdPrompts> adPrompts = std::make_shared<ZADAdPrompts>();
    // When the shown ad's page finished loading (monotonic milliseconds; 0 before any).
    uint64_t timeLastLoaded = 0;
    // The slot has started a load (its reload timer runs only then).
    bool hasAttemptedALoad = false;
    // The last load came from a reload (of the slot, or of the shown mediated network).
    bool hasAutoRefreshed = false;
    // Where a custom-rendered ad is shown, if anywhere.
    std::weak_ptr<NSObject> placement;
    // The size the ad being installed announced ("320x50"), until the owner is asked to
    // take it; zero when none.
    CGSize newAdSize{};
    std::shared_ptr<ZADSlotAdView> adView;
    std::shared_ptr<ZADSlotWebViewDelegate> adViewDelegate;
    // The ad view's delegate for every ad but a network's script page, which gets one of
    // its own for its load only.
    std::shared_ptr<ZADSlotWebViewDelegate> ordinaryAdViewDelegate;
    // Makes the delegate of a network's script page (the owner's; may be empty).
    ZADSlotParts::AdNetworkJavaScriptDelegateMaker makeAdNetworkJavaScriptDelegate;
    // The owner's swipe presenter (may be null: the swipe stays off).
    std::shared_ptr<ZADSlotSwipeToViewController> swipeToViewController;
    // A full-screen presentation paused the ad's video: it plays again once none is up in
    // the process, counting those begun before the slot was made.
    bool videoPausedForFullScreen = false;
    // The full-screen presentation of the slot's ad: made by its first full-screen screen
    // and kept for the next ones.
    std::shared_ptr<ZADIntermission> intermission;
    // From the intermission's begin (its first screen went up) until its end (its last one
    // went): only then do the ad's own screens cover the application.
    bool intermissionUnderWay = false;

    // Made with the slot (null without a mediation layer).
    std::shared_ptr<ZADMSlotDelegate> mediationManager;

    std::shared_ptr<ZADSlotReloadTimer> reloadTimer;
    std::shared_ptr<ZADSlotTracking> tracking;
    std::shared_ptr<ZADSlotActiveView> activeView;
    std::shared_ptr<ZADSlotMRAIDBridge> MRAIDBridge;

    // The context while its slot lives: a piece that outlives the slot does nothing.
    static std::shared_ptr<ZADSlotContext>
    whileSlotLives(const std::weak_ptr<ZADSlotContext>& weak);
    // The owner's name for its ads, else "banner 320x50" (the size resolved for this
    // screen) or "interstitial", as the program's log names what a slot loads.
    std::string adTypeLogName() const;
    // Whether the load under way writes its start and end lines: not a network's load
    // inside a waterfall, whose attempt line tells how it went.
    bool logsLoadStart() const;
    bool logsLoadEnd() const;
};
