/*
 * Hands out one device object for the whole process and registers a UIKit-stage reset that puts
 * its version and idiom back.
 */
#include "platform/uikit/UIDevice.h"

#include "platform/base/ProcessResets.h"

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static const auto device = make<UIDevice>();
    return device;
}

void UIDevice::resetForTesting() {
    // A freshly built object supplies the defaults, so they are written down only in the member
    // initialisers.
    const UIDevice defaults;
    const auto device = currentDevice();
    device->setSystemVersion(defaults.systemVersion());
    device->setUserInterfaceIdiom(defaults.userInterfaceIdiom());
}

namespace {
const ProcessResets::Registration kUIDeviceReset(ProcessResets::Stage::UIKit,
                                                 &UIDevice::resetForTesting);
} // namespace
