/*
 * Carries out the opens an ad page can ask for. These are: other apps by URL, with a confirmation
 * for some schemes; store sheets, which can be prefetched and cached; in-app purchases; the in-app
 * browser; web-app, expanded and resized overlays; saving pictures; calendar events; and mail or
 * message composers. Opens first pass auto-click protection. Screens are presented from
 * presentingViewController, mostly through an overlay proxy tied to the slot. A click is counted
 * through didOpenInApp or didOpenExternalApp, which ping the slot's click URLs and tell the
 * delegate, and each open calls them only on its success path. Alerts, pictures, event editors and
 * composers report back through the delegate methods at the end.
 */
#include "ads/render/ZADOpener.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/core/ZADSlot+InAppPurchase.h"
#include "ads/core/ZADSlot.h"
#include "ads/render/UIViewController+ZADPresentation.h"
#include "ads/render/ZADAdView.h"
#include "ads/render/ZADBrowserViewController.h"
#include "ads/render/ZADExpandedAdAppViewController.h"
#include "ads/render/ZADInAppPurchase.h"
#include "ads/render/ZADMRAIDCalendarProperties.h"
#include "ads/render/ZADMRAIDPicture.h"
#include "ads/render/ZADMRAIDResizeOverlayPresenter.h"
#include "ads/render/ZADMRAIDResizeProperties.h"
#include "ads/render/ZADMailComposeDelegateProxy.h"
#include "ads/render/ZADMessageComposeDelegateProxy.h"
#include "ads/render/ZADOpenerDelegate.h"
#include "ads/render/ZADOverlayProxy.h"
#include "ads/render/ZADSKStoreProductViewControllerDelegate.h"
#include "ads/render/ZADSupplementalAdAppViewController.h"
#include "ads/render/ZADViewController.h"
#include "ads/signals/ZADApplication.h"
#include "platform/dispatch/dispatch.h"
#include "platform/eventkit/EKEvent.h"
#include "platform/eventkit/EKEventEditViewController.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/messageui/MFMessageComposeViewController.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cstdlib>

using namespace ZADNSURLUtilities;

bool ZADOpener::shouldPerformOpenAction() {
    // With no protection object, or with protection switched off, the open goes ahead.
    if (!autoClickProtection_ || !autoClickProtection_->enabled()) {
        return true;
    }
    auto adView = adView_.lock();
    // A touch on the ad view counts as user interaction; if the ad view is gone, there is no
    // touch.
    if (adView && adView->isTouched()) {
        return true;
    }
    // Otherwise the attempt is reported as spam, with the ad's debug text (none if the ad view is
    // gone) and the current navigation URL, and the open is refused.
    autoClickProtection_->reportSpamOpenActionWithAdDebugDialogStringNavigationURLString(
        adView ? adView->adDebugDialogString() : std::nullopt, navigationURL_);
    return false;
}

bool ZADOpener::shouldPerformOpenActionWithOrientations(unsigned orientations) {
    // The masks are intersected. For example, a landscape-only request against a portrait-only
    // window gives 0. It is refused before protection is consulted, so no spam report is made.
    if ((orientations &
         ZADApplication::sharedInstance()->mainWindowSupportedInterfaceOrientations()) == 0) {
        return false;
    }
    return shouldPerformOpenAction();
}

void ZADOpener::openApp(const std::shared_ptr<NSURL>& URL) {
    if (!URL || !shouldPerformOpenAction()) {
        return;
    }
    // Schemes that need confirmation ask the user first, unless this exact URL was already
    // confirmed. The alert's confirm button calls openApp again, which then passes this check
    // through allowedAppURLs_.
    if (auto message = confirmationMessageForURL(*URL);
        message && !allowedAppURLs_.contains(URL->absoluteString())) {
        confirmClickToURLMessage(URL, *message);
        return;
    }
    // The platform is asked first: a link no application here can open leaves nothing,
    // so it is no click, and nothing waits for the user to come back. The platform takes
    // the URL at once; the click is recorded right after, on the same turn of the run loop.
    if (!UIApplication::sharedApplication()->openURL(URL->absoluteString())) {
        ZADLogger::sharedInstance()->logPublicMessage(kCannotOpenAppMessage);
        return;
    }
    // Counted as an external-app click: the click URLs are pinged and the delegate is told. The
    // slot then gets two notices, the general one and the click-caused one, and
    // didOpenAnotherApplication_ is set between them.
    didOpenExternalApp();
    if (auto slot = slot_.lock()) {
        slot->adWillLeaveApplication();
    }
    didOpenAnotherApplication_ = true;
    if (auto slot = slot_.lock()) {
        slot->willLeaveAppDueToClick();
    }
}

