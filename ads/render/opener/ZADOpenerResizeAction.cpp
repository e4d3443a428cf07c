#include "ads/render/opener/ZADOpenerResizeAction.h"

#include "ads/render/adview/ZADAdView.h"
#include "ads/render/mraid/ZADMRAIDResizeOverlayPresenter.h"
#include "ads/render/mraid/ZADMRAIDResizeProperties.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/render/screens/ZADExpandedAdAppViewController.h"
#include "ads/signals/ZADRectForStatusBarOrientation.h"
#include "ads/signals/ZADSDKCoreRectDictionary.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIViewController.h"

void ZADOpenerResizeAction::tellResized(ZADAdView& adView,
                                        const ZADMRAIDResizeProperties& properties) {
    // The place comes with the size: the page would otherwise read (0, 0) until the active
    // view's next sample. Both come before the state, whose listeners read them.
    const CGRect place = adView.window()
                             ? ZADInterfaceRectOfView(adView)
                             : CGRectMake(0, 0, properties.size().width, properties.size().height);
    adView.dispatchSDKEventParameters("onSizeChanged", ZADMRAIDPositionDictionary(place));
    adView.dispatchSDKEventParameters("onStateChanged",
                                      PlistValue::Dictionary{{"state", PlistValue("resized")}});
}

void ZADOpenerResizeAction::resizeWithProperties(
    const std::shared_ptr<ZADMRAIDResizeProperties>& properties) {
    auto adView = context().adView();
    if (!context().canOpenContent(adView)) {
        return;
    }
    if (auto screen = std::dynamic_pointer_cast<ZADViewController>(context().viewController())) {
        auto resize = context().resizePresenter();
        if (!resize) {
            return;
        }
        // Resized already: the new properties (when valid) move the ad; no new click.
        resize->setResizeProperties(properties);
        resize->repositionContentIfNeeded();
        const auto& accepted = resize->resizeProperties();
        if (auto adApp = std::dynamic_pointer_cast<ZADAdAppViewController>(screen);
            adApp && accepted) {
            adApp->setCustomClosePosition(accepted->customClosePosition());
        }
        if (accepted) {
            tellResized(*adView, *accepted);
        }
        return;
    }
    auto from = context().presentingViewController();
    auto superview = adView->superview();
    if (!from || !superview) {
        return;
    }
    auto expanded = ZADExpandedAdAppViewController::initWithAdView(adView);
    expanded->setLeavesPictureInPlace(false);
    context().configureScreen(*expanded, UIInterfaceOrientationMaskAll, true);
    auto presenter = ZADMRAIDResizeOverlayPresenter::initWithReferenceView(superview);
    presenter->setMRAIDEventHandler(context().MRAIDEventHandler());
    presenter->setResizeProperties(properties);
    expanded->setPresenter(presenter);
    if (const auto& accepted = presenter->resizeProperties()) {
        expanded->setCustomClosePosition(accepted->customClosePosition());
    }
    std::weak_ptr<ZADAdView> weakAdView = adView;
    std::weak_ptr<ZADMRAIDResizeOverlayPresenter> weakPresenter = presenter;
    std::weak_ptr<UIViewController> weakScreen = expanded;
    const bool presented = expanded->presentFromViewControllerCompletion(
        from, [weakAdView, weakPresenter, weakScreen] {
            auto presenter = weakPresenter.lock();
            auto adView = weakAdView.lock();
            // A close or an expand while the screen came up took the ad off it: the page is
            // in the state those told it.
            if (presenter && adView && presenter->resizeProperties() &&
                adView->viewController() == weakScreen.lock()) {
                tellResized(*adView, *presenter->resizeProperties());
            }
        });
    // Invalid properties (reported to the page) or a refused screen never showed: no click,
    // and no return to "default" from a state the page never reached.
    if (!presented) {
        return;
    }
    expanded->setDismissalCompletion([weakAdView, weakPresenter] {
        auto presenter = weakPresenter.lock();
        auto adView = weakAdView.lock();
        if (presenter && adView && presenter->dismissToDefaultState()) {
            adView->dispatchSDKEventParameters(
                "onStateChanged", PlistValue::Dictionary{{"state", PlistValue("default")}});
        }
    });
    context().didOpenInApp();
}
