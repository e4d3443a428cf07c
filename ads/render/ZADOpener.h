// What carries out an ad's actions when the user acts on it: other applications and
// links, the store sheet of an advertised app, the in-app browser, a full-screen web app,
// mail and message composers, and a rich-media ad's resize, pictures for the photo album
// and calendar events. One belongs to each ad-view delegate, which tells it, before
// routing a navigation, which URL, ad view and view controller the action is about; its
// delegate, when it has one, hears whether a click left the app or opened inside it.
//
// Every action first passes a gate. The click gate: with the ad's auto-click protection on,
// an ad the user has not touched cannot navigate, and each blocked attempt is reported. The
// orientation gate adds that the main window must allow one of the orientations a screen
// asks for. An action that goes through records the click on the slot (its counters, the
// ad's click pings): one that leaves the app, once the platform took the URL and before
// the app is left (a URL no application here opens is no click, only a public log line);
// one that shows a screen, once the platform took the screen (a refused screen is no
// click).
//
// Leaving for a scheme the user must confirm first ("tel", "facetime", or those of
// "/zivido/ads/clickthrough_confirm_schemes") asks with an alert; a confirmed URL opens
// without asking again for the opener's lifetime.
//
// Screens are presented from the top-most screen of the key window when the ad's own
// controller is not on screen (a banner's root screen need not be). Pages loaded in the
// browser or a web-app screen are web pages only: a file URL would read this machine's
// files. A web-app screen an ad may not open yet tells the page why ("onError"). An in-app
// purchase is handed to the slot, which gives it to whoever handles purchases.
//
// A rich-media ad may resize (click gate), propose a calendar event (click gate) and ask to
// store a picture (only once the user has touched it, with auto-click protection or not);
// each refusal tells the page why ("onError"). Main thread.
#pragma once

#include "ads/render/ZADMRAIDPictureDelegate.h"
#include "ads/render/ZADNotification.h"
#include "platform/base/NSObject.h"
#include "platform/eventkit/EKEventEditViewDelegate.h"
#include "platform/messageui/MFMailComposeViewControllerDelegate.h"
#include "platform/messageui/MFMessageComposeViewControllerDelegate.h"
#include "platform/uikit/UIAlertViewDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class EKEventEditViewController;
class NSError;
class NSURL;
class SKStoreProductViewController;
class UIAlertView;
class UIViewController;
class ZADAdAppViewController;
class ZADAdView;
class ZADAutoClickProtection;
class ZADMRAIDPicture;
class ZADMRAIDResizeOverlayPresenter;
class ZADMRAIDResizeProperties;
class ZADOpenerDelegate;
class ZADSlot;
class ZADSupplementalAdAppViewController;
class ZADViewController;

