// The process-wide hub of latency recorders: one recorder per action, made on first
// request, kept for the process and reported together by sendReport; labelled wall-clock
// timestamps that ad pages measure their own steps against; the query id of the server's
// last answer. Its configuration is drawn once per process: when that draw disables
// reporting, timeRecorderForAction answers null and nothing is recorded. Timestamps are
// bounded (kMaximumTimestamps labels): ad pages add them.
// Any thread: the dictionaries live on "com.zivido.vazer.csi-lock".
#pragma once

#include "platform/base/NSObject.h"
#include "platform/dispatch/QueueBound.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ZADCSIConfiguration;
class ZADCSITimeRecorder;

class ZADCSI : public NSObject {
    NS_OBJECT(ZADCSI)
public:
    static constexpr size_t kMaximumTimestamps = 64;

    static std::shared_ptr<ZADCSI> sharedInstance();
    // Forgets the shared hub and its recorders (between tests).
    static void resetForTesting();

    const std::shared_ptr<ZADCSIConfiguration>& configuration() const { return configuration_; }

    // The action's recorder; null for an empty action or when the hub does not report. A
    // new one carries the engine's version as parameter "sdkVersion" and as an experiment;
    // a known one gets the current query id as "gqi".
    std::shared_ptr<ZADCSITimeRecorder> timeRecorderForAction(const std::string& action);

    // Now, in milliseconds since 1970.
    void recordTimestampForLabel(const std::string& label);
    void setTimestampForLabel(int64_t timestamp, const std::string& label);
    // 0 when none was stored.
    int64_t timestampForLabel(const std::string& label);

    // Reports every recorder's completed variables and forgets the timestamps.
    void sendReport();

    // The query id of the server's last answer, sent with the latency reports.
    void setZWSQueryID(std::string queryID);
    std::string ZWSQueryID();

private:
    ZADCSI();

    std::shared_ptr<DispatchQueue> lockQueue_;
    std::shared_ptr<ZADCSIConfiguration> configuration_;
    QueueBound<std::map<std::string, std::shared_ptr<ZADCSITimeRecorder>>> timeRecorders_{
        lockQueue_};
    QueueBound<std::map<std::string, int64_t>> timestamps_{lockQueue_};
    QueueBound<std::string> ZWSQueryID_{lockQueue_};
};
