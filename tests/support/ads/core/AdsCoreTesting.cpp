#include "tests/support/ads/core/AdsCoreTesting.h"

#include "ads/core/ZADCoreClasses.h"
#include "tests/support/ads/signals/AdsSignalsTesting.h"

void setUpAdsCoreTesting() {
    setUpAdsSignalsTesting();
    registerAdsCoreClasses();
}
