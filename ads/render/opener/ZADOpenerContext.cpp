#include "ads/render/opener/ZADOpenerContext.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/mraid/ZADMRAIDResizeOverlayPresenter.h"
#include "ads/render/opener/ZADOpenerDelegate.h"
#include "ads/render/screens/UIViewController+ZADPresentation.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/render/screens/ZADViewController.h"
#include "ads/signals/ZADApplication.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"

using namespace ZADNSURLUtilities;

bool ZADOpenerContext::mayOpen(const Request& request) const {
    // A screen's link that did not parse is refused below, where the page hears of it.
    if ((request.needsLink_ && !request.URL_ && !request.webPageFor_) ||
        (request.needsSlot_ && !slot())) {
        return false;
    }
    bool allowed = false;
    if (request.touchedOnly_) {
        auto adView = adView_.lock();
        allowed = adView && adView->isTouched();
    } else {
        allowed =
            (!request.orientations_ ||
             (*request.orientations_ &
              ZADApplication::sharedInstance()->mainWindowSupportedInterfaceOrientations()) != 0) &&
            protectionAllowsClick();
    }
    if (!allowed) {
        if (request.refusedAction_) {
            reportMRAIDErrorAction(request.refusal_, request.refusedAction_);
        }
        return false;
    }
    if (request.webPageFor_ && (!request.URL_ || !zad_isWebURL(*request.URL_))) {
        if (request.URL_) {
            NSLog("ZADOpener: %@ is no web page; the %@ does not open",
                  NSLogExcerpt(request.URL_->absoluteString()), request.webPageFor_);
        } else {
            NSLog("ZADOpener: a link that is no URL; the %@ does not open", request.webPageFor_);
        }
        // A rich-media page waits on its expand: it hears that nothing will open.
        if (request.refusedAction_) {
            reportMRAIDErrorAction("Only a web page opens in a screen of its own.",
                                   request.refusedAction_);
        }
        return false;
    }
    return true;
}

bool ZADOpenerContext::protectionAllowsClick() const {
    if (!autoClickProtection_ || !autoClickProtection_->enabled()) {
        return true;
    }
    auto adView = adView_.lock();
    if (adView && adView->isTouched()) {
        return true;
    }
    autoClickProtection_->reportSpamOpenActionWithAdDebugDialogStringNavigationURLString(
        adView ? adView->adDebugDialogString() : std::nullopt, navigationURL_);
    return false;
}

std::shared_ptr<UIViewController> ZADOpenerContext::presentingViewController() const {
    return ZADPresentation::zad_viewControllerToPresentFrom(viewController_.lock());
}

std::shared_ptr<ZADMRAIDEventHandling> ZADOpenerContext::MRAIDEventHandler() const {
    auto slot = slot_.lock();
    return slot && slot->ad() ? slot->ad()->MRAIDEventHandler() : nullptr;
}

void ZADOpenerContext::reportMRAIDErrorAction(const std::string& message,
                                              const std::string& action) const {
    if (auto handler = MRAIDEventHandler()) {
        handler->handleErrorAction(message, action);
    }
}

void ZADOpenerContext::configureScreen(ZADAdAppViewController& screen,
                                       unsigned supportedOrientations, bool useCustomClose) const {
    screen.setSupportedInterfaceOrientations(supportedOrientations);
    screen.setSlot(slot_);
    screen.setUseCustomClose(useCustomClose);
}

std::shared_ptr<ZADMRAIDResizeOverlayPresenter> ZADOpenerContext::resizePresenter() const {
    auto screen = std::dynamic_pointer_cast<ZADViewController>(viewController());
    return std::dynamic_pointer_cast<ZADMRAIDResizeOverlayPresenter>(screen ? screen->presenter()
                                                                            : nullptr);
}

void ZADOpenerContext::disableAutoCollapseForResize() const {
    if (auto resize = resizePresenter()) {
        resize->setDismissToDefaultState(false);
    }
}

void ZADOpenerContext::presentThenDidOpen(ZADViewController& screen,
                                          const std::shared_ptr<UIViewController>& from) const {
    if (screen.presentFromViewControllerCompletion(from, nullptr)) {
        didOpenInApp();
    }
}

void ZADOpenerContext::didOpen() const {
    if (auto slot = slot_.lock()) {
        slot->adWasClicked();
        slot->pingClickURLs();
    }
}

void ZADOpenerContext::didOpenInApp() const {
    didOpen();
    if (auto delegate = delegate_.lock()) {
        delegate->didOpenInApplication();
    }
}

void ZADOpenerContext::didOpenExternalApp() const {
    didOpen();
    if (auto delegate = delegate_.lock()) {
        delegate->didLeaveApplication();
    }
}
