// Sends one latency action as one GET on the configuration's server: "s", "v" and "action",
// the recorder's free parameters, its experiments as "e", its reportable variables as "it"
// (name.milliseconds, comma-separated) and, when asked, "irt". Variables it reports leave
// the recorder, so each is reported once. Parameters carrying the advertising identifier
// are left out: latency reports are not tied to a user. Not retried: the callback hears
// of a failure and that is all.
// Any thread; the callback runs on the main queue.
#pragma once

#include "platform/base/NSObject.h"

#include <functional>
#include <memory>

class NSError;
class NSURL;
class NSURLResponse;
class ZADCSIConfiguration;
class ZADCSITimeRecorder;

class ZADCSIReporter : public NSObject {
    NS_OBJECT(ZADCSIReporter)
public:
    using Completion = std::function<void(std::shared_ptr<NSURLResponse> response,
                                          std::shared_ptr<NSError> error)>;

    static std::shared_ptr<ZADCSIReporter>
    initWithConfiguration(std::shared_ptr<ZADCSIConfiguration> configuration);

    // Null when the recorder has nothing completed.
    std::shared_ptr<NSURL> URLForTimeRecorder(ZADCSITimeRecorder& recorder);
    // Nothing (and no callback) when the configuration does not report or there is no URL.
    void reportTimeRecorderCompletionBlock(ZADCSITimeRecorder& recorder, Completion completion);

private:
    explicit ZADCSIReporter(std::shared_ptr<ZADCSIConfiguration> configuration);

    std::shared_ptr<ZADCSIConfiguration> configuration_;
};
