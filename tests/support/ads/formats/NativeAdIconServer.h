// A loopback server of badge icons for the native ad view tests: "/icon-WxH.png" is an
// opaque blue PNG of W x H pixels. attribution() builds a badge description with such
// icons and downloads them, as an ad's loading would. Declare it before the task
// environment.
#pragma once

#include "platform/foundation/PlistValue.h"
#include "tests/support/LoopbackServer.h"

#include <memory>
#include <string>
#include <vector>

class TaskEnvironment;
class ZADNativeAdAttribution;

class NativeAdIconServer {
public:
    NativeAdIconServer();

    // A loaded attribution: `text` (none when empty), icons of the sizes given ("WxH"),
    // and the other keys of `extra`.
    std::shared_ptr<ZADNativeAdAttribution> attribution(TaskEnvironment& environment,
                                                        const std::string& text,
                                                        const std::vector<std::string>& icons,
                                                        PlistValue::Dictionary extra = {});

private:
    LoopbackServer server_;
};
