// The machine's bluetooth, as far as a program asks about it: whether there is an adapter
// and whether it is on. Read from the kernel's device tree: no adapter under
// "/sys/class/bluetooth" means unsupported; an adapter whose radio switch (a "bluetooth"
// entry under "/sys/class/rfkill") is blocked means powered off; else powered on. The
// state is read when the manager is made and reported once to its delegate on its queue.
//
// Connected low-energy devices are not reached on this machine: asking for them by
// service gives none.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/corebluetooth/CBCentralManagerDelegate.h"
#include "platform/corebluetooth/CBPeripheral.h"
#include "platform/dispatch/dispatch.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The platform's numbering.
enum CBManagerState : long {
    CBManagerStateUnknown = 0,
    CBManagerStateResetting = 1,
    CBManagerStateUnsupported = 2,
    CBManagerStateUnauthorized = 3,
    CBManagerStatePoweredOff = 4,
    CBManagerStatePoweredOn = 5,
};

// Whether the system may ask the user to switch bluetooth on (a boolean option).
inline constexpr const char* CBCentralManagerOptionShowPowerAlertKey =
    "kCBInitOptionShowPowerAlert";

class CBCentralManager : public NSObject {
    NS_OBJECT(CBCentralManager)
public:
    // The delegate is held weakly; this machine never shows a power alert.
    static std::shared_ptr<CBCentralManager>
    initWithDelegateQueueOptions(const std::shared_ptr<CBCentralManagerDelegate>& delegate,
                                 dispatch_queue_t queue,
                                 const std::map<std::string, bool>& options);

    CBManagerState state() const { return state_; }
    std::vector<std::shared_ptr<CBPeripheral>>
    retrieveConnectedPeripheralsWithServices(const std::vector<std::string>& serviceUUIDs) const;

    // The state the device tree under `root` ("/sys" on the machine) gives.
    static CBManagerState stateOfSystem(const std::string& root);

private:
    CBCentralManager() = default;

    CBManagerState state_ = CBManagerStateUnknown;
};
