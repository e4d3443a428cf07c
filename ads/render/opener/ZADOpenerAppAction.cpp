#include "ads/render/opener/ZADOpenerAppAction.h"

#include "ads/base/ZADLogger.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"

void ZADOpenerAppAction::openIfAllowed(const std::shared_ptr<NSURL>& URL) {
    if (opensNothing(URL.get())) {
        return;
    }
    if (context().mayOpen(ZADOpenerContext::Request().withLink(URL.get()).asking())) {
        open(URL);
    }
}

void ZADOpenerAppAction::openLetThrough(const std::shared_ptr<NSURL>& URL) {
    if (URL && !opensNothing(URL.get())) {
        open(URL);
    }
}

bool ZADOpenerAppAction::opensNothing(const NSURL* URL) {
    // Refused before the checks: such a link takes no place under a cap and spends no tap,
    // and a page that asked hears of it.
    if (URL && !UIApplication::machineHandlesScheme(URL->scheme())) {
        if (cannotOpenLines_.admit()) {
            NSLog("ZADOpener: no application here opens %@", NSLogExcerpt(URL->absoluteString()));
            ZADLogger::sharedInstance()->logPublicMessage(kCannotOpenAppMessage);
        }
        context().reportCallRefusal("No application here opens the link.");
        return true;
    }
    // A call to no number would ask the user to confirm an empty message.
    if (URL && confirmationMessageForURL(*URL) && textAfterScheme(*URL).empty()) {
        context().reportCallRefusal("The link names nobody to call.");
        return true;
    }
    return false;
}

std::string ZADOpenerAppAction::textAfterScheme(const NSURL& URL) {
    const std::string text = URL.absoluteString();
    const size_t colon = text.find(':');
    const std::string rest = colon == std::string::npos ? text : text.substr(colon + 1);
    // "tel://" names no more than "tel:".
    const size_t start = rest.find_first_not_of('/');
    return start == std::string::npos ? std::string() : rest.substr(start);
}

void ZADOpenerAppAction::open(const std::shared_ptr<NSURL>& URL) {
    // Confirmed each time: the page must not make a call the user allowed once again
    // without them.
    if (auto message = confirmationMessageForURL(*URL)) {
        confirmClickToURLMessage(URL, *message);
        return;
    }
    leave(URL);
}

void ZADOpenerAppAction::leave(const std::shared_ptr<NSURL>& URL) {
    // The platform is asked first: a link no application here can open leaves nothing,
    // so it is no click, and nothing waits for the user to come back. The platform takes
    // the URL at once; the click is recorded right after, on the same turn of the run loop.
    if (!UIApplication::sharedApplication()->openURL(URL->absoluteString())) {
        ZADLogger::sharedInstance()->logPublicMessage(kCannotOpenAppMessage);
        return;
    }
    context().didOpenExternalApp();
    if (auto slot = context().slot()) {
        slot->adWillLeaveApplication();
    }
    context().setDidOpenAnotherApplication(true);
    if (auto slot = context().slot()) {
        slot->willLeaveAppDueToClick();
    }
}

std::optional<std::string> ZADOpenerAppAction::confirmationMessageForURL(const NSURL& URL) {
    // A scheme is the same whatever its case ("TEL:" is a call too).
    const std::string scheme = NSString::lowercaseString(URL.scheme());
    const PlistValue setting =
        NSUserDefaults::standardUserDefaults()->objectForKey(kClickthroughConfirmSchemesKey);
    if (setting.isNull()) {
        static const std::map<std::string, std::string> builtIn = {{"tel", "Call"},
                                                                   {"facetime", "FaceTime"}};
        auto found = builtIn.find(scheme);
        return found == builtIn.end() ? std::nullopt : std::optional(found->second);
    }
    const auto* schemes = setting.dictionary();
    if (!schemes) {
        return std::nullopt;
    }
    auto found = schemes->find(scheme);
    if (found == schemes->end() || !found->second.string()) {
        return std::nullopt;
    }
    return *found->second.string();
}

void ZADOpenerAppAction::confirmClickToURLMessage(const std::shared_ptr<NSURL>& URL,
                                                  const std::string& message) {
    // The page wrote the link: what the user is asked about is cut to what an alert shows.
    const std::string shown = NSLogOneLine(textAfterScheme(*URL), kConfirmationTextAtMost);
    auto alert = UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "", shown, self<ZADOpenerAppAction>(), "Cancel", {message});
    confirmationAlertURLs_[alert.get()] = URL;
    alert->show();
    context().noteQuestionShown(alert);
}

void ZADOpenerAppAction::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    auto found = confirmationAlertURLs_.find(&alertView);
    if (found == confirmationAlertURLs_.end()) {
        return;
    }
    auto URL = found->second;
    confirmationAlertURLs_.erase(found);
    // The one other button follows the cancel button: the user's answer is the opening the
    // gate let through.
    if (buttonIndex == alertView.cancelButtonIndex() + 1) {
        leave(URL);
    }
}
