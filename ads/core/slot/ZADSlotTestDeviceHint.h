// The public line that tells a developer how this device gets test ads: said once per
// process, by the first load that gets as far as asking for an ad, unless its request
// already names a test device. Main thread.
#pragma once

class ZADRequest;

class ZADSlotTestDeviceHint {
public:
    static void logOnceForRequest(const ZADRequest& request);
    // The process's next load says it again (between tests).
    static void resetForTesting();
};
