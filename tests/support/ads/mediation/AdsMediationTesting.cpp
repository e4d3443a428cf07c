/*
 * Sets up rendering first, then registers the mediation classes, then registers the three scripted
 * adapter families on top of them.
 */
#include "tests/support/ads/mediation/AdsMediationTesting.h"

#include "ads/mediation/ZADMediationClasses.h"
#include "tests/support/ads/mediation/ScriptedAdapter.h"
#include "tests/support/ads/mediation/ScriptedNativeAdapter.h"
#include "tests/support/ads/mediation/ScriptedRewardAdapter.h"
#include "tests/support/ads/render/AdsRenderTesting.h"

void setUpAdsMediationTesting() {
    setUpAdsRenderTesting();
    registerAdsMediationClasses();
    ScriptedAdapter::registerClasses();
    ScriptedRewardAdapter::registerClasses();
    ScriptedNativeAdapter::registerClasses();
}
