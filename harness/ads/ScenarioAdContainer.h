// The banner container a scenario shows ("ad-container UNIT top|bottom plain|zez"): a
// plain test screen wrapped by a banner container view controller, with a smart banner of
// the ad unit at the top or the bottom (a ZEZ banner for "zez", which loads a ZEZ
// request), hiding allowed (a swipe to the right hides the banner for a while), presented
// over the key window's top screen. Main thread only.
#pragma once

#include "platform/foundation/ErrorOr.h"

#include <memory>
#include <string>
#include <vector>

class ZADAdViewController;

class ScenarioAdContainer {
public:
    static constexpr const char* kUsage = "ad-container AD_UNIT top|bottom plain|zez";

    // Whether the words are an ad unit, a position and a request kind.
    static ErrorOr<void> checkArguments(const std::vector<std::string>& arguments);
    // Presents the container; an error for words checkArguments refuses or without a
    // screen to present from.
    static ErrorOr<std::shared_ptr<ZADAdViewController>>
    show(const std::vector<std::string>& arguments);
};
