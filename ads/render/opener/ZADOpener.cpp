/*
 * Routes each ad action through one shared ZADOpenerContext and a set of actions, one per kind,
 * all built over that context. Most entry points build a Request describing what the opening
 * needs, such as a tap, the slot, orientations, the page or link, or the rich-media action to name
 * on refusal. They pass it to the context's mayOpen, and only when that lets it through does the
 * matching action run. Conditions that would keep a screen from coming up at all are checked
 * before the gate. The accessors at the end forward straight to the context.
 */
#include "ads/render/opener/ZADOpener.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/render/opener/ZADOpenerAppAction.h"
#include "ads/render/opener/ZADOpenerBrowserAction.h"
#include "ads/render/opener/ZADOpenerCalendarAction.h"
#include "ads/render/opener/ZADOpenerComposerAction.h"
#include "ads/render/opener/ZADOpenerContext.h"
#include "ads/render/opener/ZADOpenerDeeplinkPlusAction.h"
#include "ads/render/opener/ZADOpenerPictureAction.h"
#include "ads/render/opener/ZADOpenerPurchaseAction.h"
#include "ads/render/opener/ZADOpenerResizeAction.h"
#include "ads/render/opener/ZADOpenerStoreAction.h"
#include "ads/render/opener/ZADOpenerWebAppAction.h"
#include "platform/base/Check.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

using Request = ZADOpenerContext::Request;
using namespace ZADNSURLUtilities;

namespace {

// A full-screen screen's request: the page hears why it may not open.
Request screenRequest(unsigned supportedOrientations) {
    // Used by the web-app, HTML web-app and expand entry points alike, so a refusal by the gate
    // names "expand" to the page for all three.
    return Request()
        .withOrientations(supportedOrientations)
        .refusedAs("expand",
                   "Expanding an ad is not allowed until the user interacts with the ad.");
}

} // namespace

// Members are initialized in declaration order, and store_ is built from app_, so app_ must stay
// declared before store_ and context_ before both.
ZADOpener::ZADOpener()
    : context_(std::make_shared<ZADOpenerContext>()),
      app_(ZADOpenerAppAction::initWithContext(context_)),
      store_(ZADOpenerStoreAction::initWithContextAppAction(context_, app_)),
      purchase_(ZADOpenerPurchaseAction::initWithContext(context_)),
      browser_(ZADOpenerBrowserAction::initWithContext(context_)),
      webApp_(ZADOpenerWebAppAction::initWithContext(context_)),
      composer_(ZADOpenerComposerAction::initWithContext(context_)),
      resize_(ZADOpenerResizeAction::initWithContext(context_)),
      picture_(ZADOpenerPictureAction::initWithContext(context_)),
      calendar_(ZADOpenerCalendarAction::initWithContext(context_)),
      deeplinkPlus_(ZADOpenerDeeplinkPlusAction::initWithContext(context_)) {}

ZADOpener::~ZADOpener() = default;

void ZADOpener::openApp(const std::shared_ptr<NSURL>& URL) {
    DCHECK_ON_MAIN_THREAD();
    // No Request is built here; whatever checking applies belongs to the app action itself.
    app_->openIfAllowed(URL);
}

void ZADOpener::openAppAsTheUserAsked(const std::shared_ptr<NSURL>& URL) {
    DCHECK_ON_MAIN_THREAD();
    // Unlike openIfAllowed, openLetThrough is the path for a link the user asked for through the
    // engine's own control.
    app_->openLetThrough(URL);
}

void ZADOpener::openInAppStoreWithProductIDFallbackURLShouldWaitForFetch(
    const std::string& productID, const std::shared_ptr<NSURL>& fallbackURL,
    bool shouldWaitForFetch) {
    DCHECK_ON_MAIN_THREAD();
    // asking() makes the store sheet wait on a tap on the ad.
    if (context_->mayOpen(Request().asking())) {
        store_->openProductIDFallbackURLShouldWaitForFetch(productID, fallbackURL,
                                                           shouldWaitForFetch);
    }
}

