#include "tests/support/ads/formats/AdsFormatsTesting.h"

#include "ads/formats/ZADFormatsClasses.h"
#include "tests/support/ads/core/AdsCoreTesting.h"

void setUpAdsFormatsTesting() {
    setUpAdsCoreTesting();
    registerAdsFormatsClasses();
}
