// A creative's rich-media event handler that writes down the errors it is told, as
// "action: message", and ignores the rest.
#pragma once

#include "ads/core/ZADMRAIDEventHandling.h"

#include <string>
#include <vector>

class MRAIDErrorRecorder : public ZADMRAIDEventHandling {
public:
    void MRAIDAdDidLoad() override {}
    void MRAIDAdDidUnload() override {}
    void updateVisibility(bool) override {}
    void updatePositionFromView(UIView&) override {}
    void notifyOrientationToMRAIDCreative() override {}
    void readyExpandedPage(ZADSlotAdView&) override {}
    void handleErrorAction(const std::string& message, const std::string& action) override {
        errors.push_back(action + ": " + message);
    }

    std::vector<std::string> errors;
};