std::optional<std::string> ZADOpener::confirmationMessageForURL(const NSURL& URL) {
    // When the key is stored, its dictionary of scheme to button title replaces the built-in list
    // entirely. A stored value that is not a dictionary means that no scheme asks.
    const PlistValue setting =
        NSUserDefaults::standardUserDefaults()->objectForKey(kClickthroughConfirmSchemesKey);
    if (setting.isNull()) {
        // By default only tel and facetime links ask, with the confirm button titled Call or
        // FaceTime.
        static const std::map<std::string, std::string> builtIn = {{"tel", "Call"},
                                                                   {"facetime", "FaceTime"}};
        auto found = builtIn.find(URL.scheme());
        return found == builtIn.end() ? std::nullopt : std::optional(found->second);
    }
    const auto* schemes = setting.dictionary();
    if (!schemes) {
        return std::nullopt;
    }
    auto found = schemes->find(URL.scheme());
    // A scheme mapped to a value that is not a string asks nothing.
    if (found == schemes->end() || !found->second.string()) {
        return std::nullopt;
    }
    return *found->second.string();
}

void ZADOpener::confirmClickToURLMessage(const std::shared_ptr<NSURL>& URL,
                                         const std::string& message) {
    const std::string text = URL->absoluteString();
    // The alert shows the URL without its scheme: "tel:123" shows "123". A URL with no colon is
    // shown whole.
    const size_t colon = text.find(':');
    auto alert = UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "", colon == std::string::npos ? text : text.substr(colon + 1), self<ZADOpener>(), "Cancel",
        {message});
    // The alert's address is the key, so the button callback can find its URL. The entry is kept
    // until a button is pressed.
    confirmationAlertURLs_[alert.get()] = URL;
    alert->show();
}

void ZADOpener::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    auto found = confirmationAlertURLs_.find(&alertView);
    if (found == confirmationAlertURLs_.end()) {
        return;
    }
    auto URL = found->second;
    // The entry is erased before acting, so a repeated callback from the same alert finds nothing.
    confirmationAlertURLs_.erase(found);
    // The one other button follows the cancel button.
    if (buttonIndex == alertView.cancelButtonIndex() + 1) {
        // The URL is allowed before reopening, so openApp skips the confirmation this time;
        // auto-click protection is still checked again.
        allowedAppURLs_.insert(URL->absoluteString());
        openApp(URL);
    }
}

void ZADOpener::openInAppStoreWithProductIDFallbackURLShouldWaitForFetch(
    const std::string& productID, const std::shared_ptr<NSURL>& fallbackURL,
    bool shouldWaitForFetch) {
    if (!shouldPerformOpenAction()) {
        return;
    }
    // A prefetched sheet is used once: it is taken out of the cache, bound to the slot and shown
    // without loading again.
    if (auto cached = std::find_if(cachedStoreSheets_.begin(), cachedStoreSheets_.end(),
                                   [&](const auto& entry) { return entry.first == productID; });
        cached != cachedStoreSheets_.end()) {
        auto sheet = std::move(cached->second);
        cachedStoreSheets_.erase(cached);
        attachToSlot(sheet);
        presentStoreSheet(sheet);
        return;
    }
    auto sheet = SKStoreProductViewController::init();
    attachToSlot(sheet);
    // The load's answer holds the sheet until it comes: a sheet waiting for it is on no
    // screen yet.
    loadProductCompletion(
        sheet, productID,
        [weak = weakSelf<ZADOpener>(), sheet, fallbackURL, shouldWaitForFetch](bool loaded) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // If the load succeeded, the sheet is shown now only when the caller waited; otherwise
            // it was already presented below.
            if (loaded) {
                if (shouldWaitForFetch) {
                    self->presentStoreSheet(sheet);
                }
                return;
            }
            // If the load failed, and only while the sheet is the screen currently presented, it
            // is finished through its delegate and the fallback URL is opened. A null fallback
            // opens nothing, since openApp returns on null.
            auto presenting = sheet->presentingViewController();
            if (presenting && presenting->presentedViewController() == sheet) {
                if (auto delegate = sheet->delegate()) {
                    delegate->productViewControllerDidFinish(*sheet);
                }
                self->openApp(fallbackURL);
            }
        });
    // Without waiting, the sheet is shown at once and its content arrives later.
    if (!shouldWaitForFetch) {
        presentStoreSheet(sheet);
    }
}