void ZADOpener::fetchInAppStoreForProductID(const std::string& productID) {
    DCHECK_ON_MAIN_THREAD();
    // Only loads the sheet ahead of time, so no gate is consulted and nothing is spent.
    store_->fetchProductID(productID);
}

void ZADOpener::openInAppPurchaseQuantityReportingURLStringFormats(
    const std::string& productID, long quantity,
    const std::vector<std::string>& reportingURLStringFormats) {
    DCHECK_ON_MAIN_THREAD();
    // The purchase is gated on the slot rather than on a tap.
    if (context_->mayOpen(Request().needingSlot())) {
        purchase_->openProductIDQuantityReportingURLStringFormats(productID, quantity,
                                                                  reportingURLStringFormats);
    }
}

void ZADOpener::openBrowserToURLSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                                      unsigned supportedOrientations) {
    DCHECK_ON_MAIN_THREAD();
    // A browser that cannot come up is refused before the gate: it spends no tap and no cap.
    if (!context_->viewController() || !context_->presentingViewController()) {
        context_->reportCallRefusal("There is no screen to open the browser over.");
        return;
    }
    // The page is described as a "browser" opening, so the gate can judge the URL and name what
    // was refused.
    if (context_->mayOpen(Request()
                              .withOrientations(supportedOrientations)
                              .withWebPage(URL.get(), "browser")
                              .asking())) {
        browser_->openURLSupportedOrientations(URL, supportedOrientations);
    }
}

void ZADOpener::openLinkSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                              unsigned supportedOrientations) {
    DCHECK_ON_MAIN_THREAD();
    // A null URL is refused before any scheme is read.
    if (!URL) {
        context_->reportCallRefusal("The link is no URL.");
        return;
    }
    // Web URLs are settled first, so none of the scheme checks below ever sees one.
    if (zad_isWebURL(*URL)) {
        openBrowserToURLSupportedOrientations(URL, supportedOrientations);
        return;
    }
    // The scheme is lowercased so that, for example, "MAILTO:x" and "SMS:1" match as "mailto" and
    // "sms".
    const std::string scheme = NSString::lowercaseString(URL->scheme());
    if (scheme == "mailto") {
        openEmailComposer(URL);
    } else if (scheme == "sms") {
        openSmsComposer(URL);
    } else if (auto productID = ZADOpenerStoreAction::productIDOfStoreLink(*URL)) {
        // Shown at once: a sheet that cannot load gives way to the link itself.
        openInAppStoreWithProductIDFallbackURLShouldWaitForFetch(*productID, URL, false);
    } else if (ZADOpenerDeeplinkPlusAction::isDeeplinkPlusLink(*URL)) {
        // A deeplink+ link with no app named in it is refused outright instead of being handed to
        // openApp.
        const auto link = ZADOpenerDeeplinkPlusAction::linkOf(*URL);
        if (!link) {
            context_->reportCallRefusal("The deeplink+ link names no app to open.");
            return;
        }
        // Its tracking is pinged only once its app is let through: a refused open is no click.
        ZADOpenerContext::LetThroughScope follow(*context_, [this, &link] {
            if (deeplinkPlus_->follow(*link)) {
                return true;
            }
            context_->reportCallRefusal(kTooManyOpeningsMessage);
            return false;
        });
        // What opens is the target the link names, not the deeplink+ URL itself.
        openApp(link->target);
    } else {
        // Any other scheme, for example "tel", goes to the application that handles it through the
        // gated openApp.
        openApp(URL);
    }
}

void ZADOpener::callUnderCapForMRAIDAction(ZADRateLimiter& cap, const char* MRAIDAction,
                                           const std::function<void()>& call) {
    DCHECK_ON_MAIN_THREAD();
    // The scope is an object whose lifetime spans call(), so every opening made inside counts
    // against cap and reports under MRAIDAction.
    ZADOpenerContext::CallScope scope(*context_, cap, MRAIDAction);
    call();
}

bool ZADOpener::admitUnderCallsCap() {
    return context_->admitUnderCallsCap();
}

