// An opener's action for an in-app purchase: the purchase, made over the ad's screen, is
// handed to the slot, which gives it to whoever handles purchases; that counts as a click
// that opened inside the app. One purchase at a time: while the last one runs (its
// confirmation up, its payment going on, until its handler reports how it ended or lets it
// go) a page's further purchases are refused, with one log line for each purchase they
// wait on, so that a page cannot stack confirmation sheets over the application. And each
// purchase after one has ended needs a touch of its own: once the user is done with one
// (bought, as soon as its sheet is gone and before the application finishes it;
// cancelled; failed; an invalid product; let go by its handler without an outcome),
// further purchases are refused (one log line) until the user touches the ad shown, so
// that a page cannot answer every purchase with the next sheet. Both rules hold for the
// slot, not for one opener or one ad (ZADAdPurchases): a page cannot start over from the
// screen it expands or resizes into, nor a server by refreshing the slot, and a touch of
// an earlier ad does not count for a new one. The slot's first purchase needs no touch
// when the ad's auto-click protection is off, whichever ad asks for it. Main thread.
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
