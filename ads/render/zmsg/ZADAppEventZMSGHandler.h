// The handler of "appEvent": the page sends the application an event ("name", with an
// optional "info") through the slot's delegate. Events wait until the slot has a
// placement, so that one sent while the ad loads reaches its owner once it is placed, and
// a later one waits behind them until they are offered again, so that the owner hears
// them in the page's order. An event without a name is logged and dropped.
//
// Main thread; the slot is held weakly.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <memory>

class ZADSlotAdViewEvents;

class ZADAppEventZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADAppEventZMSGHandler)
public:
    static std::shared_ptr<ZADAppEventZMSGHandler>
    initWithSlot(std::weak_ptr<ZADSlotAdViewEvents> slot);

    std::shared_ptr<ZADSlotAdViewEvents> slot() const { return slot_.lock(); }
    void setSlot(std::weak_ptr<ZADSlotAdViewEvents> slot) { slot_ = std::move(slot); }

    bool shouldBufferNotificationAdView(const ZADNotification& notification,
                                        const std::shared_ptr<ZADAdView>& adView) override;
    const ActionTable& actionBlockDictionary() const override;

private:
    explicit ZADAppEventZMSGHandler(std::weak_ptr<ZADSlotAdViewEvents> slot)
        : slot_(std::move(slot)) {}

    void adViewDidReceiveAppEventNotification(const std::shared_ptr<ZADAdView>& adView,
                                              const Parameters& parameters);

    std::weak_ptr<ZADSlotAdViewEvents> slot_;
};
