#include "ads/render/opener/ZADOpenerWebAppAction.h"

#include "ads/render/adview/ZADAdView.h"
#include "ads/render/mraid/ZADMRAIDResizeOverlayPresenter.h"
#include "ads/render/screens/ZADExpandedAdAppViewController.h"
#include "ads/render/screens/ZADSupplementalAdAppViewController.h"
#include "ads/render/screens/ZADViewController.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIViewController.h"

void ZADOpenerWebAppAction::openURLSupportedOrientationsUsingCustomClose(
    const std::shared_ptr<NSURL>& URL, unsigned supportedOrientations, bool useCustomClose) {
    auto from = context().presentingViewController();
    if (!from || !context().canOpenContent(URL)) {
        return;
    }
    context().disableAutoCollapseForResize();
    auto webApp = webAppWithOrientationsUseCustomClose(supportedOrientations, useCustomClose);
    webApp->load(URL);
    context().presentThenDidOpen(*webApp, from);
}

void ZADOpenerWebAppAction::openHTMLSupportedOrientationsUsingCustomClose(
    const std::string& HTML, unsigned supportedOrientations, bool useCustomClose) {
    auto from = context().presentingViewController();
    if (!from) {
        return;
    }
    context().disableAutoCollapseForResize();
    auto webApp = webAppWithOrientationsUseCustomClose(supportedOrientations, useCustomClose);
    webApp->loadHTMLBaseURL(HTML, nullptr);
    context().presentThenDidOpen(*webApp, from);
}

std::shared_ptr<ZADSupplementalAdAppViewController>
ZADOpenerWebAppAction::webAppWithOrientationsUseCustomClose(unsigned supportedOrientations,
                                                            bool useCustomClose) {
    auto webApp = ZADSupplementalAdAppViewController::init();
    context().configureScreen(*webApp, supportedOrientations, useCustomClose);
    webApp_ = webApp;
    return webApp;
}

bool ZADOpenerWebAppAction::webAppIsUp() const {
    const auto webApp = webApp_.lock();
    return webApp && webApp->ownsItself();
}

bool ZADOpenerWebAppAction::closeWebApp() {
    if (!webAppIsUp()) {
        return false;
    }
    webApp_.lock()->relinquishScreenWithCompletion(nullptr);
    return true;
}

bool ZADOpenerWebAppAction::screenIsUp() const {
    const auto expanded = expanded_.lock();
    return webAppIsUp() || (expanded && expanded->ownsItself());
}

bool ZADOpenerWebAppAction::refusedWhileAScreenIsUp() const {
    // A creative that expands twice before its first screen has taken the ad view (both
    // calls in one turn) would stack a second screen over the first, and its one close would
    // take down only the top one, leaving an empty screen over the application.
    if (!screenIsUp()) {
        return false;
    }
    context().reportMRAIDErrorAction(kAlreadyFullScreenMessage, "expand");
    return true;
}

bool ZADOpenerWebAppAction::refusesExpand() const {
    if (refusedWhileAScreenIsUp()) {
        return true;
    }
    // A resized ad expands; one on any other screen of its own is full screen already.
    if (std::dynamic_pointer_cast<ZADViewController>(context().viewController()) &&
        !context().resizePresenter()) {
        context().reportMRAIDErrorAction(kAlreadyFullScreenMessage, "expand");
        return true;
    }
    return false;
}

void ZADOpenerWebAppAction::expandWithSupportedOrientationsUsingCustomClose(
    unsigned supportedOrientations, bool useCustomClose) {
    auto from = context().presentingViewController();
    auto adView = context().adView();
    if (!from || !context().canOpenContent(adView)) {
        return;
    }
    // A resized ad (refusesExpand let no other screen of its own through) no longer returns
    // to "default" when its resize ends.
    auto resized = std::dynamic_pointer_cast<ZADViewController>(context().viewController());
    if (resized) {
        context().disableAutoCollapseForResize();
    }
    auto expanded = ZADExpandedAdAppViewController::initWithAdView(adView);
    expanded_ = expanded;
    // A resized ad stands in its resize screen, not in the banner's place: a picture of it
    // there would only be a stale copy of the ad, and the close of the expanded ad, which
    // brings the banner back into its place, takes that empty screen down with it.
    expanded->setLeavesPictureInPlace(!resized);
    context().configureScreen(*expanded, supportedOrientations, useCustomClose);
    std::weak_ptr<ZADAdView> weakAdView = adView;
    std::weak_ptr<ZADViewController> weakResized = resized;
    expanded->setDismissalCompletion([weakAdView, weakResized] {
        if (auto resized = weakResized.lock()) {
            resized->relinquishScreenWithCompletion(nullptr);
        }
        if (auto adView = weakAdView.lock()) {
            adView->dispatchSDKEventParameters("collapsed", std::nullopt);
            adView->dispatchSDKEventParameters(
                "onStateChanged", PlistValue::Dictionary{{"state", PlistValue("default")}});
        }
    });
    std::weak_ptr<UIViewController> weakExpanded = expanded;
    const bool presented =
        expanded->presentFromViewControllerCompletion(from, [weakAdView, weakExpanded] {
            // A close while the screen came up gave the ad back (the page heard "default"):
            // it is not expanded.
            auto adView = weakAdView.lock();
            if (adView && adView->viewController() == weakExpanded.lock()) {
                adView->dispatchSDKEventParameters(
                    "onStateChanged", PlistValue::Dictionary{{"state", PlistValue("expanded")}});
            }
        });
    // A screen the platform refused never showed: no click.
    if (presented) {
        adView->dispatchSDKEventParameters("expanding", std::nullopt);
        context().didOpenInApp();
    }
}