class ZADOpener : public NSObject,
                  public UIAlertViewDelegate,
                  public MFMailComposeViewControllerDelegate,
                  public MFMessageComposeViewControllerDelegate,
                  public ZADMRAIDPictureDelegate,
                  public EKEventEditViewDelegate {
    NS_OBJECT(ZADOpener)
public:
    static std::shared_ptr<ZADOpener> init() { return make<ZADOpener>(); }

    static constexpr const char* kClickthroughConfirmSchemesKey =
        "/zivido/ads/clickthrough_confirm_schemes";
    // How long a composer waits for the ad's screen to take touches again, and how many
    // times it tries again before it gives up (a screen may never take touches again).
    static constexpr double kComposerRetrySeconds = 0.25;
    static constexpr size_t kMaximumComposerRetries = 40;
    static constexpr size_t kMaximumCachedStoreSheets = 4;
    // Pictures a creative may have asked to store and not yet stored (or given up).
    static constexpr size_t kMaximumPendingPictures = 4;
    // The public log line of a link that no application here opens (no click is counted).
    static constexpr const char* kCannotOpenAppMessage =
        "The ad's link cannot be opened on this device; the click is not counted.";

    // Gates.
    // Whether there is something to show and a screen to show it from.
    template <class Content> bool canOpenContent(const std::shared_ptr<Content>& content) const {
        return content && viewController();
    }
    bool shouldPerformOpenAction();
    bool shouldPerformOpenActionWithOrientations(unsigned orientations);

    virtual void openApp(const std::shared_ptr<NSURL>& URL);
    // The button title that confirms leaving for the URL's scheme (as the URL spells it);
    // none when the scheme needs no confirmation.
    static std::optional<std::string> confirmationMessageForURL(const NSURL& URL);
    // The advertised app's store sheet over the application: one fetched ahead for the
    // product (used once), else a new one, shown at once or, when waiting for the fetch,
    // once it has loaded. A sheet shown at once that then fails to load is taken down and
    // the fallback URL opens outside; a failure while waiting opens nothing.
    virtual void openInAppStoreWithProductIDFallbackURLShouldWaitForFetch(
        const std::string& productID, const std::shared_ptr<NSURL>& fallbackURL,
        bool shouldWaitForFetch);
    // Loads the product's store sheet ahead of a click and keeps it when it loaded. At most
    // kMaximumCachedStoreSheets are kept (a newer one replaces the oldest) and as many load
    // at once; a product already kept or loading starts no second load.
    virtual void fetchInAppStoreForProductID(const std::string& productID);
    virtual void openInAppPurchaseQuantityReportingURLStringFormats(
        const std::string& productID, long quantity,
        const std::vector<std::string>& reportingURLStringFormats);
    virtual void openBrowserToURLSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                                       unsigned supportedOrientations);
    virtual void openWebAppSupportedOrientationsUsingCustomClose(const std::shared_ptr<NSURL>& URL,
                                                                 unsigned supportedOrientations,
                                                                 bool useCustomClose);
    virtual void openWebAppWithHTMLSupportedOrientationsUsingCustomClose(
        const std::string& HTML, unsigned supportedOrientations, bool useCustomClose);
    virtual void
    expandToWebAppWithSupportedOrientationsUsingCustomClose(unsigned supportedOrientations,
                                                            bool useCustomClose);
    // A mail composer for a "mailto:" link: the text before any "?" is the one recipient;
    // the query (keys in any case) gives "cc" and "bcc" (lists split at ","), "subject"
    // and a plain-text "body". Nothing without a mail service.
    virtual void openEmailComposer(const std::shared_ptr<NSURL>& URL);
    // A text-message composer for an "sms:" link: the text before any "?" split at "," are
    // the recipients; the query gives the "body". Nothing without a message service.
    virtual void openSmsComposer(const std::shared_ptr<NSURL>& URL);
    // Presents a composer over the app through its overlay proxy, which keeps this opener
    // alive while the composer is up. While the ad's own screen takes no touches (it is
    // still coming up or going), the presentation is tried again every 250 ms, at most
    // kMaximumComposerRetries times (then logged). A composer that does not come up (the
    // click refused, no screen to present from, the platform's refusal, the opener gone
    // or the retries spent) is let go of, with its delegate proxy.
    void presentComposerController(const std::shared_ptr<UIViewController>& controller);

    // Resizes the ad in place over the app (a first resize records the click); an ad
    // resized already takes the new properties. Null properties are reported as invalid.
    virtual void
    openWebAppWithResizeProperties(const std::shared_ptr<ZADMRAIDResizeProperties>& properties);
    // A resized ad that expands (or opens a web app over itself) does not return to
    // "default" when its resize ends.
    void disableAutoCollapseForResize();
    // Asks the user to store the picture at the URL (one request per URL at a time, at most
    // kMaximumPendingPictures at once).
    virtual void openPromptToStorePictureAtURL(const std::shared_ptr<NSURL>& URL);
    // The event editor for the creative's event: its title from "description", its notes
    // from "summary", its place from "location", its times from "start" and "end". Without
    // calendar access the page hears "onCalendarEventCanceled".
    virtual void openCalendarWithDictionary(const ZADNotification::Parameters& dictionary);

    void MRAIDPictureDidStorePictureWithURL(ZADMRAIDPicture& picture,
                                            const std::shared_ptr<NSURL>& URL) override;
    void MRAIDPictureFailedToStorePictureWithURLMessage(ZADMRAIDPicture& picture,
                                                        const std::shared_ptr<NSURL>& URL,
                                                        const std::string& message) override;
    // The event editor's end takes it down at once.
    void eventEditViewControllerDidCompleteWithAction(EKEventEditViewController& controller,
                                                      EKEventEditViewAction action) override;
    const std::map<std::string, std::shared_ptr<ZADMRAIDPicture>>& pendingPictureDownloads() const {
        return pendingPictureDownloads_;
    }

    // The composers' ends: each takes its composer down on a later turn of the main queue,
    // and its delegate proxy then lets go.
    void
    mailComposeControllerDidFinishWithResultError(MFMailComposeViewController& controller,
                                                  MFMailComposeResult result,
                                                  const std::shared_ptr<NSError>& error) override;
    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController& controller,
                                                         MessageComposeResult result) override;

    // The confirmation alert's answer: its confirm button opens the URL behind it.
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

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
    std::shared_ptr<ZADOpenerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADOpenerDelegate> delegate) { delegate_ = std::move(delegate); }
    void setSlot(std::weak_ptr<ZADSlot> slot) { slot_ = std::move(slot); }
    const std::shared_ptr<ZADAutoClickProtection>& autoClickProtection() const {
        return autoClickProtection_;
    }
    void setAutoClickProtection(std::shared_ptr<ZADAutoClickProtection> protection) {
        autoClickProtection_ = std::move(protection);
    }
    // Set when a click left the application.
    bool didOpenAnotherApplication() const { return didOpenAnotherApplication_; }
    void setDidOpenAnotherApplication(bool opened) { didOpenAnotherApplication_ = opened; }

