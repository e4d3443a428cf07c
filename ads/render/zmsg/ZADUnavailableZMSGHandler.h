// A handler that knows its messages' names but cannot act on them yet: each message it is
// offered is taken (so it neither reaches a later handler nor becomes a notification),
// written to the log, and refused. It holds the place, in the ad-view delegate's order, of
// a handler still to come. A page that sends such messages without end fills no log: at
// most kMaximumLogLinesPerPeriod lines are written in any kLogPeriod.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <initializer_list>
#include <memory>
#include <string>

class ZADUnavailableZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADUnavailableZMSGHandler)
public:
    static constexpr size_t kMaximumLogLinesPerPeriod = 16;
    static constexpr double kLogPeriod = 10;

    // `name` says in the log whose messages these are.
    static std::shared_ptr<ZADUnavailableZMSGHandler>
    initWithNameMessages(std::string name, std::initializer_list<const char*> messages);

    const std::string& name() const { return name_; }
    const ActionTable& actionBlockDictionary() const override { return actions_; }

private:
    explicit ZADUnavailableZMSGHandler(std::string name)
        : name_(std::move(name)), logLimiter_(name_, kMaximumLogLinesPerPeriod, kLogPeriod) {}

    std::string name_;
    ActionTable actions_;
    ZADRateLimiter logLimiter_;
};
