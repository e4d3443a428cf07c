#include "tests/support/ads/engine/AdsEngineTesting.h"

#include "ads/engine/ZADEngine.h"
#include "tests/support/ads/formats/AdsFormatsTesting.h"

void setUpAdsEngineTesting() {
    setUpAdsFormatsTesting();
    ZADEngine::setUp();
}
