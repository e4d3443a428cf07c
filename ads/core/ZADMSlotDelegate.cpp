/*
 * Holds one process-wide factory under a mutex. makeForSlot copies it out under the lock and calls
 * the copy outside it, giving null when none is installed, so a factory call may itself use
 * setFactory without deadlock.
 */
#include "ads/core/ZADMSlotDelegate.h"

#include <mutex>
#include <utility>

namespace {
std::mutex& factoryLock() {
    static std::mutex lock;
    return lock;
}
ZADMSlotDelegate::Factory& installedFactory() {
    static ZADMSlotDelegate::Factory factory;
    return factory;
}
} // namespace

void ZADMSlotDelegate::setFactory(Factory factory) {
    std::lock_guard hold(factoryLock());
    installedFactory() = std::move(factory);
}

std::shared_ptr<ZADMSlotDelegate> ZADMSlotDelegate::makeForSlot(const std::shared_ptr<ZADSlot>& slot) {
    Factory factory;
    {
        std::lock_guard hold(factoryLock());
        factory = installedFactory();
    }
    return factory ? factory(slot) : nullptr;
}