void ZADOpener::openWebAppSupportedOrientationsUsingCustomClose(const std::shared_ptr<NSURL>& URL,
                                                                unsigned supportedOrientations,
                                                                bool useCustomClose) {
    DCHECK_ON_MAIN_THREAD();
    // The state change is counted before any check, so a refused expand still counts; a resize
    // asked for earlier is then no longer current.
    noteStateChangeAsked();
    // Because of the short-circuit, the gate is not consulted at all while another screen is up.
    if (!webApp_->refusedWhileAScreenIsUp() &&
        context_->mayOpen(screenRequest(supportedOrientations).withWebPage(URL.get(), "web app"))) {
        webApp_->openURLSupportedOrientationsUsingCustomClose(URL, supportedOrientations,
                                                              useCustomClose);
    }
}

void ZADOpener::openWebAppWithHTMLSupportedOrientationsUsingCustomClose(
    const std::string& HTML, unsigned supportedOrientations, bool useCustomClose) {
    DCHECK_ON_MAIN_THREAD();
    noteStateChangeAsked();
    if (!webApp_->refusedWhileAScreenIsUp() &&
        context_->mayOpen(screenRequest(supportedOrientations))) {
        webApp_->openHTMLSupportedOrientationsUsingCustomClose(HTML, supportedOrientations,
                                                               useCustomClose);
    }
}

void ZADOpener::expandToWebAppWithSupportedOrientationsUsingCustomClose(
    unsigned supportedOrientations, bool useCustomClose) {
    DCHECK_ON_MAIN_THREAD();
    noteStateChangeAsked();
    // Expanding has its own refusal test in the web-app action, checked before the gate in the
    // same way.
    if (!webApp_->refusesExpand() && context_->mayOpen(screenRequest(supportedOrientations))) {
        webApp_->expandWithSupportedOrientationsUsingCustomClose(supportedOrientations,
                                                                 useCustomClose);
    }
}

void ZADOpener::openEmailComposer(const std::shared_ptr<NSURL>& URL) {
    DCHECK_ON_MAIN_THREAD();
    // true selects the mail composer and false, in openSmsComposer, the message composer.
    if (composerMayOpen(URL.get(), true)) {
        composer_->openEmailComposer(URL);
    }
}

void ZADOpener::openSmsComposer(const std::shared_ptr<NSURL>& URL) {
    DCHECK_ON_MAIN_THREAD();
    if (composerMayOpen(URL.get(), false)) {
        composer_->openSmsComposer(URL);
    }
}

bool ZADOpener::composerMayOpen(const NSURL* URL, bool mail) {
    // What cannot come up is refused before the gate: it spends no tap and no cap.
    if (const char* why = composer_->whyComposerCannotOpen(URL, mail)) {
        context_->reportCallRefusal(why);
        return false;
    }
    // The link is described with withLink, not withWebPage, and a tap is still required.
    return context_->mayOpen(Request().withLink(URL).asking());
}

bool ZADOpener::closeWebApp() {
    DCHECK_ON_MAIN_THREAD();
    // Returns the action's own answer, false when nothing was up.
    return webApp_->closeWebApp();
}

void ZADOpener::reportMRAIDErrorAction(const std::string& message,
                                       const std::string& action) const {
    // Reports the error directly, with no gate involved.
    context_->reportMRAIDErrorAction(message, action);
}

void ZADOpener::openWebAppWithResizeProperties(
    const std::shared_ptr<ZADMRAIDResizeProperties>& properties) {
    DCHECK_ON_MAIN_THREAD();
    // The banner's page of a two-part expand stays "expanded" while its second page is up;
    // an expand under way (its screen not yet holding the ad view) is not resized either.
    if (webApp_->screenIsUp()) {
        // The refusal names "resize" and returns before the gate, so nothing is spent.
        context_->reportMRAIDErrorAction("An expanded ad does not resize.", "resize");
        return;
    }
    // There is no asking() here, so unlike the browser or a composer the resize does not wait on a
    // fresh tap.
    if (context_->mayOpen(Request().refusedAs(
            "resize", "Resizing an ad is not allowed until the user interacts with the ad."))) {
        resize_->resizeWithProperties(properties);
    }
}

