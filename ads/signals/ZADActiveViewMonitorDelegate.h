// What an active-view monitor tells and asks its owner, on the main thread. The questions
// are optional: no answer is "not MRAID" and identifier 0.
#pragma once

#include <cstdint>
#include <optional>

class ZADActiveViewMonitor;

class ZADActiveViewMonitorDelegate {
public:
    virtual ~ZADActiveViewMonitorDelegate() = default;
    // After every sample.
    virtual void activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) = 0;
    virtual std::optional<bool> isMRAIDEnabledForActiveViewMonitor(ZADActiveViewMonitor& monitor) {
        return std::nullopt;
    }
    virtual std::optional<uint64_t> identifierForActiveViewMonitor(ZADActiveViewMonitor& monitor) {
        return std::nullopt;
    }
};
