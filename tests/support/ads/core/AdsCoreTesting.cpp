/*
 * Builds on the signals set-up, registers the core classes, and makes the controller create a new
 * FakeCorePage each time it makes a core page.
 */
#include "tests/support/ads/core/AdsCoreTesting.h"

#include "ads/core/ZADCoreClasses.h"
#include "ads/core/ZADSDKCoreController.h"
#include "tests/support/ads/core/FakeCorePage.h"
#include "tests/support/ads/signals/AdsSignalsTesting.h"

void setUpAdsCoreTesting() {
    setUpAdsSignalsTesting();
    registerAdsCoreClasses();
    ZADSDKCoreController::installCorePageMaker([] { return std::make_shared<FakeCorePage>(); });
}
