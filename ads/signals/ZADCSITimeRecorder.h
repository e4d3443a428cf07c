// The timings of one latency action ("load_ad_ios", "make_wv" ...): named variables on
// the media clock, the experiments the action took part in and free parameters, all sent
// in the action's report. Ad pages add to some recorders, so each collection is bounded:
// past its maximum, or for a name longer than kMaximumTextLength, an addition is dropped;
// a longer parameter value is cut.
// Any thread: everything lives on the recorder's own serial queue (changes are queued,
// reads wait for them).
#pragma once

#include "platform/base/NSObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DispatchQueue;
class ZADCSIVariableTiming;

class ZADCSITimeRecorder : public NSObject {
    NS_OBJECT(ZADCSITimeRecorder)
public:
    using Variables = std::map<std::string, std::shared_ptr<ZADCSIVariableTiming>>;
    static constexpr size_t kMaximumVariables = 64;
    static constexpr size_t kMaximumExperimentIDs = 32;
    static constexpr size_t kMaximumCustomizedParameters = 32;
    static constexpr size_t kMaximumTextLength = 256;

    static std::shared_ptr<ZADCSITimeRecorder> initWithAction(std::string action);

    const std::string& action() const { return action_; }
    // The media clock, in seconds.
    static double currentTime();
    void startTimeRecorder();
    double startTime() const;
    // Whether the report also gives each variable's end counted from startTime ("irt").
    void setReportIRT(bool reportIRT);
    bool reportIRT() const;

    // Starts the variable anew under the key (an ongoing one of the same key is replaced);
    // an empty name or key is ignored. Without a key the name is the key.
    void startTimingVariableWithNameKey(const std::string& name, const std::string& key);
    void startTimingVariableWithName(const std::string& name);
    // Moves the ongoing variable to the completed ones with its length (under the key, or
    // the key and a random number when a completed one has the key); nothing when it is
    // not ongoing.
    void endTimingVariableWithNameKey(const std::string& name, const std::string& key);
    void endTimingVariableWithName(const std::string& name);
    // The same, waiting for the end: the length in milliseconds, 0 when nothing was
    // ongoing or the interval was spoilt (see ZADCSIVariableTiming).
    uint64_t durationAfterEndTimingVariableWithName(const std::string& name);
    // Drops the ongoing variable: it is never reported.
    void cancelTimingVariableWithNameKey(const std::string& name, const std::string& key);
    void cancelTimingVariableWithName(const std::string& name);

    // Under its name; a variable without one is ignored.
    void addCompletedVariable(const std::shared_ptr<ZADCSIVariableTiming>& variable);
    void addCompletedVariableForKey(const std::shared_ptr<ZADCSIVariableTiming>& variable,
                                    const std::string& key);
    void removeCompletedVariableForKey(const std::string& key);

    Variables ongoingVariables() const;
    Variables completedVariables() const;

    // An experiment the action takes part in, reported with its timings; empty ids and
    // repeats are ignored.
    void addExperimentID(const std::string& experimentID);
    void removeExperimentID(const std::string& experimentID);
    std::vector<std::string> experimentIDs() const;
    // Ignored for an empty key; the value is cut to kMaximumTextLength.
    void setCustomizedParameterValueForKey(const std::string& value, const std::string& key);
    void removeCustomizedParameterForKey(const std::string& key);
    std::map<std::string, std::string> customizedParameters() const;

private:
    explicit ZADCSITimeRecorder(std::string action);
    // On the queue: ends the ongoing variable; its length, or nothing.
    std::shared_ptr<ZADCSIVariableTiming> endOnQueue(const std::string& key, double now);
    // On the queue: stores a completed variable under the key or a free variant of it.
    void storeCompletedOnQueue(const std::shared_ptr<ZADCSIVariableTiming>& variable,
                               const std::string& key);
    void change(std::function<void(ZADCSITimeRecorder&)> change);

    const std::string action_;
    std::shared_ptr<DispatchQueue> lockQueue_;
    Variables ongoing_;
    Variables completed_;
    std::vector<std::string> experimentIDs_;
    std::map<std::string, std::string> customizedParameters_;
    bool reportIRT_ = false;
    double startTime_ = 0;
};
