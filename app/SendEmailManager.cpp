/*
 * Runs the app's single mail manager, which is held in a resettable singleton that the app-reset
 * stage clears. compose first calls checkEmailBasement, which checks that the composer class
 * exists and that the device can send mail, and only then builds a composer whose delegate is the
 * manager itself. The composer is presented over the top-most screen of the first window. When it
 * finishes, the callback logs a cancel or a save, shows a one-second text overlay for a sent or
 * failed mail, and then dismisses the composer.
 */
#include "app/SendEmailManager.h"

#include "app/AppResetStage.h"
#include "app/RZCommonConfig.h"
#include "app/widgets/OVProgressHUD+CZ.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "services/settings/SettingsLocalizeUtil.h"

namespace {
// A function-local static, so the holder is built on first use. sharedInstance fills it through
// the factory it passes to instance().
ResettableSingleton<SendEmailManager>& shared() {
    static ResettableSingleton<SendEmailManager> manager;
    return manager;
}

// Looks the key up in the settings localisation, with the English default as a fallback.
std::string text(const std::string& key, const std::string& defaultText) {
    return SettingsLocalizeUtil::localizedStringForKeyWithDefault(key, defaultText);
}
} // namespace

std::shared_ptr<SendEmailManager> SendEmailManager::sharedInstance() {
    return shared().instance([] { return make<SendEmailManager>(); });
}

void SendEmailManager::resetForTesting() {
    shared().reset();
}

namespace {
// Registered during static initialisation, so each reset of kAppResetStage drops the manager, and
// the next sharedInstance builds a fresh one.
const ProcessResets::Registration kSendEmailManagerReset(kAppResetStage,
                                                         &SendEmailManager::resetForTesting);
} // namespace

// The order of checks matters. A missing composer class fails silently, and only a device that
// cannot send mail gets an alert.
bool SendEmailManager::checkEmailBasement() {
    if (!NSClassFromString("MFMailComposeViewController")) {
        return false;
    }
    if (MFMailComposeViewController::canSendMail()) {
        return true;
    }
    const std::string message =
        text("sendPhoto.System messages was unable to send the email.Please esnure that the "
             "email account is valid.",
             "Unable to send email, Please activiate your mail service.");
    const std::string button = text("Sure", "OK");
    auto top = topMostController();
    // The alert-controller path needs a screen to present from. With no top screen, or no such
    // class, it falls back to an alert view that shows itself.
    if (top && NSClassFromString("UIAlertController")) {
        auto alert = UIAlertController::alertControllerWithTitleMessagePreferredStyle(
            "", message, UIAlertControllerStyle::Alert);
        alert->addAction(UIAlertAction::actionWithTitleStyleHandler(
            button, UIAlertActionStyle::Cancel, nullptr));
        top->presentViewControllerAnimatedCompletion(alert, true, nullptr);
    } else {
        UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "", message, nullptr, button, {})
            ->show();
    }
    // The result is still false after the alert, so compose stops before building a composer.
    return false;
}

void SendEmailManager::sendFadebackEmail(const std::string& text) {
    compose(text, {RZCommonConfig::shareInstance()->fadebackEmail()}, "");
}

void SendEmailManager::sendEmailWithSubjectBodyContent(const std::string& subject,
                                                       const std::string& body) {
    compose(subject, {}, body);
}

// The recipients come by value and are moved into the composer. The feedback mail passes one
// address; the other entry point passes none.
void SendEmailManager::compose(const std::string& subject, std::vector<std::string> recipients,
                               const std::string& body) {
    if (!checkEmailBasement()) {
        return;
    }
    auto composer = MFMailComposeViewController::init();
    // The manager is the composer's delegate, so the finish callback below reaches this same
    // shared instance.
    composer->setMailComposeDelegate(self<SendEmailManager>());
    composer->setSubject(subject);
    composer->setToRecipients(std::move(recipients));
    // The body is always marked as HTML. For the feedback mail it is empty.
    composer->setMessageBodyIsHTML(body, true);
    // With no screen on top, the composer is built but never presented.
    if (auto top = topMostController()) {
        top->presentViewControllerAnimatedCompletion(composer, true, nullptr);
    }
}

std::shared_ptr<UIViewController> SendEmailManager::topMostController() const {
    // Uses the first window in the list, not necessarily the key window. An empty list hands
    // nullptr to topMostPresentedBy.
    const auto windows = UIApplication::sharedApplication()->windows();
    return UIViewController::topMostPresentedBy(
        windows.empty() ? nullptr : windows.front()->rootViewController());
}

void SendEmailManager::mailComposeControllerDidFinishWithResultError(
    MFMailComposeViewController& controller, MFMailComposeResult result,
    const std::shared_ptr<NSError>& error) {
    // Only Sent and Failed reach the user. Cancelled and Saved only go to the log.
    switch (result) {
    case MFMailComposeResult::Cancelled:
        NSLog("SendEmailManager: the mail was cancelled");
        break;
    case MFMailComposeResult::Saved:
        NSLog("SendEmailManager: the mail was saved as a draft");
        break;
    case MFMailComposeResult::Sent:
        showTipViewWithMessage(text("email.send email successful", "Email sent successfully"));
        break;
    case MFMailComposeResult::Failed:
        // The user sees that it failed; why is for whoever reads the log.
        NSLog("SendEmailManager: the mail was not sent: %@",
              error ? error->localizedDescription() : std::string("no reason given"));
        showTipViewWithMessage(text("email.send email failed", "Failed to send Email"));
        break;
    }
    // Runs after every result, so the composer is dismissed whether or not an overlay was shown.
    controller.dismissViewControllerAnimatedCompletion(true, nullptr);
}

void SendEmailManager::showTipViewWithMessage(const std::string& text) {
    // Passing nullptr makes showTipToView host the overlay on the first window.
    CZ::showTipToView(text, nullptr);
}
