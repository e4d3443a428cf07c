#include "tests/support/ads/signals/AdsSignalsTesting.h"

#include "platform/corelocation/CoreLocationClasses.h"
#include "platform/systemconfiguration/SCNetworkReachability.h"

void setUpAdsSignalsTesting() {
    // Nothing a test forgets to point at this machine looks its name up.
    SCNetworkReachability::setLoopbackOnly(true);
    // The location manager answers from each test's own home.
    registerCoreLocationClasses();
}
