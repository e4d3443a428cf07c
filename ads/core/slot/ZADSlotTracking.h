// What the slot's ad tells of being seen and clicked: a banner's impression is counted once
// per ad (its impression URLs pinged) when the ad's impression rule is met, an
// interstitial's when it is presented; each click pings the click URLs and counts in the
// application's and the ad's statistics; the ad's screens and its leaving the application
// reach the slot's event delegate. The click and impression URLs are followed through
// their redirects by the click trackers. Main thread; the slot's context is held weakly.
#pragma once

#include "ads/signals/ZADImpressionMonitorDelegate.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <string>

class NSURL;
class ZADImpressionMonitor;
struct ZADSlotContext;

class ZADSlotTracking : public NSObject, public ZADImpressionMonitorDelegate {
    NS_OBJECT(ZADSlotTracking)
public:
    static std::shared_ptr<ZADSlotTracking>
    initWithContext(const std::shared_ptr<ZADSlotContext>& context);

    // Impressions.
    // Banners only: a new monitor of the ad view for the shown ad's impression definition.
    void startImpressionMonitoring();
    void impressionMonitorDidMonitorImpression(ZADImpressionMonitor& monitor) override;
    // Counts the impression, pings the ad's impression URLs (once per ad) and starts
    // active-view reporting when it may.
    void didMakeAdImpression();
    // A new ad is shown: its impression is still to come.
    void adWillBeShown() { viewHasMadeImpression_ = false; }
    void pingManualTrackingURLs();
    const std::shared_ptr<ZADImpressionMonitor>& impressionMonitor() const {
        return impressionMonitor_;
    }
    bool viewHasMadeImpression() const { return viewHasMadeImpression_; }

    // Clicks.
    // Pings the click URLs (on every click) and tells the slot delegate.
    void pingClickURLs();
    // The click counters and the click's moment, in the application's and the ad's
    // statistics.
    void adWasClicked();
    void willLeaveAppDueToClick();
    // A click URL as it goes out: zmsg and "about:blank" unchanged; an impression ticket
    // in it is kept in the ad's statistics ("pit").
    std::shared_ptr<NSURL> gestureClickURLWithURL(const std::shared_ptr<NSURL>& URL);
    // Whether the host is the ad server's: one of the suffixes of "/zivido/ads/as_domains"
    // (comma-separated), else of the built-in list, matched on whole labels.
    static bool isZividoAdURL(const NSURL& URL);

    // The ad's screens and its leaving the application, for the event delegate.
    void adWillLeaveApplication();
    void adWillPresentScreen();
    void adDidFailToPresentScreen();
    void adWillDismissScreen();
    void adDidDismissScreen();

private:
    ZADSlotTracking() = default;

    std::weak_ptr<ZADSlotContext> context_;
    std::shared_ptr<ZADImpressionMonitor> impressionMonitor_;
    bool viewHasMadeImpression_ = false;
};
