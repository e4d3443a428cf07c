#include "tests/support/services/ServicesTesting.h"

#include "services/ServicesClasses.h"
#include "services/advertise/AdServerHost.h"
#include "services/advertise/CVAdvertiseController.h"
#include "services/moreapps/MAAppViewCell.h"
#include "services/moreapps/MAIconLoader.h"
#include "services/rateprompt/RatePrompt.h"
#include "services/settings/SettingsLocalizeUtil.h"
#include "services/storelookup/StoreLookupService.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/ads/formats/AdsFormatsTesting.h"
#include "tests/support/harness/HarnessTesting.h"

void setUpServicesTesting() {
    // The ad controller stands on the ad engine's banner view.
    setUpAdsFormatsTesting();
    // The store's screens are tapped as a finger would.
    setUpHarnessTesting();
    registerServicesClasses();
    TestIsolation::addReset([] {
        RatePrompt::resetForTesting();
        CVAdvertiseController::resetForTesting();
        AdServerHost::resetForTesting();
        SettingsLocalizeUtil::resetForTesting();
        StoreLookupService::resetForTesting();
        MAAppViewCell::resetForTesting();
        MAIconLoader::resetForTesting();
    });
}
