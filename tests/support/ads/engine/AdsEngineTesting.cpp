/*
 * Runs the formats' set-up first, then the engine's, so the layers below are ready.
 */
#include "tests/support/ads/engine/AdsEngineTesting.h"

#include "ads/engine/public/ZADEngine.h"
#include "tests/support/ads/formats/AdsFormatsTesting.h"

void setUpAdsEngineTesting() {
    setUpAdsFormatsTesting();
    ZADEngine::setUp();
}
