// An opener's action for an in-app purchase: the purchase, made over the ad's screen, is
// handed to the slot, which gives it to whoever handles purchases; that counts as a click
// that opened inside the app. Main thread.
#pragma once

#include "ads/render/opener/ZADOpenerAction.h"

#include <memory>
#include <string>
#include <vector>

class ZADOpenerPurchaseAction : public ZADOpenerAction {
    NS_OBJECT(ZADOpenerPurchaseAction)
public:
    static std::shared_ptr<ZADOpenerPurchaseAction>
    initWithContext(std::shared_ptr<ZADOpenerContext> context) {
        return make<ZADOpenerPurchaseAction>(std::move(context));
    }

    void openProductIDQuantityReportingURLStringFormats(
        const std::string& productID, long quantity,
        const std::vector<std::string>& reportingURLStringFormats);

private:
    using ZADOpenerAction::ZADOpenerAction;
};
