/*
 * Routes a page's "click", "open" and "fetchAppStore" messages to the opener. Small helpers read
 * the text parameters "u", "o" and "custom_close" into a URL, an orientation mask and a flag, and
 * each message handler builds its call from those. A click pings its tracker only for web URLs,
 * under a limiter of its own. A store fetch has its own limiter. An open picks a sub-action by its
 * "a" parameter and runs it through the opener's cap, on the expand limiter or the app-opening
 * limiter.
 */
#include "ads/render/opener/ZADOpenerZMSGHandler.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/public/ZADInAppPurchase.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIInterfaceOrientation.h"

#include <cstdlib>
#include <sstream>

using namespace ZADNSURLUtilities;

const ZADZMSGHandler::ActionTable& ZADOpenerZMSGHandler::actionBlockDictionary() const {
    // Built once, on the first call, and shared by every handler after that.
    static const ActionTable table{
        {"click", action(&ZADOpenerZMSGHandler::adViewDidReceiveClickNotification)},
        {"open", action(&ZADOpenerZMSGHandler::adViewDidReceiveOpenNotification)},
        {"fetchAppStore", action(&ZADOpenerZMSGHandler::adViewFetchInAppStore)},
    };
    return table;
}

std::shared_ptr<NSURL> ZADOpenerZMSGHandler::URLFromParams(const Parameters& parameters) {
    const auto* text = valueForKey(parameters, "u");
    // A missing "u" gives null without parsing anything.
    return text ? NSURL::URLWithString(*text) : nullptr;
}

// "p" allows both portraits and "l" both landscapes. "c" keeps the family the status bar shows
// now. A missing or unknown value allows every orientation.
unsigned ZADOpenerZMSGHandler::orientationFromParams(const Parameters& parameters) {
    const auto* text = valueForKey(parameters, "o");
    constexpr unsigned portrait =
        UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown;
    constexpr unsigned landscape =
        UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight;
    if (!text) {
        return UIInterfaceOrientationMaskAll;
    }
    if (*text == "p") {
        return portrait;
    }
    if (*text == "l") {
        return landscape;
    }
    // A status bar in either landscape orientation yields both landscape masks; any other gives
    // both portraits.
    if (*text == "c") {
        return UIInterfaceOrientationIsLandscape(
                   UIApplication::sharedApplication()->statusBarOrientation())
                   ? landscape
                   : portrait;
    }
    return UIInterfaceOrientationMaskAll;
}

bool ZADOpenerZMSGHandler::shouldUseCustomClose(const Parameters& parameters) {
    const auto* text = valueForKey(parameters, "custom_close");
    // Only the exact text "1" turns the custom close on; "true" does not.
    return text && *text == "1";
}

std::shared_ptr<NSURL>
ZADOpenerZMSGHandler::gestureClickURL(const std::shared_ptr<NSURL>& URL) const {
    auto slot = opener_->slot();
    // With no slot, the URL goes out as it came.
    return slot ? slot->gestureClickURLWithURL(URL) : URL;
}

void ZADOpenerZMSGHandler::adViewDidReceiveClickNotification(const std::shared_ptr<ZADAdView>&,
                                                             const Parameters& parameters) {
    auto URL = URLFromParams(parameters);
    if (!URL) {
        return;
    }
    // A page must not have the engine request anything but web addresses.
    if (!zad_isWebURL(*URL)) {
        // Refusals log only while the shared log limiter admits them, so a page repeating bad
        // clicks cannot flood the log.
        if (logLimiter().admit()) {
            NSLog("ZADOpenerZMSGHandler: a click URL that is not a web URL is not pinged");
        }
        return;
    }
    // A ping past the limit is dropped without a log.
    if (clickPingLimiter_.admit()) {
        ZADClickTrackerCollection::sharedInstance()->trackURL(gestureClickURL(URL));
    }
}

void ZADOpenerZMSGHandler::adViewFetchInAppStore(const std::shared_ptr<ZADAdView>&,
                                                 const Parameters& parameters) {
    const auto* productID = valueForKey(parameters, "product_id");
    // A missing product_id takes no place under the limiter, since admit is only asked when the
    // identifier is there.
    if (productID && storeFetchLimiter_.admit()) {
        opener_->fetchInAppStoreForProductID(*productID);
    }
}