void ZADOpener::fetchInAppStoreForProductID(const std::string& productID) {
    // No prefetch is made for an ID that is already cached or loading, or while
    // kMaximumCachedStoreSheets loads are under way.
    const bool cached = std::any_of(cachedStoreSheets_.begin(), cachedStoreSheets_.end(),
                                    [&](const auto& entry) { return entry.first == productID; });
    // A page must not have the engine load (and keep) sheets without end.
    if (cached || storeSheetsLoading_.contains(productID) ||
        storeSheetsLoading_.size() >= kMaximumCachedStoreSheets) {
        return;
    }
    storeSheetsLoading_.insert(productID);
    auto sheet = SKStoreProductViewController::init();
    loadProductCompletion(sheet, productID,
                          [weak = weakSelf<ZADOpener>(), sheet, productID](bool loaded) {
                              auto self = weak.lock();
                              if (!self) {
                                  return;
                              }
                              self->storeSheetsLoading_.erase(productID);
                              if (!loaded) {
                                  return;
                              }
                              auto& cache = self->cachedStoreSheets_;
                              // The cache keeps arrival order. When it is full, the oldest sheet
                              // is dropped: if the cap were 3 with A, B and C cached, loading D
                              // would leave B, C and D.
                              if (cache.size() == kMaximumCachedStoreSheets) {
                                  cache.erase(cache.begin());
                              }
                              cache.emplace_back(productID, sheet);
                          });
}

void ZADOpener::attachToSlot(const std::shared_ptr<SKStoreProductViewController>& sheet) const {
    // presentStoreSheet later looks up this proxy by the sheet, so a sheet without it cannot be
    // shown. The shared store delegate handles the sheet's finish.
    ZADOverlayProxy::initWithViewController(sheet)->setSlot(slot_);
    sheet->setDelegate(ZADSKStoreProductViewControllerDelegate::sharedInstance());
}

void ZADOpener::loadProductCompletion(const std::shared_ptr<SKStoreProductViewController>& sheet,
                                      const std::string& productID,
                                      std::function<void(bool loaded)> completion) {
    // The store's item identifier is the identifier's whole-number value.
    const long long item = std::strtoll(productID.c_str(), nullptr, 10);
    sheet->loadProductWithParametersCompletionBlock(
        {{SKStoreProductParameterITunesItemIdentifier, std::to_string(item)}},
        [completion = std::move(completion)](bool loaded, const std::shared_ptr<NSError>&) {
            completion(loaded);
        });
}

void ZADOpener::presentStoreSheet(const std::shared_ptr<SKStoreProductViewController>& sheet) {
    auto proxy = ZADOverlayProxy::overlayProxyForViewController(sheet);
    auto from = presentingViewController();
    // With no proxy or no screen to present from, nothing is shown and no click counts.
    if (!proxy || !from) {
        return;
    }
    // The click is counted only in the completion, once the sheet is on screen and while the
    // opener still exists.
    proxy->presentFromViewControllerCompletion(from, [weak = weakSelf<ZADOpener>()] {
        if (auto self = weak.lock()) {
            self->didOpenInApp();
        }
    });
}

void ZADOpener::openInAppPurchaseQuantityReportingURLStringFormats(
    const std::string& productID, long quantity,
    const std::vector<std::string>& reportingURLStringFormats) {
    auto slot = this->slot();
    if (!slot || !shouldPerformOpenAction()) {
        return;
    }
    // The purchase gets the current screen only when it is a ZADViewController; otherwise the cast
    // gives null.
    auto purchase = ZADInAppPurchase::initWithViewController(
        std::dynamic_pointer_cast<ZADViewController>(viewController()));
    purchase->setProductID(productID);
    purchase->setQuantity(quantity);
    purchase->setReportingURLStringFormats(reportingURLStringFormats);
    ZADSlotInAppPurchase::didReceiveInAppPurchase(*slot, purchase);
    // Handing the purchase to the slot counts as the click at once, without waiting for any
    // screen.
    didOpenInApp();
}

void ZADOpener::openBrowserToURLSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                                      unsigned supportedOrientations) {
    if (!shouldPerformOpenActionWithOrientations(supportedOrientations)) {
        return;
    }
    auto from = presentingViewController();
    if (!canOpenContent(URL) || !from) {
        return;
    }
    // Only web links open in the browser; other schemes are logged and dropped.
    if (!zad_isWebURL(*URL)) {
        NSLog("ZADOpener: %@ is no web page; the browser does not open",
              NSLogExcerpt(URL->absoluteString()));
        return;
    }
    auto browser = ZADBrowserViewController::init();
    browser->setSupportedInterfaceOrientations(supportedOrientations);
    browser->setSlot(slot_);
    browser->loadReferringURL(URL, referringURL_);
    presentThenDidOpen(browser, from);
}

void ZADOpener::openWebAppSupportedOrientationsUsingCustomClose(const std::shared_ptr<NSURL>& URL,
                                                                unsigned supportedOrientations,
                                                                bool useCustomClose) {
    auto from = openWebAppFrom(supportedOrientations);
    if (!from || !canOpenContent(URL)) {
        return;
    }
    if (!zad_isWebURL(*URL)) {
        NSLog("ZADOpener: %@ is no web page; the web app does not open",
              NSLogExcerpt(URL->absoluteString()));
        return;
    }
    // An open from inside a resized ad stops the resize's later dismissal from reporting the
    // default state. When the ad is not resized, this does nothing.
    disableAutoCollapseForResize();
    auto overlay = overlayWithOrientationsUseCustomClose(supportedOrientations, useCustomClose);
    overlay->load(URL);
    presentThenDidOpen(overlay, from);
}

