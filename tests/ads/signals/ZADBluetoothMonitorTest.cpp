/*
 * Tests how a Bluetooth state is read from a kernel device tree and how the monitor reports
 * Bluetooth state and audio devices. A root without an adapter under class/bluetooth gives
 * Unsupported. An adapter gives PoweredOn unless an rfkill switch of type bluetooth has soft or
 * hard set to 1, which gives PoweredOff; switches of other radio types do not count. The monitor
 * reads 0 until queued work runs, then matches the machine's /sys. bluetoothAudioDevicesInRoute
 * keeps a route's Bluetooth ports as port-description dictionaries, inputs before outputs.
 */
#include "ads/signals/ZADBluetoothMonitor.h"

#include "platform/avfoundation/AVAudioSessionPortDescription.h"
#include "platform/corebluetooth/CBCentralManager.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Dictionary = PlistValue::Dictionary;

TEST(BluetoothStateTest, TheKernelsDeviceTreeGivesTheState) {
    // Each case builds a tree in a fresh temporary folder standing for the root and names the
    // state expected from it.
    const struct {
        const char* name;
        std::function<void(const TempFolder&)> make;
        CBManagerState state;
    } cases[] = {
        {"no bluetooth class at all", [](const TempFolder&) {}, CBManagerStateUnsupported},
        {"no adapter",
         [](const TempFolder& sys) {
             // The bluetooth class directory exists but holds no adapter, which still counts as
             // Unsupported.
             std::filesystem::create_directories(sys.file("class/bluetooth"));
         },
         CBManagerStateUnsupported},
        {"an adapter without a radio switch",
         [](const TempFolder& sys) { sys.write("class/bluetooth/hci0/uevent", "DEVTYPE=host\n"); },
         CBManagerStatePoweredOn},
        {"an adapter switched on",
         [](const TempFolder& sys) {
             // The switch is present with both flags at 0, so the adapter is on.
             sys.write("class/bluetooth/hci0/uevent", "DEVTYPE=host\n");
             sys.write("class/rfkill/rfkill0/type", "bluetooth\n");
             sys.write("class/rfkill/rfkill0/soft", "0\n");
             sys.write("class/rfkill/rfkill0/hard", "0\n");
         },
         CBManagerStatePoweredOn},
        {"switched off by the user",
         [](const TempFolder& sys) {
             // Only the soft flag is written here and only the hard one in the next case, so one
             // flag set to 1 is enough even when the other file is missing.
             sys.write("class/bluetooth/hci0/uevent", "DEVTYPE=host\n");
             sys.write("class/rfkill/rfkill1/type", "bluetooth\n");
             sys.write("class/rfkill/rfkill1/soft", "1\n");
         },
         CBManagerStatePoweredOff},
        {"switched off by the hardware",
         [](const TempFolder& sys) {
             sys.write("class/bluetooth/hci0/uevent", "DEVTYPE=host\n");
             sys.write("class/rfkill/rfkill1/type", "bluetooth\n");
             sys.write("class/rfkill/rfkill1/hard", "1\n");
         },
         CBManagerStatePoweredOff},
        {"another radio switched off",
         [](const TempFolder& sys) {
             sys.write("class/bluetooth/hci0/uevent", "DEVTYPE=host\n");
             // A wlan switch turned off leaves Bluetooth on, because only switches of type
             // bluetooth count.
             sys.write("class/rfkill/rfkill0/type", "wlan\n");
             sys.write("class/rfkill/rfkill0/soft", "1\n");
         },
         CBManagerStatePoweredOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder sys;
        c.make(sys);
        // stateOfSystem takes the root path, so the same reader works on a temporary folder and on
        // /sys.
        EXPECT_EQ(CBCentralManager::stateOfSystem(sys.path()), c.state);
    }
}

TEST(ZADBluetoothMonitorTest, TheStateIsZeroUntilTheMachinesReportArrives) {
    TaskEnvironment environment;
    auto monitor = ZADBluetoothMonitor::init();
    // Before the queued read runs, the state is 0 rather than any state read from the system.
    EXPECT_EQ(monitor->bluetoothState(), 0);
    environment.runUntilIdle();
    // After the queue drains, the monitor holds exactly what a direct read of /sys gives.
    EXPECT_EQ(monitor->bluetoothState(), CBCentralManager::stateOfSystem("/sys"));
    // No low-energy device is reached on this machine.
    EXPECT_TRUE(monitor->retrieveConnectedBluetoothLowEnergyDevices().empty());
}

TEST(ZADBluetoothMonitorTest, TheRoutesBluetoothPortsAreItsAudioDevices) {
    // Builds the expected dictionary for one port; an empty name leaves the name key out entirely
    // rather than storing an empty string.
    auto entry = [](const char* type, const char* name) {
        Dictionary device{{"class", "AVAudioSessionPortDescription"}, {"type", type}};
        if (*name) {
            device["name"] = name;
        }
        return PlistValue(std::move(device));
    };
    const struct {
        const char* name;
        // Built from two lists, inputs first and outputs second, each a list of port type and
        // name.
        AVAudioSessionRouteDescription route;
        PlistValue::Array devices;
    } cases[] = {
        {"the speaker alone", {{{AVAudioSessionPortBuiltInSpeaker, "Speaker"}}, {}}, {}},
        {"a headset that records and plays, listed as input then output",
         {{{AVAudioSessionPortBluetoothHFP, "Headset"}},
          {{AVAudioSessionPortBluetoothHFP, "Headset"}}},
         {entry(AVAudioSessionPortBluetoothHFP, "Headset"),
          entry(AVAudioSessionPortBluetoothHFP, "Headset")}},
        {"music to a speaker box without a name beside wired headphones",
         {{{AVAudioSessionPortHeadphones, "Headphones"}, {AVAudioSessionPortBluetoothA2DP, ""}},
          {}},
         {entry(AVAudioSessionPortBluetoothA2DP, "")}},
        {"inputs come first",
         {{{AVAudioSessionPortBluetoothA2DP, "Box"}}, {{AVAudioSessionPortBluetoothHFP, "Mic"}}},
         {entry(AVAudioSessionPortBluetoothHFP, "Mic"),
          entry(AVAudioSessionPortBluetoothA2DP, "Box")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole arrays means order and repeats matter: a headset used in both directions
        // appears twice, and the wired headphones and speaker are dropped.
        EXPECT_EQ(ZADBluetoothMonitor::bluetoothAudioDevicesInRoute(c.route), c.devices);
    }
}

} // namespace
