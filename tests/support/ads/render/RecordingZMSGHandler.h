// A message handler for tests: it knows the names it is given and writes each message it
// runs into a shared journal as "<tag>:<name>" followed by its parameters as " key=value".
// A message may be held back while `holdBack` says so.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingZMSGHandler : public ZADZMSGHandler {
public:
    RecordingZMSGHandler(std::string tag, std::vector<std::string> names,
                         std::shared_ptr<std::vector<std::string>> journal)
        : tag_(std::move(tag)), journal_(std::move(journal)) {
        for (const auto& name : names) {
            actions_.emplace(name, [this, name](ZADZMSGHandler&, const std::shared_ptr<ZADAdView>&,
                                                const Parameters& parameters) {
                std::string entry = tag_ + ":" + name;
                for (const auto& [key, value] : parameters) {
                    entry += " " + key + "=" + value;
                }
                journal_->push_back(entry);
            });
        }
    }

    const ActionTable& actionBlockDictionary() const override { return actions_; }
    bool shouldBufferNotificationAdView(const ZADNotification& notification,
                                        const std::shared_ptr<ZADAdView>&) override {
        return holdBack && holdBack(notification);
    }

    std::function<bool(const ZADNotification&)> holdBack;

private:
    std::string tag_;
    std::shared_ptr<std::vector<std::string>> journal_;
    ActionTable actions_;
};
