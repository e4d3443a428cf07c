#include "ads/render/zmsg/ZADAppEventZMSGHandler.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "platform/foundation/NSLog.h"

#include <optional>

std::shared_ptr<ZADAppEventZMSGHandler>
ZADAppEventZMSGHandler::initWithSlot(std::weak_ptr<ZADSlotAdViewEvents> slot) {
    return make<ZADAppEventZMSGHandler>(std::move(slot));
}

const ZADZMSGHandler::ActionTable& ZADAppEventZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table = {
        {"appEvent", action(&ZADAppEventZMSGHandler::adViewDidReceiveAppEventNotification)},
    };
    return table;
}

bool ZADAppEventZMSGHandler::shouldBufferNotificationAdView(const ZADNotification&,
                                                            const std::shared_ptr<ZADAdView>&) {
    // Without a slot no placement will ever come: the event is handled (and goes nowhere)
    // rather than held for good. Once placed, an event still waits behind those held
    // before it, until they are offered again: the owner hears them in the page's order.
    auto slot = slot_.lock();
    return slot && (!slot->placement() || !bufferedNotifications().empty());
}

void ZADAppEventZMSGHandler::adViewDidReceiveAppEventNotification(const std::shared_ptr<ZADAdView>&,
                                                                  const Parameters& parameters) {
    const std::string* name = valueForKey(parameters, "name");
    if (!name) {
        if (logLimiter().admit()) {
            NSLog("ZADAppEventZMSGHandler: an app event without a name is dropped");
        }
        return;
    }
    auto slot = slot_.lock();
    if (!slot) {
        return;
    }
    const std::string* info = valueForKey(parameters, "info");
    slot->didReceiveAppEventWithInfo(*name,
                                     info ? std::optional<std::string>(*info) : std::nullopt);
}
