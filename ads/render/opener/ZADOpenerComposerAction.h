// An opener's action that fills a mail or text-message composer from a "mailto:" or "sms:"
// link and presents it over the app through its overlay proxy, which keeps this action
// alive while the composer is up.
//
// A mail link: the text before any "?" is the one recipient; the query (keys in any case)
// gives "cc" and "bcc" (lists split at ","), "subject" and a plain-text "body". A message
// link: the text before any "?" split at "," are the recipients; the query gives the
// "body". Nothing without a mail or message service.
//
// While the ad's own screen takes no touches (it is still coming up or going), the
// presentation is tried again every kComposerRetrySeconds, at most kMaximumComposerRetries
// times (then logged), and each try passes the click check again. A composer that does not
// come up (the click refused, no screen to present from, the platform's refusal, the
// action gone or the retries spent) is let go of, with its delegate proxy. Main thread.
#pragma once

#include "ads/render/opener/ZADOpenerAction.h"
#include "platform/messageui/MFMailComposeViewControllerDelegate.h"
#include "platform/messageui/MFMessageComposeViewControllerDelegate.h"

#include <cstddef>
#include <memory>

class NSError;
class NSURL;
class UIViewController;

class ZADOpenerComposerAction : public ZADOpenerAction,
                                public MFMailComposeViewControllerDelegate,
                                public MFMessageComposeViewControllerDelegate {
    NS_OBJECT(ZADOpenerComposerAction)
public:
    // How long a composer waits for the ad's screen to take touches again, and how many
    // times it tries again before it gives up (a screen may never take touches again).
    static constexpr double kComposerRetrySeconds = 0.25;
    static constexpr size_t kMaximumComposerRetries = 40;

    static std::shared_ptr<ZADOpenerComposerAction>
    initWithContext(std::shared_ptr<ZADOpenerContext> context) {
        return make<ZADOpenerComposerAction>(std::move(context));
    }

    // Why a mail (or message) composer for the link cannot come up: no link, no such service
    // here, no screen to present from; null when it can. Asked before the click is let through,
    // so that what cannot come up spends no tap and no cap.
    const char* whyComposerCannotOpen(const NSURL* URL, bool mail) const;
    void openEmailComposer(const std::shared_ptr<NSURL>& URL);
    void openSmsComposer(const std::shared_ptr<NSURL>& URL);
    void presentComposerController(const std::shared_ptr<UIViewController>& controller);

    // The composers' ends: each takes its composer down on a later turn of the main queue,
    // and its delegate proxy then lets go.
    void
    mailComposeControllerDidFinishWithResultError(MFMailComposeViewController& controller,
                                                  MFMailComposeResult result,
                                                  const std::shared_ptr<NSError>& error) override;
    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController& controller,
                                                         MessageComposeResult result) override;

private:
    using ZADOpenerAction::ZADOpenerAction;
    void presentComposerControllerAfterRetries(const std::shared_ptr<UIViewController>& controller,
                                               size_t retries);
    // On a later turn: takes the composer down (through its overlay proxy when it has one),
    // then lets go of it.
    static void endComposer(const std::shared_ptr<UIViewController>& composer);
    // The composer's delegate proxy (mail or message) lets go of it and of itself.
    static void releaseComposer(const std::shared_ptr<UIViewController>& composer);
    // A composer that does not come up no longer holds the ad's other questions off.
    void giveUpComposer(const std::shared_ptr<UIViewController>& composer);
};
