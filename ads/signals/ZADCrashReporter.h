// Reports uncaught exceptions in which the ad engine is involved. The reporter puts its
// handler in front of the process's uncaught-exception handler when it is first made,
// keeps the handler that was there and always passes the exception on to it, so a crash
// still ends the process as it would have. With reporting on, an exception whose reason
// or one of whose stack frames names an engine class ("ZAD" or "ZEZ" in a function's name
// without its parameter types) becomes one report URL of application, device and
// exception facts, never the advertising identifier. The report is written into the
// pinger's retry group "/zivido/ads/crash_reporting" before the handler returns and only
// then pinged, so a later launch's retry pass sends what this process could not; a report
// that cannot be written is dropped. Exceptions of the host application alone are not
// reported.
//
// Frames are named by the dynamic linker: programs holding the engine export their
// symbols so that it can. The handler runs on the thread that threw.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/NSException.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZADCrashReporter : public NSObject {
    NS_OBJECT(ZADCrashReporter)
public:
    static constexpr const char* kRetryGroupKey = "/zivido/ads/crash_reporting";
    static constexpr const char* kReportPath = "/zadpage/report_204";
    // The stack text stays below this many characters.
    static constexpr size_t kMaximumStackTextLength = 600;

    // Made once per process; making it installs the handler.
    static std::shared_ptr<ZADCrashReporter> sharedInstance();
    // Reporting off again, and no longer disabled for good (between tests); the handler
    // stays installed.
    static void resetForTesting();

    // Off when made; any thread.
    bool reportingEnabled() const { return reportingEnabled_.load(); }
    void setReportingEnabled(bool enabled) { reportingEnabled_.store(enabled); }
    // The application's switch: off for the rest of the process, so that the engine's
    // start, should it come later, leaves it off (wasDisabled).
    void disableReporting();
    bool wasDisabled() const { return wasDisabled_.load(); }
    NSUncaughtExceptionHandler* previousUncaughtExceptionHandler() const {
        return previousUncaughtExceptionHandler_;
    }

    // Reports when reporting is on, then always calls the previous handler.
    void handleUncaughtException(const NSException& exception);
    // Builds, stores and pings the report when the engine is involved.
    void reportUncaughtException(const NSException& exception);

    // The reason as sent when it names an engine class: every hexadecimal number
    // ("0x" and digits, an object's address) masked as "#".
    static std::string maskedReason(const std::string& reason);
    // The longest leading run of frames that, joined by "\n", stays below the maximum;
    // nothing when even the first is that long.
    static std::optional<std::string> stackText(const std::vector<std::string>& frames);
    // Whether a provisioning profile's bytes let a debugger attach: the value element after
    // "get-task-allow" holds "true".
    static bool provisioningAllowsDebugging(std::string_view profile);
    // A symbol's function name as the engine-name test reads it: demangled, without its
    // parameter types (a host function taking an engine type is no engine frame).
    static std::string functionName(const char* symbol);

private:
    ZADCrashReporter();

    NSUncaughtExceptionHandler* previousUncaughtExceptionHandler_ = nullptr;
    std::atomic<bool> reportingEnabled_{false};
    std::atomic<bool> wasDisabled_{false};
};