void ZADOpener::openWebAppWithHTMLSupportedOrientationsUsingCustomClose(
    const std::string& HTML, unsigned supportedOrientations, bool useCustomClose) {
    auto from = openWebAppFrom(supportedOrientations);
    if (!from) {
        return;
    }
    disableAutoCollapseForResize();
    auto overlay = overlayWithOrientationsUseCustomClose(supportedOrientations, useCustomClose);
    // The HTML is loaded with no base URL, so relative links in it have nothing to resolve
    // against.
    overlay->loadHTMLBaseURL(HTML, nullptr);
    presentThenDidOpen(overlay, from);
}

std::shared_ptr<UIViewController> ZADOpener::openWebAppFrom(unsigned supportedOrientations) {
    if (!shouldPerformOpenActionWithOrientations(supportedOrientations)) {
        // Refusal by orientation or by protection gives the page the same MRAID error for
        // "expand". A missing screen to present from returns null without any error.
        reportMRAIDErrorAction(
            "Expanding an ad is not allowed until the user interacts with the ad.", "expand");
        return nullptr;
    }
    return presentingViewController();
}

void ZADOpener::configureOverlayOrientationsUsingCustomClose(ZADAdAppViewController& overlay,
                                                             unsigned supportedOrientations,
                                                             bool useCustomClose) const {
    overlay.setSupportedInterfaceOrientations(supportedOrientations);
    overlay.setSlot(slot_);
    overlay.setUseCustomClose(useCustomClose);
}

std::shared_ptr<ZADSupplementalAdAppViewController>
ZADOpener::overlayWithOrientationsUseCustomClose(unsigned supportedOrientations,
                                                 bool useCustomClose) const {
    auto overlay = ZADSupplementalAdAppViewController::init();
    configureOverlayOrientationsUsingCustomClose(*overlay, supportedOrientations, useCustomClose);
    return overlay;
}

void ZADOpener::reportMRAIDErrorAction(const std::string& message,
                                       const std::string& action) const {
    auto slot = slot_.lock();
    // With no slot, ad or handler, the error goes nowhere.
    auto handler = slot && slot->ad() ? slot->ad()->MRAIDEventHandler() : nullptr;
    if (handler) {
        handler->handleErrorAction(message, action);
    }
}

void ZADOpener::expandToWebAppWithSupportedOrientationsUsingCustomClose(
    unsigned supportedOrientations, bool useCustomClose) {
    auto from = openWebAppFrom(supportedOrientations);
    auto adView = adView_.lock();
    if (!from || !canOpenContent(adView)) {
        return;
    }
    // An ad already shown full screen does not expand; a resized one does, and its resize no
    // longer returns it to "default" when it ends.
    if (std::dynamic_pointer_cast<ZADViewController>(viewController())) {
        if (!resizePresenter()) {
            return;
        }
        disableAutoCollapseForResize();
    }
    auto expanded = ZADExpandedAdAppViewController::initWithAdView(adView);
    configureOverlayOrientationsUsingCustomClose(*expanded, supportedOrientations, useCustomClose);
    std::weak_ptr<ZADAdView> weakAdView = adView;
    // On dismissal the page hears "collapsed", then the "default" state.
    expanded->setDismissalCompletion([weakAdView] {
        if (auto adView = weakAdView.lock()) {
            adView->dispatchSDKEventParameters("collapsed", std::nullopt);
            adView->dispatchSDKEventParameters(
                "onStateChanged", PlistValue::Dictionary{{"state", PlistValue("default")}});
        }
    });
    const bool presented = expanded->presentFromViewControllerCompletion(from, [weakAdView] {
        if (auto adView = weakAdView.lock()) {
            adView->dispatchSDKEventParameters(
                "onStateChanged", PlistValue::Dictionary{{"state", PlistValue("expanded")}});
        }
    });
    // A screen the platform refused never showed: no click.
    if (presented) {
        // The page hears "expanding" now, and the "expanded" state only once the presentation
        // completes.
        adView->dispatchSDKEventParameters("expanding", std::nullopt);
        didOpenInApp();
    }
}

std::shared_ptr<ZADMRAIDResizeOverlayPresenter> ZADOpener::resizePresenter() const {
    auto screen = std::dynamic_pointer_cast<ZADViewController>(viewController());
    // Returns null when the current screen is not a ZADViewController or its presenter is not a
    // resize presenter.
    return std::dynamic_pointer_cast<ZADMRAIDResizeOverlayPresenter>(screen ? screen->presenter()
                                                                            : nullptr);
}

