/*
 * Adds one TestIsolation reset that clears the engine clock and the ad server setting around each
 * test.
 */
#include "tests/support/ads/base/AdsBaseTesting.h"

#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADAdServer.h"
#include "tests/support/TestIsolation.h"

void setUpAdsBaseTesting() {
    TestIsolation::addReset([] {
        ZADAbsoluteTime::resetForTesting();
        ZADAdServer::resetForTesting();
    });
}
