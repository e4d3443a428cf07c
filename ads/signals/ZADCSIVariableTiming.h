// One named interval of a latency action, on the media clock (seconds). Running until its
// length is set; an interval during which the application left the foreground says
// nothing about the engine's latency, so a running variable that sees the application
// resign active is spoilt for good (start −1) and never reported.
// Any thread: start and length are atomic.
#pragma once

#include "platform/base/NSObject.h"

#include <atomic>
#include <memory>
#include <string>

class ZADCSIVariableTiming : public NSObject {
    NS_OBJECT(ZADCSIVariableTiming)
public:
    // Length −1 (running); observes the application's resign-active notification.
    static std::shared_ptr<ZADCSIVariableTiming> initWithNameStartTime(std::string name,
                                                                       double start);

    const std::string& name() const { return name_; }
    double start() const { return start_; }
    void setStart(double start) { start_ = start; }
    double length() const { return length_; }
    void setLength(double length) { length_ = length; }
    // Started and ended: start > 0 and length > 0.
    bool isValid() const { return start_ > 0 && length_ > 0; }
    void resigningActive();

private:
    ZADCSIVariableTiming(std::string name, double start);

    const std::string name_;
    std::atomic<double> start_;
    std::atomic<double> length_{-1};
};