void ZADOpener::disableAutoCollapseForResize() {
    if (auto resize = resizePresenter()) {
        resize->setDismissToDefaultState(false);
    }
}

void ZADOpener::tellResized(ZADAdView& adView, const ZADMRAIDResizeProperties& properties) {
    // The state is sent first, then the width and height of the properties given.
    adView.dispatchSDKEventParameters("onStateChanged",
                                      PlistValue::Dictionary{{"state", PlistValue("resized")}});
    adView.dispatchSDKEventParameters(
        "onSizeChanged", PlistValue::Dictionary{{"width", PlistValue(properties.size().width)},
                                                {"height", PlistValue(properties.size().height)}});
}

void ZADOpener::openWebAppWithResizeProperties(
    const std::shared_ptr<ZADMRAIDResizeProperties>& properties) {
    if (!shouldPerformOpenAction()) {
        reportMRAIDErrorAction(
            "Resizing an ad is not allowed until the user interacts with the ad.", "resize");
        return;
    }
    auto adView = adView_.lock();
    if (!canOpenContent(adView)) {
        return;
    }
    // Already on an engine screen, only a resize can be adjusted in place; any other screen
    // ignores the request.
    if (auto screen = std::dynamic_pointer_cast<ZADViewController>(viewController())) {
        auto resize = resizePresenter();
        if (!resize) {
            return;
        }
        // Resized already: the new properties (when valid) move the ad; no new click.
        resize->setResizeProperties(properties);
        resize->repositionContentIfNeeded();
        // The close position and the page are updated only from the properties the presenter holds
        // after setResizeProperties and repositioning.
        const auto& accepted = resize->resizeProperties();
        if (auto adApp = std::dynamic_pointer_cast<ZADAdAppViewController>(screen);
            adApp && accepted) {
            adApp->setCustomClosePosition(accepted->customClosePosition());
        }
        if (accepted) {
            tellResized(*adView, *accepted);
        }
        return;
    }
    auto from = presentingViewController();
    // The resize presenter is made from the ad view's superview, so an ad that is in no view does
    // not resize.
    auto superview = adView->superview();
    if (!from || !superview) {
        return;
    }
    auto expanded = ZADExpandedAdAppViewController::initWithAdView(adView);
    // The resize overlay allows all orientations and uses a custom close; the close region follows
    // the accepted customClosePosition.
    configureOverlayOrientationsUsingCustomClose(*expanded, UIInterfaceOrientationMaskAll, true);
    auto presenter = ZADMRAIDResizeOverlayPresenter::initWithReferenceView(superview);
    auto slot = slot_.lock();
    presenter->setMRAIDEventHandler(slot && slot->ad() ? slot->ad()->MRAIDEventHandler() : nullptr);
    presenter->setResizeProperties(properties);
    expanded->setPresenter(presenter);
    if (const auto& accepted = presenter->resizeProperties()) {
        expanded->setCustomClosePosition(accepted->customClosePosition());
    }
    std::weak_ptr<ZADAdView> weakAdView = adView;
    std::weak_ptr<ZADMRAIDResizeOverlayPresenter> weakPresenter = presenter;
    const bool presented =
        expanded->presentFromViewControllerCompletion(from, [weakAdView, weakPresenter] {
            auto presenter = weakPresenter.lock();
            auto adView = weakAdView.lock();
            if (presenter && adView && presenter->resizeProperties()) {
                tellResized(*adView, *presenter->resizeProperties());
            }
        });
    // Invalid properties (reported to the page) or a refused screen never showed: no click,
    // and no return to "default" from a state the page never reached.
    if (!presented) {
        return;
    }
    // The dismissal completion is set only after a successful presentation. It returns the page to
    // "default" only while dismissToDefaultState is still true, which a later web app or expand
    // turns off.
    expanded->setDismissalCompletion([weakAdView, weakPresenter] {
        auto presenter = weakPresenter.lock();
        auto adView = weakAdView.lock();
        if (presenter && adView && presenter->dismissToDefaultState()) {
            adView->dispatchSDKEventParameters(
                "onStateChanged", PlistValue::Dictionary{{"state", PlistValue("default")}});
        }
    });
    didOpenInApp();
}

