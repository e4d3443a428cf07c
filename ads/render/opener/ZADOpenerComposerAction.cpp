/*
 * Fills the platform's mail or message composer from a link and presents it over the ad through an
 * overlay proxy. The open methods build the composer, tie an overlay proxy to the slot and a
 * delegate proxy to this action, and hand it to presentComposerController, which marks it pending
 * in the context and tries presentComposerControllerAfterRetries until it shows or is given up. A
 * composer that shows becomes the context's shown question and records the click; its finish
 * callback takes it down on a later turn and its delegate proxy stops.
 */
#include "ads/render/opener/ZADOpenerComposerAction.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/render/opener/ZADComposeDelegateProxy.h"
#include "ads/render/opener/ZADMailComposeDelegateProxy.h"
#include "ads/render/opener/ZADMessageComposeDelegateProxy.h"
#include "ads/render/overlays/ZADOverlayProxy.h"
#include "ads/render/screens/ZADViewController.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/messageui/MFMessageComposeViewController.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

using namespace ZADNSURLUtilities;

namespace {

// The link's text after its scheme and colon, up to any "?", percent-decoded when it can be.
std::string addressOf(const NSURL& URL) {
    const std::string text = URL.absoluteString();
    const size_t start = text.find(':') + 1;
    const size_t question = text.find('?', start);
    const std::string address =
        text.substr(start, question == std::string::npos ? std::string::npos : question - start);
    // Text that cannot be percent-decoded is kept as written.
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

const char* ZADOpenerComposerAction::whyComposerCannotOpen(const NSURL* URL, bool mail) const {
    // Checked in order; the first reason that holds is the one returned.
    if (!URL) {
        return "The link is no URL.";
    }
    if (mail && !MFMailComposeViewController::canSendMail()) {
        return "This device sends no mail.";
    }
    if (!mail && !MFMessageComposeViewController::canSendText()) {
        return "This device sends no text messages.";
    }
    // Both the ad's own screen and a screen to present from are needed.
    if (!context().viewController() || !context().presentingViewController()) {
        return "There is no screen to show the composer from.";
    }
    return nullptr;
}

void ZADOpenerComposerAction::openEmailComposer(const std::shared_ptr<NSURL>& URL) {
    // The reason is not reported here; a composer that cannot come up ends the opening without a
    // word.
    if (whyComposerCannotOpen(URL.get(), true)) {
        return;
    }
    auto composer = MFMailComposeViewController::init();
    // The overlay proxy is made here, tied to the slot; the presentation later finds it by the
    // composer.
    ZADOverlayProxy::initWithViewController(composer)->setSlot(context().weakSlot());
    ZADMailComposeDelegateProxy::associatedDelegateProxyForController(composer)
        ->setMailComposeDelegate(self<ZADOpenerComposerAction>());
    // The one recipient is the whole address, commas and all.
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
        // The body is always set as plain text, not HTML.
        composer->setMessageBodyIsHTML(body->second, false);
    }
    presentComposerController(composer);
}

void ZADOpenerComposerAction::openSmsComposer(const std::shared_ptr<NSURL>& URL) {
    if (whyComposerCannotOpen(URL.get(), false)) {
        return;
    }
    auto composer = MFMessageComposeViewController::init();
    ZADOverlayProxy::initWithViewController(composer)->setSlot(context().weakSlot());
    ZADMessageComposeDelegateProxy::associatedDelegateProxyForController(composer)
        ->setMessageComposeDelegate(self<ZADOpenerComposerAction>());
    // Example: "sms:123,456?body=hi" gives the recipients "123" and "456" and the body "hi".
    composer->setRecipients(NSString::componentsSeparatedByString(addressOf(*URL), ","));
    // This machine's message composer has no subject line: only the body is taken.
    const auto parameters = composerParameters(*URL);
    if (auto body = parameters.find("body"); body != parameters.end()) {
        composer->setBody(body->second);
    }
    presentComposerController(composer);
}

void ZADOpenerComposerAction::presentComposerController(
    const std::shared_ptr<UIViewController>& controller) {
    if (controller) {
        // Marked pending before the first try, so no ad puts up another question while this one
        // waits for the screen.
        context().noteQuestionPending(controller);
    }
    presentComposerControllerAfterRetries(controller, 0);
}

void ZADOpenerComposerAction::giveUpComposer(const std::shared_ptr<UIViewController>& composer) {
    // Clears the pending mark only when it is this composer.
    context().noteQuestionGivenUp(*composer);
    releaseComposer(composer);
}

void ZADOpenerComposerAction::presentComposerControllerAfterRetries(
    const std::shared_ptr<UIViewController>& controller, size_t retries) {
    if (!controller) {
        return;
    }
    // Each try passes the click check again, with a bare request; a refusal lets the composer go.
    if (!context().mayOpen(ZADOpenerContext::Request())) {
        giveUpComposer(controller);
        return;
    }
    // Only the ad's own kind of screen is waited for; with any other screen the composer is
    // presented at once.
    if (auto screen = std::dynamic_pointer_cast<ZADViewController>(context().viewController());
        screen && !screen->view()->isUserInteractionEnabled()) {
        // Tries run with retries 0 through 40; the last one gives up after 40 waits of 0.25 s,
        // which the log gives as 10 s.
        if (retries == kMaximumComposerRetries) {
            NSLog("ZADOpener: the composer is not shown: the ad's screen took no touches for %@ s",
                  kComposerRetrySeconds * static_cast<double>(kMaximumComposerRetries));
            giveUpComposer(controller);
            return;
        }
        // The block holds the composer but only a weak link to this action: when the action is
        // gone, the composer's delegate proxy lets go instead of trying again.
        dispatch_after(kComposerRetrySeconds, dispatch_get_main_queue(),
                       [weak = weakSelf<ZADOpenerComposerAction>(), controller, retries] {
                           if (auto self = weak.lock()) {
                               self->presentComposerControllerAfterRetries(controller, retries + 1);
                           } else {
                               releaseComposer(controller);
                           }
                       });
        return;
    }
    // A composer from the open methods already has its proxy; one handed in without it gets one
    // here, tied to the slot.
    auto proxy = ZADOverlayProxy::overlayProxyForViewController(controller);
    if (!proxy) {
        proxy = ZADOverlayProxy::initWithViewController(controller);
        proxy->setSlot(context().weakSlot());
    }
    auto from = context().presentingViewController();
    if (!from) {
        giveUpComposer(controller);
        return;
    }
    // Set before presenting, so the proxy keeps this action, the composer's delegate, alive while
    // the composer is up.
    proxy->setOpeningAction(self<ZADOpenerComposerAction>());
    proxy->presentFromViewControllerCompletion(from, nullptr);
    // A composer the platform refused never showed: no click.
    if (controller->presentingViewController()) {
        context().noteQuestionShown(controller);
        context().didOpenInApp();
    } else {
        // The proxy stops keeping this action alive, and the pending mark is cleared.
        proxy->setOpeningAction(nullptr);
        giveUpComposer(controller);
    }
}

void ZADOpenerComposerAction::mailComposeControllerDidFinishWithResultError(
    MFMailComposeViewController& controller, MFMailComposeResult, const std::shared_ptr<NSError>&) {
    // The send result and any error are not looked at: every finish ends the composer the same
    // way.
    endComposer(controller.self<UIViewController>());
}

void ZADOpenerComposerAction::messageComposeViewControllerDidFinishWithResult(
    MFMessageComposeViewController& controller, MessageComposeResult) {
    endComposer(controller.self<UIViewController>());
}

void ZADOpenerComposerAction::endComposer(const std::shared_ptr<UIViewController>& composer) {
    // Deferred to a later turn of the main queue; only the composer is captured, so this can run
    // after the action is gone.
    dispatch_async(dispatch_get_main_queue(), [composer] {
        // The delegate proxy lets go only once the composer is down, or at once when nothing
        // presents it.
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

void ZADOpenerComposerAction::releaseComposer(const std::shared_ptr<UIViewController>& composer) {
    std::shared_ptr<ZADComposeDelegateProxy> proxy;
    // The delegate proxy is found through the composer's own delegate; a controller of neither
    // kind, or whose delegate is no such proxy, is left as it is.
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
