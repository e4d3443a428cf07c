/*
 * Puts OVProgressHUD overlays on a given view or, when it is null, on one of the app's windows.
 * Icon overlays default to the last window; text tips, the dimmed message and hiding default to
 * the first. The icon and text overlays hide after one second, remove themselves, and record their
 * text in EventLog under "tip". showMessageToView instead returns a HUD that stays until
 * hideHUDForView is called on the same host. With no view and no window, nothing is shown.
 */
#include "app/widgets/OVProgressHUD+CZ.h"

#include "app/widgets/OVProgressHUD.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIWindow.h"

namespace CZ {

namespace {
std::shared_ptr<UIView> firstWindow() {
    const auto& windows = UIApplication::sharedApplication()->windows();
    return windows.empty() ? nullptr : windows.front();
}

std::shared_ptr<UIView> lastWindow() {
    const auto& windows = UIApplication::sharedApplication()->windows();
    return windows.empty() ? nullptr : windows.back();
}
} // namespace

void showIconView(const std::string& text, const std::string& icon,
                  const std::shared_ptr<UIView>& view) {
    // Icon overlays default to the last window in the list, unlike the text helpers below.
    auto host = view ? view : lastWindow();
    if (!host) {
        return;
    }
    auto hud = OVProgressHUD::showHUDAddedToAnimated(host, true);
    hud->setLabelText(text);
    // The icon name is resolved inside OVProgressHUD.bundle, for example
    // "OVProgressHUD.bundle/success.png".
    hud->setCustomView(UIImageView::initWithImage(
        UIImage::imageNamed(NSString::stringWithFormat("OVProgressHUD.bundle/%@", icon))));
    // Custom-view mode makes the HUD show the image set just above.
    hud->setMode(OVProgressHUDModeCustomView);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAfterDelay(true, 1.0);
    EventLog::record("tip", text);
}

void showSuccessToView(const std::string& text, const std::shared_ptr<UIView>& view) {
    showIconView(text, "success.png", view);
}

void showErrorToView(const std::string& text, const std::shared_ptr<UIView>& view) {
    showIconView(text, "error.png", view);
}

void showTipToView(const std::string& text, const std::shared_ptr<UIView>& view) {
    // Text tips default to the first window, the same host that SendEmailManager's overlay relies
    // on.
    auto host = view ? view : firstWindow();
    if (!host) {
        return;
    }
    auto hud = OVProgressHUD::showHUDAddedToAnimated(host, true);
    hud->setLabelText(text);
    hud->setMode(OVProgressHUDModeText);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAfterDelay(true, 1.0);
    EventLog::record("tip", text);
}

void showSuccess(const std::string& text) {
    showSuccessToView(text, nullptr);
}

void showError(const std::string& text) {
    showErrorToView(text, nullptr);
}

std::shared_ptr<OVProgressHUD> showMessageToView(const std::string& text,
                                                 const std::shared_ptr<UIView>& view) {
    // Returns nullptr when there is no host. Otherwise the HUD is dimmed and has no timer, so the
    // caller must hide it.
    auto host = view ? view : firstWindow();
    if (!host) {
        return nullptr;
    }
    auto hud = OVProgressHUD::showHUDAddedToAnimated(host, true);
    hud->setLabelText(text);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setDimBackground(true);
    return hud;
}

std::shared_ptr<OVProgressHUD> showMessage(const std::string& text) {
    return showMessageToView(text, nullptr);
}

void hideHUDForView(const std::shared_ptr<UIView>& view) {
    // Uses the same first-window default as showMessageToView, so hideHUD removes a HUD that
    // showMessage put up.
    auto host = view ? view : firstWindow();
    if (host) {
        OVProgressHUD::hideHUDForViewAnimated(host, true);
    }
}

void hideHUD() {
    hideHUDForView(nullptr);
}

} // namespace CZ
