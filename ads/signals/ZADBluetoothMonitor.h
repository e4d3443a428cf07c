// The bluetooth facts ad requests carry: the state of the machine's bluetooth as the
// platform numbers it (0 until its first report), the low-energy devices connected with
// the device-information service, and the bluetooth headsets of the current audio route.
//
// Made with the device facts and kept for the process. The state is written on the
// monitor's queue as the central manager reports it (on the main queue) and read there;
// the device lists are gathered on the calling thread.
#pragma once

#include "platform/avfoundation/AVAudioSessionRouteDescription.h"
#include "platform/base/NSObject.h"
#include "platform/corebluetooth/CBCentralManagerDelegate.h"
#include "platform/dispatch/QueueBound.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/PlistValue.h"

#include <memory>

class CBCentralManager;

class ZADBluetoothMonitor : public NSObject, public CBCentralManagerDelegate {
    NS_OBJECT(ZADBluetoothMonitor)
public:
    static std::shared_ptr<ZADBluetoothMonitor> init();

    long bluetoothState() const;
    void centralManagerDidUpdateState(CBCentralManager& manager) override;

    // One {"class", "name"} per connected low-energy device, in the platform's order.
    PlistValue::Array retrieveConnectedBluetoothLowEnergyDevices() const;
    // Those of the current audio route.
    PlistValue::Array retrieveConnectedBluetoothAudioDevices() const;
    // One {"class", "type", "name"} per bluetooth port of the route, inputs first; a
    // headset that both records and plays is listed twice.
    static PlistValue::Array
    bluetoothAudioDevicesInRoute(const AVAudioSessionRouteDescription& route);

private:
    ZADBluetoothMonitor();

    dispatch_queue_t lockQueue_;
    std::shared_ptr<CBCentralManager> bluetoothManager_;
    QueueBound<long> bluetoothState_{lockQueue_, 0};
};
