// What a slot's owner makes for it, for the slot they serve, when it makes the slot: the
// rendering layer's ad view and the web delegate the view reports to (already wired), how to
// make the delegate of an ad network's script page, the swipe presenter, and the mediation
// layer's manager. The owner sits above those layers and keeps the concrete parts it needs;
// the slot sees only the core's interfaces, so a test can hand it small fakes.
//
// The ad view and its web delegate are required. The others may be missing: a slot without
// a script delegate maker keeps its ordinary delegate for a network's script page, one
// without a presenter keeps its swipe off, and one without a manager fails a mediation
// answer as one no format can mediate.
#pragma once

#include <functional>
#include <memory>

class NSURL;
class ZADMSlotDelegate;
class ZADSlot;
class ZADSlotAdView;
class ZADSlotSwipeToViewController;
class ZADSlotWebViewDelegate;

struct ZADSlotParts {
    // Made once, for the slot being set up; the parts keep (weakly) the narrow interface
    // their layer sees it through (ZADSlot::adViewEvents, ZADSlot::mediationEvents).
    using Maker = std::function<ZADSlotParts(const std::shared_ptr<ZADSlot>& slot)>;
    // A new delegate for a network's script page in the ad view, already the view's delegate
    // (the passback URL may be null).
    using AdNetworkJavaScriptDelegateMaker =
        std::function<std::shared_ptr<ZADSlotWebViewDelegate>(const std::shared_ptr<NSURL>&)>;

    std::shared_ptr<ZADSlotAdView> adView;
    std::shared_ptr<ZADSlotWebViewDelegate> webViewDelegate;
    AdNetworkJavaScriptDelegateMaker makeAdNetworkJavaScriptDelegate;
    std::shared_ptr<ZADSlotSwipeToViewController> swipeToViewController;
    std::shared_ptr<ZADMSlotDelegate> mediationManager;
};
