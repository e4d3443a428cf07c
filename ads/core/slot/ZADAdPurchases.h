// What every screen that shows one ad shares of the ad's in-app purchases, so that a page
// that reaches the user through another screen (an expand, a web app, a resize) does not
// start its purchases over there: the purchase under way and the user's touch after which
// the next one may go. The slot keeps one for the ad it shows and starts a new one when a
// new ad's page loads. Main thread.
#pragma once

#include <memory>
#include <optional>

class ZADInAppPurchase;

struct ZADAdPurchases {
    // The purchase under way, until its handler reports how it ended or lets it go.
    std::weak_ptr<ZADInAppPurchase> running;
    // The sequence number of the ad views' touches when the user was done with the last
    // purchase: the next one needs a touch numbered after it.
    std::optional<unsigned long> touchAtLastEnd;
    // Each reason for refusing the page's purchases is logged once until it lapses.
    bool runningRefusalLogged = false;
    bool tapRefusalLogged = false;
};