void ZADOpener::openPromptToStorePictureAtURL(const std::shared_ptr<NSURL>& URL) {
    auto adView = adView_.lock();
    // Saving a picture needs a real touch on the ad view, whether or not auto-click protection is
    // enabled.
    if (!adView || !adView->isTouched()) {
        reportMRAIDErrorAction(
            "Saving pictures is not allowed until the user interacts with the ad.", "storePicture");
        return;
    }
    const std::string key = URL ? URL->absoluteString() : "";
    // Pending downloads are keyed by the URL text, so a repeat request for a picture already in
    // progress is ignored.
    if (pendingPictureDownloads_.contains(key)) {
        return;
    }
    // Only web pictures: a page must not have this machine's files copied into the album;
    // nor may it stack questions without end.
    auto picture = pendingPictureDownloads_.size() < kMaximumPendingPictures
                       ? ZADMRAIDPicture::initWithURL(URL)
                       : nullptr;
    if (!picture) {
        reportMRAIDErrorAction("Could not initialize picture download.", "storePicture");
        return;
    }
    picture->setDelegate(std::static_pointer_cast<ZADMRAIDPictureDelegate>(self<ZADOpener>()));
    // The map holds the picture until its delegate reports success or failure.
    pendingPictureDownloads_[key] = picture;
    picture->storeInPhotoAlbum();
}

void ZADOpener::MRAIDPictureDidStorePictureWithURL(ZADMRAIDPicture& picture,
                                                   const std::shared_ptr<NSURL>&) {
    const auto& URL = picture.pictureURL();
    // The entry is found by the picture's own URL, the same key that was used when it was added.
    pendingPictureDownloads_.erase(URL ? URL->absoluteString() : "");
}

void ZADOpener::MRAIDPictureFailedToStorePictureWithURLMessage(ZADMRAIDPicture& picture,
                                                               const std::shared_ptr<NSURL>&,
                                                               const std::string& message) {
    const auto& URL = picture.pictureURL();
    pendingPictureDownloads_.erase(URL ? URL->absoluteString() : "");
    // The failure message is passed on to the page as an MRAID error for "storePicture".
    reportMRAIDErrorAction(message, "storePicture");
}

void ZADOpener::openCalendarWithDictionary(const ZADNotification::Parameters& dictionary) {
    auto editor = EKEventEditViewController::init();
    auto store = EKEventStore::init();
    auto properties = ZADMRAIDCalendarProperties::initWithDictionary(dictionary);
    if (!shouldPerformOpenAction()) {
        reportMRAIDErrorAction(
            "Creating calendar events is not allowed until the user interacts with the ad.",
            "createCalendarEvent");
        return;
    }
    auto event = EKEvent::eventWithEventStore(store);
    // Missing text fields become empty strings; the dates are passed on as the properties give
    // them.
    event->setTitle(properties->eventDescription().value_or(""));
    event->setNotes(properties->summary().value_or(""));
    event->setLocation(properties->location().value_or(""));
    event->setStartDate(properties->startTime());
    event->setEndDate(properties->endTime());
    auto proxy = ZADOverlayProxy::initWithViewController(editor);
    proxy->setSlot(slot_);
    proxy->setOpener(self<ZADOpener>());
    editor->setEditViewDelegate(
        std::static_pointer_cast<EKEventEditViewDelegate>(self<ZADOpener>()));
    editor->setEvent(event);
    editor->setEventStore(store);
    // canceled holds the ad view weakly and tells the page through its onCalendarEventCanceled
    // notification.
    const auto canceled = [weakAdView = adView_] {
        if (auto adView = weakAdView.lock()) {
            adView->postJSNotificationUserInfo("onCalendarEventCanceled", std::nullopt);
        }
    };
    switch (EKEventStore::authorizationStatusForEntityType(EKEntityType::Event)) {
    case EKAuthorizationStatus::NotDetermined:
        // On first use the platform asks the user for access. The answer is moved to the main
        // thread before any UI is touched. Denial counts as a cancel, and the editor is shown only
        // if the opener still exists.
        store->requestAccessToEntityTypeCompletion(
            EKEntityType::Event, [weak = weakSelf<ZADOpener>(), editor, store,
                                  canceled](bool granted, const std::shared_ptr<NSError>&) {
                ZADRunOnMainThread([weak, editor, store, canceled, granted] {
                    if (!granted) {
                        canceled();
                        return;
                    }
                    store->reset();
                    if (auto self = weak.lock()) {
                        self->presentEventEditor(editor);
                    }
                });
            });
        break;
    case EKAuthorizationStatus::Authorized:
        presentEventEditor(editor);
        break;
    case EKAuthorizationStatus::Restricted:
    case EKAuthorizationStatus::Denied:
        // When access is restricted or denied, the page hears a cancel and no editor is shown.
        canceled();
        break;
    }
}

void ZADOpener::presentEventEditor(const std::shared_ptr<EKEventEditViewController>& editor) {
    auto proxy = ZADOverlayProxy::overlayProxyForViewController(editor);
    auto from = presentingViewController();
    if (!proxy || !from) {
        return;
    }
    // Presentation is checked afterwards. If nothing presents the editor, the proxy drops its
    // opener and no click counts.
    proxy->presentFromViewControllerCompletion(from, nullptr);
    // An editor the platform refused never showed: no click.
    if (editor->presentingViewController()) {
        didOpenInApp();
    } else {
        proxy->setOpener(nullptr);
    }
}

