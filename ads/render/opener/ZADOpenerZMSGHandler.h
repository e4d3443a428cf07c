// The handler of a page's click and open messages, which it turns into actions of the ad's
// opener: "click" pings a click URL, "fetchAppStore" loads a store page ahead, and "open"
// with its sub-action "a" opens the store page, an in-app purchase, a link by its kind for
// "browser" (ZADOpener::openLinkSupportedOrientations: a web page in the in-app browser, a
// mail or text link in its composer, a store link in the store sheet, a call or other link
// in another application), the in-app browser for "video", a web-app overlay, the expanded
// ad, or, for "app", "call" and any other or no sub-action, another application. An action
// without the parameter it needs does nothing; whether an action may happen at all is the
// opener's decision. A page cannot loop through them: the "open" messages that leave the
// app or put another screen over it go under the shared cap on navigations into other
// applications, the ad's own expanded screens ("expand", "webapp") under a cap of their
// own (ZADOpener::callUnderCapForMRAIDAction: only what the opener lets through takes a
// place), and "click" pings and "fetchAppStore" store lookups under theirs; the rest are
// refused and logged, and a rich-media page hears an error for a call of its own that was
// refused. Main thread.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <cstddef>
#include <memory>

class NSURL;
class ZADOpener;

class ZADOpenerZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADOpenerZMSGHandler)
public:
    // At most kMaximumClickPingsPerPeriod "click" pings go out in any kClickPingPeriod.
    static constexpr size_t kMaximumClickPingsPerPeriod = 8;
    static constexpr double kClickPingPeriod = 10;
    // At most kMaximumStoreFetchesPerPeriod "fetchAppStore" lookups in any kStoreFetchPeriod:
    // as many as store sheets are kept ahead.
    static constexpr size_t kMaximumStoreFetchesPerPeriod = 4;
    static constexpr double kStoreFetchPeriod = 10;
    // At most kMaximumExpandsPerPeriod expanded screens ("expand", "webapp") in any
    // kExpandPeriod.
    static constexpr size_t kMaximumExpandsPerPeriod = 8;
    static constexpr double kExpandPeriod = 10;

    // `appOpeningLimiter` caps the "open" messages that leave for another application or
    // a screen over it; it is the ad-view delegate's, shared with its other navigations.
    static std::shared_ptr<ZADOpenerZMSGHandler>
    initWithOpenerAppOpeningLimiter(std::shared_ptr<ZADOpener> opener,
                                    std::shared_ptr<ZADRateLimiter> appOpeningLimiter) {
        auto handler = make<ZADOpenerZMSGHandler>();
        handler->opener_ = std::move(opener);
        handler->appOpeningLimiter_ = std::move(appOpeningLimiter);
        return handler;
    }

    const std::shared_ptr<ZADOpener>& opener() const { return opener_; }

    const ActionTable& actionBlockDictionary() const override;

    // The URL of "u"; null when it is absent or no URL.
    static std::shared_ptr<NSURL> URLFromParams(const Parameters& parameters);
    // The orientations "o" asks for: "p" portrait, "l" landscape, "c" the current pair,
    // anything else (or nothing) all of them.
    static unsigned orientationFromParams(const Parameters& parameters);
    // Whether the creative draws its own close control ("custom_close" is "1").
    static bool shouldUseCustomClose(const Parameters& parameters);

private:
    ZADOpenerZMSGHandler() = default;

    void adViewDidReceiveClickNotification(const std::shared_ptr<ZADAdView>& adView,
                                           const Parameters& parameters);
    void adViewDidReceiveOpenNotification(const std::shared_ptr<ZADAdView>& adView,
                                          const Parameters& parameters);
    void adViewFetchInAppStore(const std::shared_ptr<ZADAdView>& adView,
                               const Parameters& parameters);
    void adViewActionOpenInAppStore(const std::shared_ptr<ZADAdView>& adView,
                                    const Parameters& parameters);
    void adViewActionOpenInAppPurchase(const std::shared_ptr<ZADAdView>& adView,
                                       const Parameters& parameters);
    void adViewActionOpenLink(const std::shared_ptr<ZADAdView>& adView,
                              const Parameters& parameters);
    void adViewActionOpenBrowser(const std::shared_ptr<ZADAdView>& adView,
                                 const Parameters& parameters);
    void adViewActionOpenWebApp(const std::shared_ptr<ZADAdView>& adView,
                                const Parameters& parameters);
    void adViewActionExpand(const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters);
    void adViewActionOpenApp(const std::shared_ptr<ZADAdView>& adView,
                             const Parameters& parameters);
    // The URL as it goes out for the ad's slot (carrying the click signal); unchanged
    // without a slot.
    std::shared_ptr<NSURL> gestureClickURL(const std::shared_ptr<NSURL>& URL) const;

    std::shared_ptr<ZADOpener> opener_;
    std::shared_ptr<ZADRateLimiter> appOpeningLimiter_;
    ZADRateLimiter clickPingLimiter_{"ZADOpenerZMSGHandler: click pings",
                                     kMaximumClickPingsPerPeriod, kClickPingPeriod};
    ZADRateLimiter storeFetchLimiter_{"ZADOpenerZMSGHandler: store lookups ahead",
                                      kMaximumStoreFetchesPerPeriod, kStoreFetchPeriod};
    ZADRateLimiter expandLimiter_{"ZADOpenerZMSGHandler: expanded screens",
                                  kMaximumExpandsPerPeriod, kExpandPeriod};
};
