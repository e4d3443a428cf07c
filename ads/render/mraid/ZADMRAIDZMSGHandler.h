// The handler of a page's rich-media (MRAID) messages: "mraidLoaded", the creative's script
// is ready (heard only from the slot's own ad view, not from an expanded or overlay copy),
// and "mraid" with its sub-action "a": "resize", "storePicture", "createCalendarEvent"
// (carried out by the ad's opener, which refuses them until the user has touched the ad)
// and "setOrientationProperties" (the orientations a full-screen ad may take). Any other
// or no sub-action does nothing. A creative cannot loop through pictures and events: they go
// under the ad-view delegate's cap on screens and openings, and the page hears an error for
// each one refused. A resize stays inside the ad and is not counted there: the ad follows
// at most one in each kMinimumResizeInterval, the last one asked for (a resize it replaced
// is no refusal: the ad ends at the size the page last asked for); a close, expand or web
// app the page asks for drops the resize still waiting. Main thread.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <memory>
#include <optional>

class ZADAdAppViewController;
class ZADMRAIDResizeProperties;
class ZADOpener;

class ZADMRAIDZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADMRAIDZMSGHandler)
public:
    // A page may resize on each frame of an animation of its own; the ad follows it at
    // ten steps a second.
    static constexpr double kMinimumResizeInterval = 0.1;

    // `appOpeningLimiter` is the ad-view delegate's, shared with its other openings.
    static std::shared_ptr<ZADMRAIDZMSGHandler>
    initWithOpenerAppOpeningLimiter(std::shared_ptr<ZADOpener> opener,
                                    std::shared_ptr<ZADRateLimiter> appOpeningLimiter) {
        auto handler = make<ZADMRAIDZMSGHandler>();
        handler->opener_ = std::move(opener);
        handler->appOpeningLimiter_ = std::move(appOpeningLimiter);
        return handler;
    }

    const std::shared_ptr<ZADOpener>& opener() const { return opener_; }
    const ActionTable& actionBlockDictionary() const override;

    // The orientations a full-screen ad may take after "setOrientationProperties" on
    // `screen`, given the interface's current orientation: all when "allowOrientationChange"
    // is true; for "forceOrientation" "none" the screen's own (the current one when it has
    // none or both families); "any" all, "portrait" and "landscape" their pair; 0 for any
    // other text (the screen then keeps the current orientation).
    static unsigned orientationMaskForPropertiesCurrentOrientation(
        const std::string& allowOrientationChange, const std::string& forceOrientation,
        unsigned screenOrientations, long currentOrientation);

    void adViewDidReceiveMRAIDLoadNotification(const std::shared_ptr<ZADAdView>& adView,
                                               const Parameters& parameters);
    void adViewDidReceiveMRAIDNotification(const std::shared_ptr<ZADAdView>& adView,
                                           const Parameters& parameters);
    void adViewActionResize(const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters);
    void adViewActionStorePicture(const std::shared_ptr<ZADAdView>& adView,
                                  const Parameters& parameters);
    void adViewActionCreateCalendarEvent(const std::shared_ptr<ZADAdView>& adView,
                                         const Parameters& parameters);
    void adViewActionSetOrientationProperties(const std::shared_ptr<ZADAdView>& adView,
                                              const Parameters& parameters);

private:
    ZADMRAIDZMSGHandler() = default;

    // The last resize asked for goes to the opener, unless the page asked to leave its
    // state since.
    void applyPendingResize();

    std::shared_ptr<ZADOpener> opener_;
    std::shared_ptr<ZADRateLimiter> appOpeningLimiter_;
    // The properties of the last resize asked for and not yet carried out (null when they
    // were invalid: the opener tells the page).
    std::shared_ptr<ZADMRAIDResizeProperties> pendingResize_;
    // The ad view it was asked from, and the opener's count of state changes asked then.
    std::weak_ptr<ZADAdView> pendingResizeAdView_;
    unsigned long pendingResizeStateChanges_ = 0;
    bool resizeScheduled_ = false;
    std::optional<double> lastResizeTime_;
};
