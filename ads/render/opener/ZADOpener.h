// What carries out an ad's actions when the user acts on it: other applications and
// links, the store sheet of an advertised app, an in-app purchase, the in-app browser, a
// full-screen web app or expand, mail and message composers, and a rich-media ad's
// resize, pictures for the photo album and calendar events. One belongs to each ad-view
// delegate, which tells it, before routing a navigation, which URL, ad view and view
// controller the action is about; its delegate, when it has one, hears whether a click
// left the app or opened inside it.
//
// The opener checks each click once, in its context (ZADOpenerContext: the link, the
// auto-click protection, the screen's orientations, a touch), and hands a click it lets
// through to the action of its kind (ZADOpener*Action), which all share that context. An
// action that goes through records the click on the slot (its counters, the ad's click
// pings): one that leaves the app, once the platform took the URL and before the app is
// left; one that shows a screen, once the platform took the screen (a refused screen is no
// click).
//
// Screens are presented from the top-most screen of the key window when the ad's own
// controller is not on screen (a banner's root screen need not be). A rich-media ad may
// expand, open a web app or resize (click gate), propose a calendar event (click gate, and
// as an opening below) and ask to store a picture (only once the user has touched it, with
// auto-click protection or not); each refusal tells the page why ("onError"). An opening
// before the user or out of the app (the in-app browser, a store sheet, a composer, a call's
// confirmation, a calendar event's editor, a link handed to another application), whichever
// road the page takes to it, comes only from a tap on the ad since the slot's last one, with
// auto-click protection on or off, and never over another. A page's call
// runs under a cap (callUnderCapForMRAIDAction): only what the checks let through takes a
// place under it. Main thread.
#pragma once

#include "ads/render/zmsg/ZADNotification.h"
#include "platform/base/NSObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NSURL;
class UIViewController;
class ZADAdView;
class ZADAutoClickProtection;
class ZADMRAIDPicture;
class ZADMRAIDResizeProperties;
class ZADOpenerAppAction;
class ZADOpenerBrowserAction;
class ZADOpenerCalendarAction;
class ZADOpenerComposerAction;
class ZADOpenerContext;
class ZADOpenerDeeplinkPlusAction;
class ZADOpenerDelegate;
class ZADOpenerPictureAction;
class ZADOpenerPurchaseAction;
class ZADOpenerResizeAction;
class ZADOpenerStoreAction;
class ZADOpenerWebAppAction;
class ZADRateLimiter;
class ZADSlotAdViewEvents;

class ZADOpener : public NSObject {
    NS_OBJECT(ZADOpener)
public:
    // What a rich-media page hears of a call refused for coming too often.
    static constexpr const char* kTooManyOpeningsMessage =
        "Too many openings in a short time; this one was refused.";

    static std::shared_ptr<ZADOpener> init() { return make<ZADOpener>(); }
    ~ZADOpener() override;

