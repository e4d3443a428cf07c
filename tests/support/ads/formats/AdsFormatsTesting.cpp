/*
 * Runs the rendering layer's set-up before registering the formats' classes.
 */
#include "tests/support/ads/formats/AdsFormatsTesting.h"

#include "ads/formats/ZADFormatsClasses.h"
#include "tests/support/ads/render/AdsRenderTesting.h"

void setUpAdsFormatsTesting() {
    setUpAdsRenderTesting();
    registerAdsFormatsClasses();
}
