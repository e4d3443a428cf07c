/*
 * Installs one process-wide uncaught-exception handler. When reporting is on and an engine class
 * appears in the reason or in a resolved frame, the handler builds a report URL from masked
 * exception text, a bounded stack text and application and device facts. It stores that URL with
 * the pinger, then pings it. The shared reporter is made under a once flag, which also installs
 * the handler, and every exception is forwarded to the handler that was there before. The static
 * helpers are pure string functions that the report path composes.
 */
#include "ads/signals/ZADCrashReporter.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADPinger.h"
#include "ads/signals/ZADSignalsResetStage.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"

#include <cerrno>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <mutex>
#include <regex>

namespace {

// Held apart from sharedInstance so that resetForTesting can reach an existing reporter without
// making one, since making one would install the handler.
std::shared_ptr<ZADCrashReporter>& sharedReporter() {
    static std::shared_ptr<ZADCrashReporter> reporter;
    return reporter;
}

// A plain function because the handler slot takes a function pointer. It is installed only after
// the reporter exists.
void reportUncaughtExceptionToSharedReporter(const NSException& exception) {
    ZADCrashReporter::sharedInstance()->handleUncaughtException(exception);
}

// A case-sensitive substring test anywhere in the text, so any name containing either letter run
// counts.
bool namesEngineClass(std::string_view text) {
    return text.find("ZAD") != std::string_view::npos || text.find("ZEZ") != std::string_view::npos;
}

// "/a/b/libX.so" gives "libX.so"; a path without a slash is returned whole.
std::string lastPathComponent(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The name of the file that holds the engine's code (the program itself when the engine
// is linked into it); its frames are sent as "app". Found from the caller's return
// address, inside the reporter: the first frame backtrace() gives is the sanitizers'
// wrapper of it when they run.
[[gnu::noinline]] std::string engineImageName() {
    Dl_info info{};
    if (dladdr(__builtin_return_address(0), &info) != 0 && info.dli_fname) {
        return lastPathComponent(info.dli_fname);
    }
    // When the caller's address resolves to no file, the program's short invocation name is used,
    // which still matches when the engine is linked into the program.
    return program_invocation_short_name;
}

bool isDevelopmentBuild() {
    const std::string path =
        NSBundle::mainBundle()->pathForResourceOfType("embedded", "mobileprovision");
    if (path.empty()) {
        return false;
    }
    // A profile is a few kilobytes: a longer file is no profile and allows nothing.
    constexpr size_t kMaximumProfileLength = size_t{1} << 20;
    const auto profile = NSData::dataWithContentsOfFile(path, kMaximumProfileLength);
    // The read is capped at the maximum, and the size check rejects anything longer.
    return profile && profile->size() <= kMaximumProfileLength &&
           ZADCrashReporter::provisioningAllowsDebugging(
               std::string(profile->begin(), profile->end()));
}

std::string orError(const std::string& value) {
    return value.empty() ? "error" : value;
}

const ProcessResets::Registration kZADCrashReporterReset(kZADSignalsResetStage,
                                                         &ZADCrashReporter::resetForTesting);

} // namespace

// Captures the handler that is present before sharedInstance installs the reporter's own, so
// forwarding never calls back into this reporter.
ZADCrashReporter::ZADCrashReporter()
    : previousUncaughtExceptionHandler_(NSGetUncaughtExceptionHandler()) {}

std::shared_ptr<ZADCrashReporter> ZADCrashReporter::sharedInstance() {
    static std::once_flag once;
    // The reporter is made and the handler installed exactly once, even when several threads ask
    // at the same moment. The reporter is made first, so the handler it captures is the earlier
    // one.
    std::call_once(once, [] {
        sharedReporter() = make<ZADCrashReporter>();
        NSSetUncaughtExceptionHandler(&reportUncaughtExceptionToSharedReporter);
    });
    return sharedReporter();
}

void ZADCrashReporter::resetForTesting() {
    // Nothing is reset if no reporter was ever made, and the installed handler stays in place.
    if (const auto& reporter = sharedReporter()) {
        reporter->setReportingEnabled(false);
        reporter->wasDisabled_.store(false);
    }
}

void ZADCrashReporter::disableReporting() {
    wasDisabled_.store(true);
    setReportingEnabled(false);
}

void ZADCrashReporter::handleUncaughtException(const NSException& exception) {
    if (reportingEnabled()) {
        try {
            reportUncaughtException(exception);
        } catch (...) {
            // A report that fails must not keep the crash from its previous handler.
        }
    }
    if (previousUncaughtExceptionHandler_) {
        previousUncaughtExceptionHandler_(exception);
    }
}

void ZADCrashReporter::reportUncaughtException(const NSException& exception) {
    bool engineInvolved = false;
    // The reason is sent only when it names an engine class, and then with its addresses masked;
    // otherwise the literal "redacted" is sent.
    std::string reason = "redacted";
    if (namesEngineClass(exception.reason())) {
        engineInvolved = true;
        reason = maskedReason(exception.reason());
    }

    const std::string engineImage = engineImageName();
    std::optional<std::string> engineSymbol;
    std::vector<std::string> frames;
    for (void* address : exception.callStackReturnAddresses()) {
        Dl_info info{};
        // These defaults stay when the address resolves to nothing, so each return address still
        // yields one frame and positions match the call stack.
        std::string symbol = "unavailable";
        std::string image = "missing";
        // Looked up one byte back: the return address of a call that never returns (the
        // throw) can be the first byte of the next function.
        if (dladdr(static_cast<char*>(address) - 1, &info) != 0) {
            symbol = functionName(info.dli_sname);
            if (info.dli_fname && *info.dli_fname) {
                image = lastPathComponent(info.dli_fname);
                // Frames in the engine's own file are sent as "app" instead of the file name.
                if (image == engineImage) {
                    image = "app";
                }
            }
            // Only the first engine frame in the list is kept for "exclc"; later ones still mark
            // the engine as involved.
            if (!engineSymbol && namesEngineClass(symbol)) {
                engineSymbol = symbol;
                engineInvolved = true;
            }
        }
        frames.push_back(image + "," + symbol);
    }
    // An exception with no engine name in its reason or frames produces nothing, before any device
    // or application lookup.
    if (!engineInvolved) {
        return;
    }

    const std::optional<std::string> stack = stackText(frames);
    const auto application = ZADApplication::sharedInstance();
    const auto device = ZADDevice::sharedInstance();
    // Empty facts become "error" and an empty exception name becomes "unknown". "exclc" is "."
    // when only the reason named the engine.
    const PlistValue::Dictionary parameters{
        {"os", PlistValue(orError(device->systemVersion()))},
        {"appid", PlistValue(orError(application->mainBundleIdentifier().value_or("")))},
        {"api", PlistValue(orError(application->version()))},
        {"js", PlistValue(orError(ZADRequestVersionInfo::sdkVersion()))},
        {"device", PlistValue(orError(device->deviceModel()))},
        {"dev-build", PlistValue(std::string(isDevelopmentBuild() ? "1" : "0"))},
        {"excn", PlistValue(exception.name().empty() ? std::string("unknown") : exception.name())},
        {"excr", PlistValue(reason)},
        {"exclc", PlistValue(engineSymbol.value_or("."))},
        {"excst", PlistValue(stack.value_or("error"))},
        {"id", PlistValue(std::string("vire-apps-report-exception"))},
    };
    auto base = NSURL::URLWithString(ZADAdServer::URLForPath(kReportPath));
    auto url =
        base ? ZADNSURLUtilities::zad_URLByAppendingQueryParameters(*base, parameters) : nullptr;
    const PlistValue experiments =
        NSUserDefaults::standardUserDefaults()->objectForKey("/zivido/ads/experiment_id_string");
    // Experiment ids are added only when the default holds a value. A base path that does not
    // parse leaves url null, and the report is dropped.
    if (url && !experiments.isNull()) {
        url = ZADNSURLUtilities::zad_URLByAppendingQueryParameters(*url, {{"eids", experiments}});
    }
    if (!url) {
        return;
    }
    const std::string text = url->absoluteString();
    auto pinger = ZADPinger::sharedInstance();
    // Written before the ping: the process usually ends before any answer comes.
    if (!pinger->storeRetryURLStringRetryGroupKeyNow(text, kRetryGroupKey)) {
        // Nor is it kept in memory for this process's retry passes: a report goes out only
        // from its record.
        pinger->removeRetryURLStringRetryGroupKey(text, kRetryGroupKey);
        NSLog("Dropping a crash report that could not be stored");
        return;
    }
    pinger->pingWithRetryGroupKeyURLRetryURLString(kRetryGroupKey, url, text);
}

// Example: "ZADView 0x1f2A freed" becomes "ZADView # freed".
std::string ZADCrashReporter::maskedReason(const std::string& reason) {
    static const std::regex hexadecimal("0[xX][a-fA-F0-9]+");
    return std::regex_replace(reason, hexadecimal, "#");
}

std::optional<std::string> ZADCrashReporter::stackText(const std::vector<std::string>& frames) {
    std::optional<std::string> text;
    for (const auto& frame : frames) {
        const size_t length = text ? text->size() + 1 + frame.size() : frame.size();
        // Example with the limit 600: frames of 300 and 299 characters give 300, then 300 + 1 +
        // 299 = 600, which stops the loop, so only the first frame is sent. A first frame of 600
        // or more yields nothing, and the report then sends "error".
        if (length >= kMaximumStackTextLength) {
            break;
        }
        text = text ? *text + "\n" + frame : frame;
    }
    return text;
}

bool ZADCrashReporter::provisioningAllowsDebugging(std::string_view profile) {
    const size_t key = profile.find("get-task-allow");
    if (key == std::string_view::npos) {
        return false;
    }
    // In a plist the first "<" after the key opens its closing tag, the second opens the value
    // element and the third opens the next element. For example,
    // "get-task-allow</key><true/><key>" checks "<true/>". With fewer than three, the result is
    // false.
    const size_t first = profile.find('<', key);
    const size_t second = first == std::string_view::npos ? first : profile.find('<', first + 1);
    const size_t third = second == std::string_view::npos ? second : profile.find('<', second + 1);
    if (third == std::string_view::npos) {
        return false;
    }
    return profile.substr(second, third - second).find("true") != std::string_view::npos;
}

std::string ZADCrashReporter::functionName(const char* symbol) {
    if (!symbol) {
        return "";
    }
    int status = 0;
    // The demangled buffer is malloc'd and freed here. When demangling fails (a nonzero status, as
    // for a plain C name), the raw symbol is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    const std::string name = status == 0 && demangled ? demangled.get() : symbol;
    // The parameter list opens at the first "(" outside template arguments that does not
    // name an anonymous namespace.
    static constexpr std::string_view kAnonymous = "(anonymous namespace)";
    int templateDepth = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') {
            ++templateDepth;
        } else if (name[i] == '>' && templateDepth > 0) {
            --templateDepth;
        } else if (name[i] == '(' && templateDepth == 0) {
            if (std::string_view(name).substr(i, kAnonymous.size()) == kAnonymous) {
                i += kAnonymous.size() - 1;
                continue;
            }
            // Examples: "host::take(ZADThing*)" gives "host::take", which names no engine class.
            // "(anonymous namespace)::ZADRun::go(int)" gives "(anonymous namespace)::ZADRun::go".
            return name.substr(0, i);
        }
    }
    // When no parameter list is found, as for a name that did not demangle, the whole name is
    // returned.
    return name;
}
