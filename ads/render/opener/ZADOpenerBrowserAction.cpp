/*
 * Shows a link in the in-app browser over the screen the context presents from, tied to the ad's
 * slot and referring URL; presentThenDidOpen records the click only when presenting succeeds.
 */
#include "ads/render/opener/ZADOpenerBrowserAction.h"

#include "ads/render/browser/ZADBrowserViewController.h"
#include "platform/uikit/UIViewController.h"

void ZADOpenerBrowserAction::openURLSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                                          unsigned supportedOrientations) {
    auto from = context().presentingViewController();
    if (!context().canOpenContent(URL) || !from) {
        return;
    }
    auto browser = ZADBrowserViewController::init();
    browser->setSupportedInterfaceOrientations(supportedOrientations);
    browser->setSlot(context().weakSlot());
    browser->loadReferringURL(URL, context().referringURL());
    context().presentThenDidOpen(*browser, from);
    // Only a browser that is really up becomes the shown question.
    if (browser->presentingViewController()) {
        context().noteQuestionShown(browser);
    }
}
