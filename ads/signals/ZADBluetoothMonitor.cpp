/*
 * Gathers the bluetooth facts for ad requests. The state is written asynchronously on the
 * monitor's serial queue from the central manager's reports, which arrive on the main queue, and
 * read synchronously on the same queue, so a read sees every report queued before it. The
 * low-energy list asks the central manager for peripherals offering the device-information
 * service. The audio list filters the ports of the shared audio session's current route. Use init
 * rather than the constructor, because the central manager needs the already-shared monitor as its
 * delegate.
 */
#include "ads/signals/ZADBluetoothMonitor.h"

#include "platform/avfoundation/AVAudioSession.h"
#include "platform/corebluetooth/CBCentralManager.h"

namespace {

// The device-information service: every low-energy device offers it.
constexpr const char* kDeviceInformationService = "180A";
// Every route port is reported under this fixed class name rather than the port object's own.
constexpr const char* kPortDescriptionClassName = "AVAudioSessionPortDescription";

// Only the A2DP and HFP bluetooth port types count; any other port type in the route is skipped.
bool isBluetoothPort(const AVAudioSessionPortDescription& port) {
    return port.portType == AVAudioSessionPortBluetoothA2DP ||
           port.portType == AVAudioSessionPortBluetoothHFP;
}

} // namespace

ZADBluetoothMonitor::ZADBluetoothMonitor()
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.bluetooth", DISPATCH_QUEUE_SERIAL)) {}

// The monitor must exist as a shared object before the manager is made, since the manager takes it
// as delegate. The power-alert option off keeps the platform from prompting the user to turn
// bluetooth on.
std::shared_ptr<ZADBluetoothMonitor> ZADBluetoothMonitor::init() {
    auto monitor = make<ZADBluetoothMonitor>();
    monitor->bluetoothManager_ = CBCentralManager::initWithDelegateQueueOptions(
        monitor, dispatch_get_main_queue(), {{CBCentralManagerOptionShowPowerAlertKey, false}});
    return monitor;
}

long ZADBluetoothMonitor::bluetoothState() const {
    long state = 0;
    // This is a synchronous read on the lock queue, paired with the asynchronous write in
    // centralManagerDidUpdateState.
    dispatch_sync(lockQueue_, [&] { state = *bluetoothState_; });
    return state;
}

void ZADBluetoothMonitor::centralManagerDidUpdateState(CBCentralManager& manager) {
    // The state is captured now, on the main queue. The weak capture lets a monitor released
    // meanwhile drop the pending write instead of being kept alive by it.
    dispatch_async(lockQueue_, [weak = weakSelf<ZADBluetoothMonitor>(), state = manager.state()] {
        if (auto monitor = weak.lock()) {
            *monitor->bluetoothState_ = state;
        }
    });
}

PlistValue::Array ZADBluetoothMonitor::retrieveConnectedBluetoothLowEnergyDevices() const {
    PlistValue::Array devices;
    for (const auto& peripheral :
         bluetoothManager_->retrieveConnectedPeripheralsWithServices({kDeviceInformationService})) {
        // "name" is left out for a peripheral without one, so an entry may carry "class" alone.
        PlistValue::Dictionary device{{"class", PlistValue(peripheral->className())}};
        if (peripheral->name()) {
            device["name"] = PlistValue(*peripheral->name());
        }
        devices.emplace_back(std::move(device));
    }
    return devices;
}

PlistValue::Array ZADBluetoothMonitor::retrieveConnectedBluetoothAudioDevices() const {
    return bluetoothAudioDevicesInRoute(AVAudioSession::sharedInstance()->currentRoute());
}

PlistValue::Array
ZADBluetoothMonitor::bluetoothAudioDevicesInRoute(const AVAudioSessionRouteDescription& route) {
    PlistValue::Array devices;
    // Inputs are walked before outputs, which gives the order of the list.
    for (const auto* ports : {&route.inputs, &route.outputs}) {
        for (const auto& port : *ports) {
            if (!isBluetoothPort(port)) {
                continue;
            }
            PlistValue::Dictionary device{{"class", PlistValue(kPortDescriptionClassName)},
                                          {"type", PlistValue(port.portType)}};
            // An empty port name is omitted rather than sent as "".
            if (!port.portName.empty()) {
                device["name"] = PlistValue(port.portName);
            }
            devices.emplace_back(std::move(device));
        }
    }
    return devices;
}
