/*
 * The refresh switch is read on each message, so changing the user default takes effect without a
 * new handler. The slot is fetched from the opener on each message, then either made
 * non-reloadable with its reload timer stopped, or made reloadable with the timer scheduled again.
 */
#include "ads/render/zmsg/ZADAdRefreshZMSGHandler.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/opener/ZADOpener.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSUserDefaults.h"

std::shared_ptr<ZADAdRefreshZMSGHandler>
ZADAdRefreshZMSGHandler::initWithOpener(std::shared_ptr<ZADOpener> opener) {
    return make<ZADAdRefreshZMSGHandler>(std::move(opener));
}

const ZADZMSGHandler::ActionTable& ZADAdRefreshZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table = {
        {"refresh", action(&ZADAdRefreshZMSGHandler::adViewDidReceiveRefreshNotification)},
    };
    return table;
}

void ZADAdRefreshZMSGHandler::adViewDidReceiveRefreshNotification(const std::shared_ptr<ZADAdView>&,
                                                                  const Parameters& parameters) {
    // The core page delivers its settings as text ("1", "true", "YES"): read as every
    // switch of the engine is read.
    if (NSUserDefaults::standardUserDefaults()->boolForKey(kRefreshProtectionKey)) {
        return;
    }
    // Without an opener, the slot is null and takes the same logged path as an opener that serves
    // no slot.
    auto slot = opener_ ? opener_->slot() : nullptr;
    const std::string* action = valueForKey(parameters, "action");
    if (!slot || !action) {
        if (logLimiter().admit()) {
            NSLog("ZADAdRefreshZMSGHandler: refresh ignored: %@",
                  slot ? "no action" : "the ad has no slot");
        }
        return;
    }
    // The reloadable flag and the timer change together. Other actions, such as "stop", fall
    // through with nothing changed and no log.
    if (*action == "pause") {
        slot->setReloadable(false);
        slot->deactivateReloadTimer();
    } else if (*action == "resume") {
        slot->setReloadable(true);
        slot->scheduleAdReloadTimer();
    }
}
