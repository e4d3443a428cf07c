/*
 * Carries the debug menu from its first alert to the action a button asks for.
 * showWithAdDebugDialogStringRootViewController keeps the text and the screen, then opens the
 * options alert, or the creative-information alert straight away when the preview flag is off or
 * its URL gives no NSURL. alertViewClickedButtonAtIndex tells the two alerts apart by pointer and
 * sends each button on to the second alert, the in-app browser, the pasteboard or the bad-ad
 * report. The kept text, URL and alerts are state these calls share, so show must run before any
 * button can act.
 */
#include "ads/render/debug/ZADDebugOptionsMenuSheet.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/render/browser/ZADBrowserViewController.h"
#include "ads/signals/NSURLRequest+ZADNSURLRequestUtilities.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIViewController.h"

using namespace ZADNSURLUtilities;

namespace {

constexpr const char* kDebugOptionsTitle = "Debug Options";
constexpr const char* kCreativeInformationTitle = "Debug Creative Information";
constexpr const char* kNoCreativeInformation = "Creative information is not available";

// The first `maximum` bytes of the text, not cut inside a UTF-8 sequence, with an ellipsis
// when cut.
std::string shownPart(const std::string& text, size_t maximum) {
    if (text.size() <= maximum) {
        return text;
    }
    return std::string(NSString::prefixOfAtMostBytes(text, maximum)) + "\u2026";
}

} // namespace

void ZADDebugOptionsMenuSheet::showWithAdDebugDialogStringRootViewController(
    const std::optional<std::string>& adDebugDialogString,
    const std::shared_ptr<UIViewController>& rootViewController) {
    adDebugDialogString_ = adDebugDialogString;
    viewController_ = rootViewController;
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The URL setting is read only when the flag is true. A false flag, or a URL that gives no
    // NSURL, leaves this null and skips the options alert.
    auto previewURL = defaults->boolForKey(kEnableInAppPreviewDialogKey)
                          ? NSURL::URLWithString(defaults->stringForKey(kInAppPreviewURLKey))
                          : nullptr;
    if (!previewURL) {
        showCreativeInformationAlertView();
        return;
    }
    // Kept for showInAppPreview, which runs later, when button 2 of the options alert is pressed.
    inAppPreviewURL_ = previewURL;
    // The click handler takes index 1 for "Creative Information" and 2 for "In App Preview", so
    // the order of these titles must stay as it is.
    debugOptionsAlertView_ =
        UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            kDebugOptionsTitle, "", self<ZADDebugOptionsMenuSheet>(), "Dismiss",
            {"Creative Information", "In App Preview"});
    debugOptionsAlertView_->show();
}

void ZADDebugOptionsMenuSheet::showCreativeInformationAlertView() {
    // An absent or empty text gets the notice and no Copy or Report buttons, so those actions are
    // never offered without text.
    const bool hasText = adDebugDialogString_ && !adDebugDialogString_->empty();
    creativeInformationAlertView_ =
        UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            kCreativeInformationTitle,
            hasText ? shownPart(*adDebugDialogString_, kMaximumShownLength)
                    : kNoCreativeInformation,
            self<ZADDebugOptionsMenuSheet>(), "OK",
            hasText ? std::vector<std::string>{"Copy", "Report"} : std::vector<std::string>{});
    creativeInformationAlertView_->show();
}

void ZADDebugOptionsMenuSheet::showInAppPreview() {
    auto browser = ZADBrowserViewController::init();
    browser->loadReferringURL(inAppPreviewURL_, nullptr);
    // The screen is held weakly, so it is locked only at the moment of presenting.
    browser->presentFromViewControllerCompletion(viewController_.lock(), nullptr);
}

void ZADDebugOptionsMenuSheet::alertViewClickedButtonAtIndex(UIAlertView& alertView,
                                                             long buttonIndex) {
    // The sheet is the delegate of both alerts, so the alert's address decides which menu was
    // clicked.
    if (&alertView == debugOptionsAlertView_.get()) {
        if (buttonIndex == 1) {
            showCreativeInformationAlertView();
        } else if (buttonIndex == 2) {
            showInAppPreview();
        }
        return;
    }
    // The text is checked again because copyToPasteboard dereferences it without a check.
    if (&alertView != creativeInformationAlertView_.get() || !adDebugDialogString_ ||
        adDebugDialogString_->empty()) {
        return;
    }
    if (buttonIndex == 1) {
        copyToPasteboard();
    } else if (buttonIndex == 2) {
        reportBadAd();
    }
}

void ZADDebugOptionsMenuSheet::copyToPasteboard() const {
    UIPasteboard::generalPasteboard()->setString(*adDebugDialogString_);
}

void ZADDebugOptionsMenuSheet::reportBadAd() const {
    std::string address = NSUserDefaults::standardUserDefaults()->stringForKey(kBadAdReportURLKey);
    // An empty setting falls back to the ad server's own endpoint at kBadAdReportPath.
    if (address.empty()) {
        address = ZADAdServer::URLForPath(kBadAdReportPath);
    }
    auto URL = NSURL::URLWithString(address);
    // A setting that gives no URL, or a URL that is not http or https, is logged and nothing is
    // sent.
    if (!URL || !zad_isWebURL(*URL)) {
        NSLog("ZADDebugOptionsMenuSheet: the bad-ad report URL %@ is no web URL; nothing is sent",
              NSLogExcerpt(address));
        return;
    }
    PlistValue::Dictionary report{
        {"debugHeader", adDebugDialogString_ ? PlistValue(*adDebugDialogString_) : PlistValue()}};
    auto json = ZADJSONAdditions::zad_JSONStringPretty(report, false);
    // When the JSON cannot be written, the report is still sent, with an empty body.
    const std::string body = json.hasError() ? std::string() : json.value();
    auto request = ZADNSURLRequestUtilities::zad_requestForURLDataHeadersType(
        URL, std::vector<uint8_t>(body.begin(), body.end()), {}, "application/json");
    // The report bypasses the local cache, and at most kMaximumReportAnswerLength bytes of the
    // answer are read.
    request->setCachePolicy(NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request->setMaximumBodySize(kMaximumReportAnswerLength);
    NSURLConnection::sendAsynchronousRequestQueueCompletionHandler(
        request, dispatch_get_main_queue(),
        [](std::shared_ptr<NSURLResponse>, std::optional<std::vector<uint8_t>>,
           std::shared_ptr<NSError>) {});
}
