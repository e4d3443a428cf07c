/*
 * Prints, at most once per process, a public log line telling a developer how to get test ads on
 * this device. A function-local flag records whether the hint was given, and a reset registration
 * clears it at the core reset stage.
 */
#include "ads/core/slot/ZADSlotTestDeviceHint.h"

#include "ads/base/ZADLogger.h"
#include "ads/core/ZADCoreResetStage.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/signals/ZADDevice.h"
#include "platform/base/ProcessResets.h"

#include <string>
#include <utility>

namespace {

bool& hintGiven() {
    static bool given = false;
    return given;
}

const ProcessResets::Registration
    kZADSlotTestDeviceHintReset(kZADCoreResetStage, &ZADSlotTestDeviceHint::resetForTesting);

} // namespace

void ZADSlotTestDeviceHint::logOnceForRequest(const ZADRequest& request) {
    // The flag is set even when this request is a test device. So no later request logs the hint
    // either.
    if (std::exchange(hintGiven(), true) || request.isATestDevice()) {
        return;
    }
    auto device = ZADDevice::sharedInstance();
    // A simulator is named by its constant, and a device by its identifier. An empty identifier
    // switches to the message about advertising tracking.
    const std::string identifier =
        device->isSimulator() ? std::string(kZADSimulatorID) : device->deviceIdentifier();
    ZADLogger::sharedInstance()->logPublicMessage(
        identifier.empty()
            ? "Advertising tracking may be disabled. To get test ads on this device, enable "
              "advertising tracking."
            : "To get test ads on this device, call: request.testDevices = @[ " +
                  (device->isSimulator() ? std::string("kZADSimulatorID")
                                         : "@\"" + identifier + "\"") +
                  " ];");
}

void ZADSlotTestDeviceHint::resetForTesting() {
    hintGiven() = false;
}