void ZADOpener::eventEditViewControllerDidCompleteWithAction(EKEventEditViewController& controller,
                                                             EKEventEditViewAction) {
    auto editor = controller.self<UIViewController>();
    // Whether the event was saved or canceled, the editor is taken down: through its proxy when it
    // has one, otherwise by the screen that presented it.
    if (auto proxy = ZADOverlayProxy::overlayProxyForViewController(editor)) {
        proxy->relinquishScreenWithCompletion(nullptr);
    } else if (auto presenting = editor->presentingViewController()) {
        presenting->dismissViewControllerAnimatedCompletion(true, nullptr);
    }
}

namespace {

// The link's text after its scheme and colon, up to any "?", percent-decoded when it can be.
std::string addressOf(const NSURL& URL) {
    const std::string text = URL.absoluteString();
    // With no colon, npos + 1 wraps to 0 and the whole text becomes the address.
    const size_t start = text.find(':') + 1;
    const size_t question = text.find('?', start);
    // Example: "sms:123,456?body=Hi" gives "123,456".
    const std::string address =
        text.substr(start, question == std::string::npos ? std::string::npos : question - start);
    // If percent-decoding fails, the raw text is used.
    return NSString::stringByRemovingPercentEncoding(address).value_or(address);
}

// The link's query, keys lower-cased; nothing when the link has no "?".
std::map<std::string, std::string> composerParameters(const NSURL& URL) {
    if (URL.absoluteString().find('?') == std::string::npos) {
        return {};
    }
    return zad_dictionaryFromQueryParametersAndConvertKeysToLowercase(URL, true);
}

} // namespace

void ZADOpener::openEmailComposer(const std::shared_ptr<NSURL>& URL) {
    if (!shouldPerformOpenAction() || !canOpenContent(URL) ||
        !MFMailComposeViewController::canSendMail()) {
        return;
    }
    auto composer = MFMailComposeViewController::init();
    ZADOverlayProxy::initWithViewController(composer)->setSlot(slot_);
    // The composer's delegate is the proxy tied to it, which passes results to this opener and
    // keeps itself alive while it is attached.
    ZADMailComposeDelegateProxy::associatedDelegateProxyForController(composer)
        ->setMailComposeDelegate(self<ZADOpener>());
    // The To line gets the whole address as one recipient; cc and bcc are split on commas, so
    // cc=x,y gives two.
    composer->setToRecipients({addressOf(*URL)});
    const auto parameters = composerParameters(*URL);
    if (auto cc = parameters.find("cc"); cc != parameters.end()) {
        composer->setCcRecipients(NSString::componentsSeparatedByString(cc->second, ","));
    }
    if (auto bcc = parameters.find("bcc"); bcc != parameters.end()) {
        composer->setBccRecipients(NSString::componentsSeparatedByString(bcc->second, ","));
    }
    if (auto subject = parameters.find("subject"); subject != parameters.end()) {
        composer->setSubject(subject->second);
    }
    if (auto body = parameters.find("body"); body != parameters.end()) {
        // The body is always set as plain text.
        composer->setMessageBodyIsHTML(body->second, false);
    }
    presentComposerController(composer);
}

void ZADOpener::openSmsComposer(const std::shared_ptr<NSURL>& URL) {
    if (!shouldPerformOpenAction() || !canOpenContent(URL) ||
        !MFMessageComposeViewController::canSendText()) {
        return;
    }
    auto composer = MFMessageComposeViewController::init();
    ZADOverlayProxy::initWithViewController(composer)->setSlot(slot_);
    ZADMessageComposeDelegateProxy::associatedDelegateProxyForController(composer)
        ->setMessageComposeDelegate(self<ZADOpener>());
    // Recipients are split on commas: "123,456" gives two.
    composer->setRecipients(NSString::componentsSeparatedByString(addressOf(*URL), ","));
    // This machine's message composer has no subject line: only the body is taken.
    const auto parameters = composerParameters(*URL);
    if (auto body = parameters.find("body"); body != parameters.end()) {
        composer->setBody(body->second);
    }
    presentComposerController(composer);
}

void ZADOpener::presentComposerController(const std::shared_ptr<UIViewController>& controller) {
    presentComposerControllerAfterRetries(controller, 0);
}

