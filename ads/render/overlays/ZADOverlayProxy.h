// A stand-in in the intermission for a platform screen an ad puts over the application (a
// store sheet, a composer, an event editor): while that screen is up, the proxy takes part
// in the slot's intermission, so the slot and the other slots know an ad covers the
// screen, and it takes the screen down again when asked. The screen keeps its proxy alive
// (attached to it); the proxy keeps the opener's action that put the screen up alive. A
// presentation the platform refuses leaves the intermission at once, and a screen the
// platform took down with the ad's screen beneath it leaves it when the intermission asks.
// Main thread.
#pragma once

#include "ads/render/overlays/ZADIntermitting.h"
#include "platform/base/NSObject.h"

#include <functional>
#include <memory>

class UIViewController;
class ZADSlotAdViewEvents;

class ZADOverlayProxy : public NSObject, public ZADIntermitting {
    NS_OBJECT(ZADOverlayProxy)
public:
    // The proxy attached to the controller, or null.
    static std::shared_ptr<ZADOverlayProxy>
    overlayProxyForViewController(const std::shared_ptr<UIViewController>& controller);
    // Null when the controller has a proxy already (or is null).
    static std::shared_ptr<ZADOverlayProxy>
    initWithViewController(const std::shared_ptr<UIViewController>& controller);

    // Joins the slot's intermission and presents the controller; a proxy already presenting
    // does nothing. The completion runs once the controller is up.
    void presentFromViewControllerCompletion(const std::shared_ptr<UIViewController>& from,
                                             std::function<void()> completion);
    void relinquishScreenWithCompletion(std::function<void()> completion) override;
    bool shouldDismissOnApplicationEnteringForeground() override { return false; }
    // The platform takes the screen down with the one it was presented from, unheard.
    void leaveIfTakenDown() override;

    std::shared_ptr<ZADIntermission> intermission() const override { return intermission_; }
    std::shared_ptr<UIViewController> viewController() const { return viewController_.lock(); }
    std::shared_ptr<ZADSlotAdViewEvents> slot() const { return slot_.lock(); }
    void setSlot(std::weak_ptr<ZADSlotAdViewEvents> slot) { slot_ = std::move(slot); }
    void setOpeningAction(std::shared_ptr<NSObject> action) { openingAction_ = std::move(action); }

private:
    ZADOverlayProxy() = default;
    // Leaves the intermission (once).
    void leaveIntermission();

    std::shared_ptr<ZADIntermission> intermission_;
    std::weak_ptr<UIViewController> viewController_;
    std::weak_ptr<ZADSlotAdViewEvents> slot_;
    std::shared_ptr<NSObject> openingAction_;
};
