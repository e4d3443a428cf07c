// The handler of the page's swipe to a full-screen view controller:
// "enableSwipeToViewController" writes the page's "swipe_direction" ("top_to_bottom" 1,
// "bottom_to_top" 2, anything else 0) and "ad_draggable" (exactly "1") into the swipe
// configurations of the slot's ad (when it has them), then switches the slot's swipe on;
// "disableSwipeToViewController" switches it off, then puts the direction and
// draggability back to none. Main thread; the slot is held
// weakly, and without it the messages do nothing.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <cstdint>
#include <memory>

class ZADSlotAdViewEvents;

class ZADSwipeToViewControllerZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADSwipeToViewControllerZMSGHandler)
public:
    static std::shared_ptr<ZADSwipeToViewControllerZMSGHandler>
    initWithSlot(std::weak_ptr<ZADSlotAdViewEvents> slot);

    std::shared_ptr<ZADSlotAdViewEvents> slot() const { return slot_.lock(); }
    void setSlot(std::weak_ptr<ZADSlotAdViewEvents> slot) { slot_ = std::move(slot); }

    // The direction a "swipe_direction" text stands for.
    static int64_t swipeDirectionFromString(const std::string* text);

    const ActionTable& actionBlockDictionary() const override;

private:
    explicit ZADSwipeToViewControllerZMSGHandler(std::weak_ptr<ZADSlotAdViewEvents> slot)
        : slot_(std::move(slot)) {}

    void adViewDidReceiveEnableSwipeToViewControllerNotification(
        const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters);
    void adViewDidReceiveDisableSwipeToViewControllerNotification(
        const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters);

    std::weak_ptr<ZADSlotAdViewEvents> slot_;
};
