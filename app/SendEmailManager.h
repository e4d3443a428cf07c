// Opens the mail composer, prefilled, over whatever screen shows, and tells the outcome in
// a short overlay: the settings screen's feedback mail to the app's feedback address. On a
// device that cannot send mail it says so in an alert instead.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/messageui/MFMailComposeViewControllerDelegate.h"

#include <memory>
#include <string>
#include <vector>

class UIViewController;

class SendEmailManager : public NSObject, public MFMailComposeViewControllerDelegate {
    NS_OBJECT(SendEmailManager)
public:
    // Every way of making one gives the one manager.
    static std::shared_ptr<SendEmailManager> sharedInstance();
    static std::shared_ptr<SendEmailManager> init() { return sharedInstance(); }
    static std::shared_ptr<SendEmailManager> alloc() { return sharedInstance(); }
    // Forgets the manager (between tests).
    static void resetForTesting();

    // Whether mail can be composed here; when the device has no mail account, an alert
    // says so (and NO).
    bool checkEmailBasement();
    // A mail to the feedback address with the text as its subject and an empty body.
    void sendFadebackEmail(const std::string& text);
    // A mail to no one yet, with the subject and the body as HTML.
    void sendEmailWithSubjectBodyContent(const std::string& subject, const std::string& body);
    // The top-most presented screen of the application's first window.
    std::shared_ptr<UIViewController> topMostController() const;
    // A sent or failed mail shows an overlay; the composer goes in every case.
    void
    mailComposeControllerDidFinishWithResultError(MFMailComposeViewController& controller,
                                                  MFMailComposeResult result,
                                                  const std::shared_ptr<NSError>& error) override;
    // The overlay on the first window for a second.
    void showTipViewWithMessage(const std::string& text);

private:
    SendEmailManager() = default;

    void compose(const std::string& subject, std::vector<std::string> recipients,
                 const std::string& body);
};
