// What carries out an ad's actions when the user acts on it: other applications and
// links, the in-app browser, the mail and message composers. One belongs to each ad-view
// delegate, which tells it, before routing a navigation, which URL, ad view and view
// controller the action is about.
//
// Opening another application records the click on the slot (its counters, the ad's click
// pings, the leave-application events) and then hands the URL to the platform on a later
// turn of the main queue. A scheme the user must confirm first ("tel", "facetime", or those
// of "/zivido/ads/clickthrough_confirm_schemes") is not opened: the confirmation comes
// with the full opener, as do the click gate and the other actions, which until then are
// written to the log and open nothing. Main thread.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <string>

class NSURL;
class UIViewController;
class ZADAdView;
class ZADSlot;

class ZADOpener : public NSObject {
    NS_OBJECT(ZADOpener)
public:
    static std::shared_ptr<ZADOpener> init() { return make<ZADOpener>(); }

    static constexpr const char* kClickthroughConfirmSchemesKey =
        "/zivido/ads/clickthrough_confirm_schemes";

    virtual void openApp(const std::shared_ptr<NSURL>& URL);
    // The button title that confirms leaving for the URL's scheme (as the URL spells it);
    // none when the scheme needs no confirmation.
    static std::optional<std::string> confirmationMessageForURL(const NSURL& URL);
    virtual void openBrowserToURLSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                                       unsigned supportedOrientations);
    virtual void openEmailComposer(const std::shared_ptr<NSURL>& URL);
    virtual void openSmsComposer(const std::shared_ptr<NSURL>& URL);

    const std::string& navigationURL() const { return navigationURL_; }
    void setNavigationURL(std::string URL) { navigationURL_ = std::move(URL); }
    std::shared_ptr<NSURL> referringURL() const { return referringURL_; }
    void setReferringURL(std::shared_ptr<NSURL> URL) { referringURL_ = std::move(URL); }
    std::shared_ptr<UIViewController> viewController() const { return viewController_.lock(); }
    void setViewController(std::weak_ptr<UIViewController> controller) {
        viewController_ = std::move(controller);
    }
    std::shared_ptr<ZADAdView> adView() const { return adView_.lock(); }
    void setAdView(std::weak_ptr<ZADAdView> adView) { adView_ = std::move(adView); }
    std::shared_ptr<ZADSlot> slot() const { return slot_.lock(); }
    void setSlot(std::weak_ptr<ZADSlot> slot) { slot_ = std::move(slot); }

protected:
    ZADOpener() = default;

private:
    // The click led out of the application: the slot counts it and pings its click URLs.
    void didOpenExternalApp();
    void logUnavailable(const char* action, const std::shared_ptr<NSURL>& URL) const;

    std::string navigationURL_;
    std::shared_ptr<NSURL> referringURL_;
    std::weak_ptr<UIViewController> viewController_;
    std::weak_ptr<ZADAdView> adView_;
    std::weak_ptr<ZADSlot> slot_;
};