void ZADOpener::presentComposerControllerAfterRetries(
    const std::shared_ptr<UIViewController>& controller, size_t retries) {
    if (!controller) {
        return;
    }
    // When protection refuses, the composer's delegate proxy is released so that it stops holding
    // itself.
    if (!shouldPerformOpenAction()) {
        releaseComposer(controller);
        return;
    }
    // While the ad's screen takes no touches, presentation is retried every kComposerRetrySeconds,
    // up to kMaximumComposerRetries times. After that it gives up with a log and releases the
    // composer.
    if (auto screen = std::dynamic_pointer_cast<ZADViewController>(viewController());
        screen && !screen->view()->isUserInteractionEnabled()) {
        if (retries == kMaximumComposerRetries) {
            NSLog("ZADOpener: the composer is not shown: the ad's screen took no touches for %@ s",
                  kComposerRetrySeconds * static_cast<double>(kMaximumComposerRetries));
            releaseComposer(controller);
            return;
        }
        // The retry holds the composer strongly but the opener weakly. If the opener is gone
        // meanwhile, the composer's proxy is released.
        dispatch_after(kComposerRetrySeconds, dispatch_get_main_queue(),
                       [weak = weakSelf<ZADOpener>(), controller, retries] {
                           if (auto self = weak.lock()) {
                               self->presentComposerControllerAfterRetries(controller, retries + 1);
                           } else {
                               releaseComposer(controller);
                           }
                       });
        return;
    }
    // A composer that has no proxy yet gets one tied to the slot here.
    auto proxy = ZADOverlayProxy::overlayProxyForViewController(controller);
    if (!proxy) {
        proxy = ZADOverlayProxy::initWithViewController(controller);
        proxy->setSlot(slot_);
    }
    auto from = presentingViewController();
    if (!from) {
        releaseComposer(controller);
        return;
    }
    // The opener is given to the proxy before presenting and taken back if the composer never
    // shows.
    proxy->setOpener(self<ZADOpener>());
    proxy->presentFromViewControllerCompletion(from, nullptr);
    // A composer the platform refused never showed: no click.
    if (controller->presentingViewController()) {
        didOpenInApp();
    } else {
        proxy->setOpener(nullptr);
        releaseComposer(controller);
    }
}

void ZADOpener::mailComposeControllerDidFinishWithResultError(
    MFMailComposeViewController& controller, MFMailComposeResult, const std::shared_ptr<NSError>&) {
    endComposer(controller.self<UIViewController>());
}

void ZADOpener::messageComposeViewControllerDidFinishWithResult(
    MFMessageComposeViewController& controller, MessageComposeResult) {
    endComposer(controller.self<UIViewController>());
}

void ZADOpener::endComposer(const std::shared_ptr<UIViewController>& composer) {
    // This runs on a later main-queue turn, outside the composer's own callback. The delegate
    // proxy is released only once the composer is off screen, or at once if nothing presents it.
    dispatch_async(dispatch_get_main_queue(), [composer] {
        auto release = [composer] { releaseComposer(composer); };
        if (auto proxy = ZADOverlayProxy::overlayProxyForViewController(composer)) {
            proxy->relinquishScreenWithCompletion(release);
        } else if (auto presenting = composer->presentingViewController()) {
            presenting->dismissViewControllerAnimatedCompletion(true, release);
        } else {
            release();
        }
    });
}

void ZADOpener::releaseComposer(const std::shared_ptr<UIViewController>& composer) {
    std::shared_ptr<ZADComposeDelegateProxy> proxy;
    // Only mail and message composers carry delegate proxies; any other controller releases
    // nothing.
    if (auto mail = std::dynamic_pointer_cast<MFMailComposeViewController>(composer)) {
        proxy = std::dynamic_pointer_cast<ZADComposeDelegateProxy>(mail->mailComposeDelegate());
    } else if (auto message = std::dynamic_pointer_cast<MFMessageComposeViewController>(composer)) {
        proxy =
            std::dynamic_pointer_cast<ZADComposeDelegateProxy>(message->messageComposeDelegate());
    }
    if (proxy) {
        proxy->stopProxying();
    }
}

std::shared_ptr<UIViewController> ZADOpener::presentingViewController() const {
    // The stored screen is held weakly, so it may be null here; the presentation helper is always
    // asked with whatever remains.
    return ZADPresentation::zad_viewControllerToPresentFrom(viewController_.lock());
}

void ZADOpener::presentThenDidOpen(const std::shared_ptr<ZADViewController>& screen,
                                   const std::shared_ptr<UIViewController>& from) {
    // A click counts only when the screen reports that it was presented.
    if (screen->presentFromViewControllerCompletion(from, nullptr)) {
        didOpenInApp();
    }
}

// Shared by both kinds of open: the slot is marked clicked and its click URLs are pinged.
void ZADOpener::didOpen() {
    if (auto slot = slot_.lock()) {
        slot->adWasClicked();
        slot->pingClickURLs();
    }
}

void ZADOpener::didOpenInApp() {
    didOpen();
    // The delegate is held weakly; if it is gone, only the slot hears of the click.
    if (auto delegate = delegate_.lock()) {
        delegate->didOpenInApplication(*this);
    }
}

void ZADOpener::didOpenExternalApp() {
    didOpen();
    if (auto delegate = delegate_.lock()) {
        delegate->didLeaveApplication(*this);
    }
}
