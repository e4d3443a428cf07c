#include "tests/support/services/ServicesTesting.h"

#include "platform/base/ProcessResets.h"
#include "services/ServicesClasses.h"
#include "services/ServicesResetStage.h"
#include "services/advertise/CVAdvertiseController.h"
#include "tests/support/ads/formats/AdsFormatsTesting.h"
#include "tests/support/harness/HarnessTesting.h"

namespace {
// The placement controller with no ads behind it: tests of screens get a banner only when
// they install a controller of their own, and never start the ad engine.
class AdvertiserWithoutAds : public CVAdvertiseController {
    NS_OBJECT(AdvertiserWithoutAds)
public:
    static std::shared_ptr<CVAdvertiseController> init() { return make<AdvertiserWithoutAds>(); }
};
} // namespace

void setUpServicesTesting() {
    // The ad controller stands on the ad engine's banner view.
    setUpAdsFormatsTesting();
    // The store's screens are tapped as a finger would.
    setUpHarnessTesting();
    registerServicesClasses();
    // After the controller's own reset, at the same stage.
    static const ProcessResets::Registration advertiseWithoutAds(kServicesResetStage, [] {
        CVAdvertiseController::installShareInstance(AdvertiserWithoutAds::init());
    });
}
