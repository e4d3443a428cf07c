#include "tests/support/ads/signals/AdsSignalsTesting.h"

#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADPinger.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/systemconfiguration/SCNetworkReachability.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/ads/base/AdsBaseTesting.h"

void setUpAdsSignalsTesting() {
    setUpAdsBaseTesting();
    TestIsolation::addReset([] {
        // Nothing a test forgets to point at this machine looks its name up.
        SCNetworkReachability::setLoopbackOnly(true);
        ZADApplication::resetForTesting();
        ZADPinger::resetForTesting();
        ZADClickTrackerCollection::resetForTesting();
        ZADDevice::resetForTesting();
        ASIdentifierManager::resetForTesting();
        ZADCSI::resetForTesting();
    });
}
