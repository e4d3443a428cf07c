// Told, on the main thread, that the watched ad counts as seen.
#pragma once

class ZADImpressionMonitor;

class ZADImpressionMonitorDelegate {
public:
    virtual ~ZADImpressionMonitorDelegate() = default;
    virtual void impressionMonitorDidMonitorImpression(ZADImpressionMonitor& monitor) = 0;
};
