// The slot's active-view reporting: a monitor of the ad view samples how much of the ad is
// seen, and its states go to the ad's own page when the page asked for them and otherwise
// to a core page borrowed from the core controller for the purpose. Reporting runs from the
// impression (or an MRAID or page request once the impression is made) until the next ad,
// the page stopping it, or the slot's end; never for a mediated ad. The monitor runs while
// the ad view stands in a window: a banner's, or a screen of the ad's own while that is up,
// and again in its banner's window once the screen has gone (a banner that expanded or
// resized comes back without its banner changing window, and one whose window the ad's
// screens covered is measured once the last of them has gone, not under the going one); it is
// sampled as the application goes inactive and active again. Main thread; the slot's context is
// held weakly.
#pragma once

#include "ads/signals/ZADActiveViewMonitorDelegate.h"
#include "ads/signals/ZADAdViewActiveViewMonitoring.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UIView;
class UIWindow;
class ZADActiveViewMonitor;
class ZADSlotAdView;
class ZADSDKCoreController;
class ZADSDKCorePage;
struct ZADSlotContext;

class ZADSlotActiveView : public NSObject,
                          public ZADActiveViewMonitorDelegate,
                          public ZADAdViewActiveViewMonitoring {
    NS_OBJECT(ZADSlotActiveView)
public:
    // Watches `adView`, whose page's requests for active-view messages it answers.
    static std::shared_ptr<ZADSlotActiveView>
    initWithContextAdView(const std::shared_ptr<ZADSlotContext>& context,
                          const std::shared_ptr<ZADSlotAdView>& adView);

    bool canEnableActiveViewMonitoring() const;
    void startActiveViewReportingIfEnabled();
    // Sends the last state and lets the monitor and a borrowed core page go.
    void finishActiveViewReporting();
    // "ROZU_updateActiveView(<indented JSON>)"; nothing without parameters or when they
    // cannot be written as JSON.
    static std::optional<std::string>
    activeViewJSCommandWithParams(const std::optional<PlistValue::Dictionary>& params);

    // Where the ad is seen: a banner's window, an interstitial's screen.
    void bannerDidMoveToWindow(const std::shared_ptr<UIWindow>& window);
    void interstitialViewWillAppear();
    void interstitialViewWillDisappear();
    // Stops the monitor without a sample: the ad is back in its banner, under the going
    // screen until it has gone.
    void interstitialViewWillDisappearGivingBackAdView();
    void interstitialViewDidDisappear();
    // The last of the ad's own screens has gone: a banner that came back into its window
    // meanwhile is measured from now.
    void adScreensDidGo();
    // The application went inactive or active again.
    void sampleMonitor();

    // The ad's page (through its ad view's reporter).
    bool activeViewMonitoringStarted() override;
    void activeViewMonitoringDidStop() override;
    void activeViewVisibilityChanged(bool visible) override;

    // The monitor.
    void activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) override;
    std::optional<bool> isMRAIDEnabledForActiveViewMonitor(ZADActiveViewMonitor& monitor) override;
    std::optional<uint64_t> identifierForActiveViewMonitor(ZADActiveViewMonitor& monitor) override;

    const std::shared_ptr<ZADActiveViewMonitor>& activeViewMonitor() const { return monitor_; }
    uint64_t activeViewID() const { return activeViewID_; }
    const std::shared_ptr<ZADSDKCorePage>& SDKCoreWebView() const { return SDKCoreWebView_; }
    bool sendActiveViewMessagesToAdView() const { return sendActiveViewMessagesToAdView_; }

private:
    ZADSlotActiveView() = default;

    void createActiveViewMonitor();
    // Sends the last (unloaded) state, then stops and drops the monitor.
    void unloadActiveViewMonitor();
    // To the ad's page when it asked for the messages, else queued on the core page.
    void sendActiveViewCommand(const std::optional<std::string>& command);
    // Sample, then stop, the monitor (when it runs).
    void sampleAndStopActiveViewMonitor();
    // Sample, then start, the monitor when its view stands in a window.
    void measureAgainInWindow();

    std::weak_ptr<ZADSlotContext> context_;
    std::weak_ptr<UIView> monitoredView_;
    std::shared_ptr<ZADActiveViewMonitor> monitor_;
    uint64_t activeViewID_ = 0;
    std::shared_ptr<ZADSDKCorePage> SDKCoreWebView_;
    std::weak_ptr<ZADSDKCoreController> SDKCoreWebViewLender_;
    bool sendActiveViewMessagesToAdView_ = false;
};
