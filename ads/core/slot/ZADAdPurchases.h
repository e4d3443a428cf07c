// What every screen that shows the slot's ads shares of their in-app purchases, so that
// neither a page that reaches the user through another screen (an expand, a web app, a
// resize) nor a new ad of the slot (a refresh) starts its purchases over: the purchase
// under way, and the user's touch after which the next one may go. The slot keeps one for
// as long as it lives. Main thread.
#pragma once

#include <memory>
#include <optional>

class ZADInAppPurchase;

struct ZADAdPurchases {
    // The purchase under way, of whichever ad of the slot, until its handler reports how
    // it ended or lets it go.
    std::weak_ptr<ZADInAppPurchase> running;
    // The sequence number of the ad views' touches when the user was done with the last
    // purchase: the next one needs a touch of the ad shown, numbered after it.
    std::optional<unsigned long> touchAtLastEnd;
    // Each reason for refusing the page's purchases is logged once until it lapses.
    bool runningRefusalLogged = false;
    bool tapRefusalLogged = false;
};
