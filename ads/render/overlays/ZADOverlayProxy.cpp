/*
 * Attaches a proxy to a platform screen's controller and makes it a participant in the slot's
 * shared intermission while that screen is presented. The slot's intermission is created on demand
 * when presenting. Relinquishing dismisses the screen through its presenting controller, and the
 * intermission is left only after that dismissal completes. leaveIntermission clears the
 * intermission before notifying it, so calling it a second time does nothing.
 */
#include "ads/render/overlays/ZADOverlayProxy.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/overlays/ZADIntermission.h"
#include "platform/uikit/UIViewController.h"

namespace {
constexpr const char* kOverlayProxyKey = "ZADOverlayProxy";
} // namespace

std::shared_ptr<ZADOverlayProxy> ZADOverlayProxy::overlayProxyForViewController(
    const std::shared_ptr<UIViewController>& controller) {
    return controller ? std::dynamic_pointer_cast<ZADOverlayProxy>(
                            controller->associatedObject(kOverlayProxyKey))
                      : nullptr;
}

std::shared_ptr<ZADOverlayProxy>
ZADOverlayProxy::initWithViewController(const std::shared_ptr<UIViewController>& controller) {
    // One proxy per controller, found under the single key by overlayProxyForViewController.
    if (!controller || overlayProxyForViewController(controller)) {
        return nullptr;
    }
    auto proxy = make<ZADOverlayProxy>();
    proxy->viewController_ = controller;
    controller->setAssociatedObject(kOverlayProxyKey, proxy);
    return proxy;
}

void ZADOverlayProxy::presentFromViewControllerCompletion(
    const std::shared_ptr<UIViewController>& from, std::function<void()> completion) {
    auto controller = viewController();
    // A non-null intermission means this proxy is already presenting; it is set only below and
    // cleared on leaving.
    if (intermission_ || !controller || !from) {
        return;
    }
    if (auto slot = slot_.lock()) {
        // The first participant creates the slot's intermission, and later participants join the
        // same one.
        if (!slot->intermission()) {
            slot->setIntermission(ZADIntermission::initWithSlot(slot));
        }
        intermission_ = slot->intermission();
        intermission_->addParticipant(self<NSObject>());
    }
    from->presentViewControllerAnimatedCompletion(controller, true, std::move(completion));
    // This is read right after the present call, as the sign of whether the controller actually
    // went up.
    if (!controller->presentingViewController()) {
        // The platform refused: nothing covers the application.
        leaveIntermission();
    }
}

void ZADOverlayProxy::relinquishScreenWithCompletion(std::function<void()> completion) {
    if (intermission_) {
        intermission_->participantWillRelinquishScreen(self<NSObject>());
    }
    auto controller = viewController();
    auto presenting = controller ? controller->presentingViewController() : nullptr;
    // The caller's completion runs before the intermission is left; the weak capture lets a proxy
    // destroyed in the meantime skip leaving.
    auto finish = [weak = weakSelf<ZADOverlayProxy>(), completion = std::move(completion)] {
        if (completion) {
            completion();
        }
        if (auto self = weak.lock()) {
            self->leaveIntermission();
        }
    };
    if (presenting) {
        presenting->dismissViewControllerAnimatedCompletion(true, std::move(finish));
    } else {
        finish();
    }
}

void ZADOverlayProxy::leaveIfTakenDown() {
    auto controller = viewController();
    if (intermission_ && (!controller || !controller->presentingViewController())) {
        leaveIntermission();
    }
}

void ZADOverlayProxy::leaveIntermission() {
    if (auto intermission = std::move(intermission_)) {
        intermission_.reset();
        intermission->participantDidRelinquishScreen(self<NSObject>());
    }
}