    virtual void openApp(const std::shared_ptr<NSURL>& URL);
    // The user asked for the link with a control of the engine's own (not the ad's page):
    // it opens with no tap on the ad, after any confirmation its scheme needs.
    void openAppAsTheUserAsked(const std::shared_ptr<NSURL>& URL);
    // The store sheet (ZADOpenerStoreAction); a sheet that cannot load falls back to
    // opening the URL outside.
    virtual void openInAppStoreWithProductIDFallbackURLShouldWaitForFetch(
        const std::string& productID, const std::shared_ptr<NSURL>& fallbackURL,
        bool shouldWaitForFetch);
    // Loads the product's store sheet ahead of a click (no click yet: nothing is checked).
    virtual void fetchInAppStoreForProductID(const std::string& productID);
    virtual void openInAppPurchaseQuantityReportingURLStringFormats(
        const std::string& productID, long quantity,
        const std::vector<std::string>& reportingURLStringFormats);
    virtual void openBrowserToURLSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                                       unsigned supportedOrientations);
    // A link opened down the road of its kind, whether the page asked or the user tapped it
    // in the page: a web page in the in-app browser (with these orientations), a mail or
    // text link in its composer, a store link of a product in the store sheet (the link
    // itself opens outside when the sheet cannot load), a deeplink+ link as the app it
    // names (ZADOpenerDeeplinkPlusAction), any other in the application that handles it (a
    // call once the user confirms it).
    void openLinkSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                       unsigned supportedOrientations);
    // Runs `call` (calls of this opener) as one call of the page: only an opening that its
    // checks let through takes a place under `cap`, and any refusal (the checks, the cap, no
    // application for the link) tells the page's rich-media call `MRAIDAction` (null when
    // the page waits on none) why.
    void callUnderCapForMRAIDAction(ZADRateLimiter& cap, const char* MRAIDAction,
                                    const std::function<void()>& call);
    virtual void openWebAppSupportedOrientationsUsingCustomClose(const std::shared_ptr<NSURL>& URL,
                                                                 unsigned supportedOrientations,
                                                                 bool useCustomClose);
    virtual void openWebAppWithHTMLSupportedOrientationsUsingCustomClose(
        const std::string& HTML, unsigned supportedOrientations, bool useCustomClose);
    virtual void
    expandToWebAppWithSupportedOrientationsUsingCustomClose(unsigned supportedOrientations,
                                                            bool useCustomClose);
    // Takes down the web app or second page this opener put up; false when none is up.
    bool closeWebApp();
    // How many times the page asked to leave its state (an expand, a web app, a close): a
    // resize it asked for before then is no longer what it wants.
    unsigned long stateChangesAsked() const { return stateChangesAsked_; }
    void noteStateChangeAsked() { ++stateChangesAsked_; }
    // Tells the ad's rich-media page that its `action` was refused, and why.
    void reportMRAIDErrorAction(const std::string& message, const std::string& action) const;
    virtual void openEmailComposer(const std::shared_ptr<NSURL>& URL);
    virtual void openSmsComposer(const std::shared_ptr<NSURL>& URL);
    virtual void
    openWebAppWithResizeProperties(const std::shared_ptr<ZADMRAIDResizeProperties>& properties);
    virtual void openPromptToStorePictureAtURL(const std::shared_ptr<NSURL>& URL);
    virtual void openCalendarWithDictionary(const ZADNotification::Parameters& dictionary);

    // The pictures waiting to be stored, by URL (its text).
    const std::map<std::string, std::shared_ptr<ZADMRAIDPicture>>& pendingPictureDownloads() const;

    // What the actions share, as the ad-view delegate tells it.
    const std::string& navigationURL() const;
    void setNavigationURL(std::string URL);
    std::shared_ptr<NSURL> referringURL() const;
    void setReferringURL(std::shared_ptr<NSURL> URL);
    std::shared_ptr<UIViewController> viewController() const;
    void setViewController(std::weak_ptr<UIViewController> controller);
    std::shared_ptr<ZADAdView> adView() const;
    void setAdView(std::weak_ptr<ZADAdView> adView);
    std::shared_ptr<ZADSlotAdViewEvents> slot() const;
    void setSlot(std::weak_ptr<ZADSlotAdViewEvents> slot);
    std::shared_ptr<ZADOpenerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ZADOpenerDelegate> delegate);
    const std::shared_ptr<ZADAutoClickProtection>& autoClickProtection() const;
    void setAutoClickProtection(std::shared_ptr<ZADAutoClickProtection> protection);
    // Set when a click left the application.
    bool didOpenAnotherApplication() const;
    void setDidOpenAnotherApplication(bool opened);

protected:
    ZADOpener();
    // Takes the call's place under its cap once the checks let an opening through (an
    // opener that stands in for this one in tests does it for what it is asked).
    bool admitUnderCallsCap();

private:
    // Whether a mail (or message) composer for the link may come up: one that cannot is
    // refused, and the page hears why, before the click gate.
    bool composerMayOpen(const NSURL* URL, bool mail);

    std::shared_ptr<ZADOpenerContext> context_;
    std::shared_ptr<ZADOpenerAppAction> app_;
    std::shared_ptr<ZADOpenerStoreAction> store_;
    std::shared_ptr<ZADOpenerPurchaseAction> purchase_;
    std::shared_ptr<ZADOpenerBrowserAction> browser_;
    std::shared_ptr<ZADOpenerWebAppAction> webApp_;
    std::shared_ptr<ZADOpenerComposerAction> composer_;
    std::shared_ptr<ZADOpenerResizeAction> resize_;
    std::shared_ptr<ZADOpenerPictureAction> picture_;
    std::shared_ptr<ZADOpenerCalendarAction> calendar_;
    std::shared_ptr<ZADOpenerDeeplinkPlusAction> deeplinkPlus_;
    unsigned long stateChangesAsked_ = 0;
};
