#include "tests/support/services/ServicesTesting.h"

#include "services/ServicesClasses.h"
#include "services/advertise/AdServerHost.h"
#include "services/advertise/CVAdvertiseController.h"
#include "services/rateprompt/RatePrompt.h"
#include "services/settings/SettingsLocalizeUtil.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/ads/formats/AdsFormatsTesting.h"

void setUpServicesTesting() {
    // The ad controller stands on the ad engine's banner view.
    setUpAdsFormatsTesting();
    registerServicesClasses();
    TestIsolation::addReset([] {
        RatePrompt::resetForTesting();
        CVAdvertiseController::resetForTesting();
        AdServerHost::resetForTesting();
        SettingsLocalizeUtil::resetForTesting();
    });
}