void ZADOpenerZMSGHandler::adViewDidReceiveOpenNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    using Member =
        void (ZADOpenerZMSGHandler::*)(const std::shared_ptr<ZADAdView>&, const Parameters&);
    // How an "open" sub-action runs: its handler member, which cap applies, and the rich-media
    // call name passed with it to the opener.
    struct SubAction {
        Member member;
        bool expands;      // the ad's own screen over the app, not another application
        const char* MRAID; // the rich-media call a page waits on, or null
    };
    static const std::map<std::string, SubAction> subActions = {
        {"in_app_store", {&ZADOpenerZMSGHandler::adViewActionOpenInAppStore, false, nullptr}},
        {"in_app_purchase", {&ZADOpenerZMSGHandler::adViewActionOpenInAppPurchase, false, nullptr}},
        {"browser", {&ZADOpenerZMSGHandler::adViewActionOpenLink, false, "open"}},
        {"webapp", {&ZADOpenerZMSGHandler::adViewActionOpenWebApp, true, "expand"}},
        {"expand", {&ZADOpenerZMSGHandler::adViewActionExpand, true, "expand"}},
        {"video", {&ZADOpenerZMSGHandler::adViewActionOpenBrowser, false, "playVideo"}},
        {"call", {&ZADOpenerZMSGHandler::adViewActionOpenApp, false, nullptr}},
        {"app", {&ZADOpenerZMSGHandler::adViewActionOpenApp, false, nullptr}},
    };
    // A missing or unknown "a" opens an app, as "app" and "call" do.
    static const SubAction otherApp{&ZADOpenerZMSGHandler::adViewActionOpenApp, false, nullptr};
    const auto* name = valueForKey(parameters, "a");
    auto found = name ? subActions.find(*name) : subActions.end();
    const SubAction& subAction = found == subActions.end() ? otherApp : found->second;
    // Each leaves for another application or puts a screen over this one; an expanded ad,
    // which a creative could otherwise expand and close without end, has a cap of its own.
    // Only what the opener lets through takes a place under it.
    opener_->callUnderCapForMRAIDAction(subAction.expands ? expandLimiter_ : *appOpeningLimiter_,
                                        subAction.MRAID,
                                        [&] { (this->*subAction.member)(adView, parameters); });
}

void ZADOpenerZMSGHandler::adViewActionOpenInAppStore(const std::shared_ptr<ZADAdView>&,
                                                      const Parameters& parameters) {
    const auto* productID = valueForKey(parameters, "product_id");
    if (!productID) {
        return;
    }
    // A missing wait_for_fetch waits, and so does "true"; any other text, "false" or "1" alike,
    // shows the sheet at once. The fallback URL may be null.
    const auto* wait = valueForKey(parameters, "wait_for_fetch");
    opener_->openInAppStoreWithProductIDFallbackURLShouldWaitForFetch(
        *productID, URLFromParams(parameters), !wait || *wait == "true");
}

void ZADOpenerZMSGHandler::adViewActionOpenInAppPurchase(const std::shared_ptr<ZADAdView>&,
                                                         const Parameters& parameters) {
    const auto* productID = valueForKey(parameters, "product_id");
    if (!productID) {
        return;
    }
    const auto* quantityText = valueForKey(parameters, "quantity");
    // A missing or non-numeric quantity reads as 0, and quantityIsValid alone decides whether it
    // goes on.
    const long quantity = quantityText ? std::strtol(quantityText->c_str(), nullptr, 10) : 0;
    if (!ZADInAppPurchase::quantityIsValid(quantity)) {
        return;
    }
    std::vector<std::string> reportURLs;
    if (const auto* reports = valueForKey(parameters, "report_urls")) {
        // The report URLs are split on whitespace: "a b" gives two entries, and an empty value
        // gives none.
        std::istringstream pieces(*reports);
        for (std::string piece; pieces >> piece;) {
            reportURLs.push_back(piece);
        }
    }
    opener_->openInAppPurchaseQuantityReportingURLStringFormats(*productID, quantity, reportURLs);
}

void ZADOpenerZMSGHandler::adViewActionOpenLink(const std::shared_ptr<ZADAdView>&,
                                                const Parameters& parameters) {
    // A link that does not parse goes to the opener too: the page hears of its refusal.
    opener_->openLinkSupportedOrientations(URLFromParams(parameters),
                                           orientationFromParams(parameters));
}

void ZADOpenerZMSGHandler::adViewActionOpenBrowser(const std::shared_ptr<ZADAdView>&,
                                                   const Parameters& parameters) {
    // Unlike a link, a browser open with no parsable URL never reaches the opener.
    if (auto URL = URLFromParams(parameters)) {
        opener_->openBrowserToURLSupportedOrientations(URL, orientationFromParams(parameters));
    }
}

void ZADOpenerZMSGHandler::adViewActionOpenWebApp(const std::shared_ptr<ZADAdView>&,
                                                  const Parameters& parameters) {
    const unsigned orientations = orientationFromParams(parameters);
    const bool customClose = shouldUseCustomClose(parameters);
    // A link that does not parse still goes to the opener, which refuses it: an expand
    // waits on its answer.
    if (valueForKey(parameters, "u")) {
        opener_->openWebAppSupportedOrientationsUsingCustomClose(URLFromParams(parameters),
                                                                 orientations, customClose);
    } else if (const auto* HTML = valueForKey(parameters, "html")) {
        opener_->openWebAppWithHTMLSupportedOrientationsUsingCustomClose(*HTML, orientations,
                                                                         customClose);
    }
}

void ZADOpenerZMSGHandler::adViewActionExpand(const std::shared_ptr<ZADAdView>&,
                                              const Parameters& parameters) {
    opener_->expandToWebAppWithSupportedOrientationsUsingCustomClose(
        orientationFromParams(parameters), shouldUseCustomClose(parameters));
}

void ZADOpenerZMSGHandler::adViewActionOpenApp(const std::shared_ptr<ZADAdView>&,
                                               const Parameters& parameters) {
    // App opens, unlike browser and link opens, pass through the slot's gesture click URL.
    if (auto URL = URLFromParams(parameters)) {
        opener_->openApp(gestureClickURL(URL));
    }
}