void ZADOpener::openPromptToStorePictureAtURL(const std::shared_ptr<NSURL>& URL) {
    DCHECK_ON_MAIN_THREAD();
    // touchedOnly() requires that the user has touched the ad at some point, and refusedAs names
    // "storePicture" to the page.
    if (context_->mayOpen(Request().touchedOnly().refusedAs(
            "storePicture",
            "Saving pictures is not allowed until the user interacts with the ad."))) {
        picture_->storePictureAtURL(URL);
    }
}

void ZADOpener::openCalendarWithDictionary(const ZADNotification::Parameters& dictionary) {
    DCHECK_ON_MAIN_THREAD();
    // Both a tap and the rich-media refusal apply, so the page hears "createCalendarEvent" when
    // the gate says no.
    if (context_->mayOpen(Request().asking().refusedAs(
            "createCalendarEvent", "Creating calendar events is not allowed until the "
                                   "user interacts with the ad."))) {
        calendar_->openWithDictionary(dictionary);
    }
}

const std::map<std::string, std::shared_ptr<ZADMRAIDPicture>>&
ZADOpener::pendingPictureDownloads() const {
    // The reference points into picture_'s own map and stays valid only while this opener, which
    // owns picture_, is alive.
    return picture_->pendingPictureDownloads();
}

const std::string& ZADOpener::navigationURL() const {
    // The getters below read the context without the main-thread check that each setter makes.
    return context_->navigationURL();
}

void ZADOpener::setNavigationURL(std::string URL) {
    DCHECK_ON_MAIN_THREAD();
    // The URL is moved into the context, not copied.
    context_->setNavigationURL(std::move(URL));
}

std::shared_ptr<NSURL> ZADOpener::referringURL() const {
    return context_->referringURL();
}

void ZADOpener::setReferringURL(std::shared_ptr<NSURL> URL) {
    DCHECK_ON_MAIN_THREAD();
    context_->setReferringURL(std::move(URL));
}

std::shared_ptr<UIViewController> ZADOpener::viewController() const {
    return context_->viewController();
}

void ZADOpener::setViewController(std::weak_ptr<UIViewController> controller) {
    DCHECK_ON_MAIN_THREAD();
    context_->setViewController(std::move(controller));
}

std::shared_ptr<ZADAdView> ZADOpener::adView() const {
    return context_->adView();
}

void ZADOpener::setAdView(std::weak_ptr<ZADAdView> adView) {
    DCHECK_ON_MAIN_THREAD();
    context_->setAdView(std::move(adView));
}

std::shared_ptr<ZADSlotAdViewEvents> ZADOpener::slot() const {
    return context_->slot();
}

void ZADOpener::setSlot(std::weak_ptr<ZADSlotAdViewEvents> slot) {
    DCHECK_ON_MAIN_THREAD();
    context_->setSlot(std::move(slot));
}

std::shared_ptr<ZADOpenerDelegate> ZADOpener::delegate() const {
    return context_->delegate();
}

void ZADOpener::setDelegate(std::weak_ptr<ZADOpenerDelegate> delegate) {
    DCHECK_ON_MAIN_THREAD();
    context_->setDelegate(std::move(delegate));
}

const std::shared_ptr<ZADAutoClickProtection>& ZADOpener::autoClickProtection() const {
    return context_->autoClickProtection();
}

void ZADOpener::setAutoClickProtection(std::shared_ptr<ZADAutoClickProtection> protection) {
    DCHECK_ON_MAIN_THREAD();
    context_->setAutoClickProtection(std::move(protection));
}

bool ZADOpener::didOpenAnotherApplication() const {
    // Reads the flag from the context, which holds it for all the actions sharing that context.
    return context_->didOpenAnotherApplication();
}

void ZADOpener::setDidOpenAnotherApplication(bool opened) {
    DCHECK_ON_MAIN_THREAD();
    // The flag is stored on the shared context, so each action sees the new value.
    context_->setDidOpenAnotherApplication(opened);
}
