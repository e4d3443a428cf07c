/*
 * Layers the mediation set-up, then registers the built-in adapter classes and the test custom
 * event class.
 */
#include "tests/support/ads/adapters/AdsAdaptersTesting.h"

#include "ads/adapters/ZADAdaptersClasses.h"
#include "tests/support/ads/adapters/TestCustomEvent.h"
#include "tests/support/ads/mediation/AdsMediationTesting.h"

void setUpAdsAdaptersTesting() {
    setUpAdsMediationTesting();
    registerAdsAdaptersClasses();
    TestCustomEvent::registerClass();
}
