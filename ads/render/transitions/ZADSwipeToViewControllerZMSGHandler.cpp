/*
 * Turns the page's two swipe messages into changes on the slot. The enable message writes the
 * page's direction and draggability into the ad's swipe configurations, then switches the slot's
 * swipe on. The disable message switches it off, then clears both settings. Once the slot is gone,
 * both messages do nothing.
 */
#include "ads/render/transitions/ZADSwipeToViewControllerZMSGHandler.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADSwipeToViewControllerConfigurations.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"

std::shared_ptr<ZADSwipeToViewControllerZMSGHandler>
ZADSwipeToViewControllerZMSGHandler::initWithSlot(std::weak_ptr<ZADSlotAdViewEvents> slot) {
    return make<ZADSwipeToViewControllerZMSGHandler>(std::move(slot));
}

const ZADZMSGHandler::ActionTable&
ZADSwipeToViewControllerZMSGHandler::actionBlockDictionary() const {
    // Built once on first use and shared by every handler; each entry maps a message name to the
    // member that handles it.
    static const ActionTable table = {
        {"enableSwipeToViewController",
         action(&ZADSwipeToViewControllerZMSGHandler::
                    adViewDidReceiveEnableSwipeToViewControllerNotification)},
        {"disableSwipeToViewController",
         action(&ZADSwipeToViewControllerZMSGHandler::
                    adViewDidReceiveDisableSwipeToViewControllerNotification)},
    };
    return table;
}

// Example: "top_to_bottom" gives 1 and "bottom_to_top" gives 2, the animation's kTopToBottom and
// kBottomToTop. A null text or any other spelling gives 0, which neither constant names.
int64_t ZADSwipeToViewControllerZMSGHandler::swipeDirectionFromString(const std::string* text) {
    if (text && *text == "top_to_bottom") {
        return 1;
    }
    if (text && *text == "bottom_to_top") {
        return 2;
    }
    return 0;
}

void ZADSwipeToViewControllerZMSGHandler::adViewDidReceiveEnableSwipeToViewControllerNotification(
    const std::shared_ptr<ZADAdView>&, const Parameters& parameters) {
    auto slot = slot_.lock();
    if (!slot) {
        return;
    }
    const auto& ad = slot->ad();
    // An ad without swipe configurations still gets the swipe switched on below; only this
    // settings write is skipped.
    if (const auto configurations = ad ? ad->swipeToViewControllerConfigurations() : nullptr) {
        configurations->setSwipeDirection(
            swipeDirectionFromString(valueForKey(parameters, "swipe_direction")));
        const std::string* draggable = valueForKey(parameters, "ad_draggable");
        // Only the exact text "1" counts; "true" or an absent key leaves the ad not draggable.
        configurations->setAdDraggable(draggable && *draggable == "1");
    }
    slot->enableSwipeToViewController();
}

void ZADSwipeToViewControllerZMSGHandler::adViewDidReceiveDisableSwipeToViewControllerNotification(
    const std::shared_ptr<ZADAdView>&, const Parameters&) {
    auto slot = slot_.lock();
    if (!slot) {
        return;
    }
    slot->disableSwipeToViewController();
    const auto& ad = slot->ad();
    if (const auto configurations = ad ? ad->swipeToViewControllerConfigurations() : nullptr) {
        configurations->setSwipeDirection(0);
        configurations->setAdDraggable(false);
    }
}