protected:
    ZADOpener() = default;

private:
    // The screen a web app opens from once the gates let it; the page hears why not when
    // the orientation or click gate closes.
    std::shared_ptr<UIViewController> openWebAppFrom(unsigned supportedOrientations);
    // The full-screen screen's orientations, slot and close control.
    void configureOverlayOrientationsUsingCustomClose(ZADAdAppViewController& overlay,
                                                      unsigned supportedOrientations,
                                                      bool useCustomClose) const;
    std::shared_ptr<ZADSupplementalAdAppViewController>
    overlayWithOrientationsUseCustomClose(unsigned supportedOrientations,
                                          bool useCustomClose) const;
    // Sends the page "onError" through the ad's rich-media event handler.
    void reportMRAIDErrorAction(const std::string& message, const std::string& action) const;
    void confirmClickToURLMessage(const std::shared_ptr<NSURL>& URL, const std::string& message);
    // The screen to present from: the ad's controller while it is on screen, otherwise the
    // top-most screen of the key window; null when there is neither.
    std::shared_ptr<UIViewController> presentingViewController() const;
    // Gives a store sheet about to be shown its overlay proxy in the slot and the shared
    // store-sheet delegate.
    void attachToSlot(const std::shared_ptr<SKStoreProductViewController>& sheet) const;
    static void loadProductCompletion(const std::shared_ptr<SKStoreProductViewController>& sheet,
                                      const std::string& productID,
                                      std::function<void(bool loaded)> completion);
    // Presents the sheet through its proxy; the click counts once it is up.
    void presentStoreSheet(const std::shared_ptr<SKStoreProductViewController>& sheet);
    // Puts the screen up from `from`; only a screen the platform took counts as the click.
    void presentThenDidOpen(const std::shared_ptr<ZADViewController>& screen,
                            const std::shared_ptr<UIViewController>& from);
    void presentComposerControllerAfterRetries(const std::shared_ptr<UIViewController>& controller,
                                               size_t retries);
    // On a later turn: takes the composer down (through its overlay proxy when it has one),
    // then lets go of it.
    static void endComposer(const std::shared_ptr<UIViewController>& composer);
    // The composer's delegate proxy (mail or message) lets go of it and of itself.
    static void releaseComposer(const std::shared_ptr<UIViewController>& composer);
    // The click was acted on: the slot counts it and pings its click URLs.
    void didOpen();
    // Then the delegate hears that something opened inside the app, or that the user left.
    void didOpenInApp();
    void didOpenExternalApp();
    // The presenter of the current screen when it shows the ad resized.
    std::shared_ptr<ZADMRAIDResizeOverlayPresenter> resizePresenter() const;
    // The resize notice: "onStateChanged" resized, then "onSizeChanged" with the size.
    static void tellResized(ZADAdView& adView, const ZADMRAIDResizeProperties& properties);
    void presentEventEditor(const std::shared_ptr<EKEventEditViewController>& editor);

    std::map<const UIAlertView*, std::shared_ptr<NSURL>> confirmationAlertURLs_;
    std::set<std::string> allowedAppURLs_;
    // By URL (its text).
    std::map<std::string, std::shared_ptr<ZADMRAIDPicture>> pendingPictureDownloads_;
    bool didOpenAnotherApplication_ = false;
    std::string navigationURL_;
    std::shared_ptr<NSURL> referringURL_;
    std::weak_ptr<UIViewController> viewController_;
    std::weak_ptr<ZADAdView> adView_;
    std::weak_ptr<ZADSlot> slot_;
    std::weak_ptr<ZADOpenerDelegate> delegate_;
    std::shared_ptr<ZADAutoClickProtection> autoClickProtection_;
    // Store sheets loaded ahead, by product identifier, oldest first; and the products
    // whose sheets are loading ahead.
    std::vector<std::pair<std::string, std::shared_ptr<SKStoreProductViewController>>>
        cachedStoreSheets_;
    std::set<std::string> storeSheetsLoading_;
};
