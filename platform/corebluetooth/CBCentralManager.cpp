/*
 * Reads the machine's bluetooth state from a device tree under a given root: an entry under
 * class/bluetooth decides whether there is an adapter at all, and only then do the rfkill entries
 * of type bluetooth decide off or on. The manager stores that state once, when it is made, and
 * posts a single report to its delegate on the given queue or the main queue. Both are held weakly
 * by that report, so a manager or delegate released before the queue runs it gets no call.
 */
#include "platform/corebluetooth/CBCentralManager.h"

#include <filesystem>
#include <fstream>

namespace {

// A missing or unreadable file gives an empty line, which matches neither "bluetooth" nor "1", so
// such an entry counts as neither bluetooth nor blocked.
std::string firstLineOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether an rfkill switch of type "bluetooth" is blocked, by the user or the hardware.
bool bluetoothRadioBlocked(const std::filesystem::path& root) {
    std::error_code error;
    // A missing rfkill directory, or an error partway through, ends the loop with false: no switch
    // found means not blocked.
    for (std::filesystem::directory_iterator entry(root / "class/rfkill", error), end;
         !error && entry != end; entry.increment(error)) {
        if (firstLineOf(entry->path() / "type") != "bluetooth") {
            continue;
        }
        // Either switch at 1 is enough; for example, soft 0 and hard 1 gives true.
        if (firstLineOf(entry->path() / "soft") == "1" ||
            firstLineOf(entry->path() / "hard") == "1") {
            return true;
        }
    }
    return false;
}

} // namespace

std::shared_ptr<CBCentralManager> CBCentralManager::initWithDelegateQueueOptions(
    const std::shared_ptr<CBCentralManagerDelegate>& delegate, dispatch_queue_t queue,
    const std::map<std::string, bool>&) {
    auto manager = make<CBCentralManager>();
    // Read once here; state() returns this value and does not read the tree again.
    manager->state_ = stateOfSystem("/sys");
    std::weak_ptr<CBCentralManagerDelegate> weakDelegate = delegate;
    std::weak_ptr<CBCentralManager> weakManager = manager;
    dispatch_async(queue ? queue : dispatch_get_main_queue(), [weakDelegate, weakManager] {
        auto reported = weakManager.lock();
        auto told = weakDelegate.lock();
        if (reported && told) {
            told->centralManagerDidUpdateState(*reported);
        }
    });
    return manager;
}

std::vector<std::shared_ptr<CBPeripheral>>
CBCentralManager::retrieveConnectedPeripheralsWithServices(const std::vector<std::string>&) const {
    return {};
}

CBManagerState CBCentralManager::stateOfSystem(const std::string& root) {
    std::error_code error;
    std::filesystem::directory_iterator adapters(std::filesystem::path(root) / "class/bluetooth",
                                                 error);
    // Failing to open class/bluetooth and finding it empty both mean no adapter, and rfkill is
    // then not consulted.
    if (error || adapters == std::filesystem::directory_iterator()) {
        return CBManagerStateUnsupported;
    }
    return bluetoothRadioBlocked(root) ? CBManagerStatePoweredOff : CBManagerStatePoweredOn;
}
