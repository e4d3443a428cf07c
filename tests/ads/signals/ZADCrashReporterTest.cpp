#include "ads/signals/ZADCrashReporter.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADPinger.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Crash sites, outside any namespace so that the program exports their names: two named
// as engine code is, and one of the host application that merely takes an engine type.
void ZEZCrashReporterTestRaise();
void ZEZCrashReporterTestThrowRuntimeError();
void hostCrashReporterTestThrow(const ZADCrashReporter* reporter);

[[gnu::noinline]] void ZEZCrashReporterTestRaise() {
    NSException("NSInvalidArgumentException",
                "-[ZADSlot loadRequest:]: unrecognized selector sent to instance 0x7f9a3c00")
        .raise();
}

[[gnu::noinline]] void ZEZCrashReporterTestThrowRuntimeError() {
    throw std::runtime_error("index 0x1F out of range");
}

[[gnu::noinline]] void hostCrashReporterTestThrow(const ZADCrashReporter* reporter) {
    throw std::runtime_error(reporter ? "host failure at 0x1f" : "host failure");
}

namespace {

// Where the handler that was installed before the reporter tells that it ran: a pipe's
// writing end in a crashing child, nothing elsewhere.
int previousHandlerPipe = -1;

void previousHandler(const NSException&) {
    if (previousHandlerPipe >= 0 && write(previousHandlerPipe, "p", 1) != 1) {
        _exit(3);
    }
}

// The crash sites a child can be asked for, by name.
using CrashSite = void (*)();
const std::map<std::string, CrashSite>& crashSites() {
    static const std::map<std::string, CrashSite> sites{
        {"engine-raise", &ZEZCrashReporterTestRaise},
        {"engine-throw", &ZEZCrashReporterTestThrowRuntimeError},
        {"host-throw", [] { hostCrashReporterTestThrow(nullptr); }},
        {"host-throw-engine-argument",
         [] { hostCrashReporterTestThrow(ZADCrashReporter::sharedInstance().get()); }},
    };
    return sites;
}

// The crashing child, a fresh start of this program: on the parent's home and ad server,
// with the previous handler installed before the reporter is made, it crashes at the named
// site with no catch above it. Arguments: home, ad server base
// URL, crash site, "1" when reporting is on. As in the parent's tests, background work is
// held for manual stepping: the report is stored before the handler returns, and its ping
// never leaves.
const ChildProcess::Registration
    kCrashingChild("CrashReporterTest.crash",
                   [](const std::vector<std::string>& arguments, int writeFd) {
                       if (arguments.size() != 4 || crashSites().count(arguments[2]) == 0) {
                           _exit(5);
                       }
                       TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
                       NSSetHomeDirectory(arguments[0]);
                       NSUserDefaults::resetForTesting();
                       ZADAdServer::setBaseURL(arguments[1]);
                       previousHandlerPipe = writeFd;
                       NSSetUncaughtExceptionHandler(&previousHandler);
                       ZADApplication::sharedInstance();
                       ZADDevice::sharedInstance();
                       ZADPinger::sharedInstance();
                       ZADCrashReporter::sharedInstance()->setReportingEnabled(arguments[3] == "1");
                       // The process ends at the throw, its site still on the stack.
                       crashSites().at(arguments[2])();
                   });

struct ChildCrash {
    int status = 0;
    bool previousHandlerRan = false;
};

// Crashes a child at the named site on this test's home and ad server; the parent reads
// what it left.
ChildCrash crashInChild(const TestHome& home, const std::string& site, bool reporting) {
    const ChildProcess::Result child =
        ChildProcess::run("CrashReporterTest.crash",
                          {home.path(), ZADAdServer::baseURL(), site, reporting ? "1" : "0"});
    return {child.status, child.written == "p"};
}

// The crash reporter's tests; the suite's name holds no engine-class name, since every
// frame of its tests is on the stacks the reporter reads.
class CrashReporterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static std::once_flag installed;
        std::call_once(installed, [] { NSSetUncaughtExceptionHandler(&previousHandler); });
    }

    void SetUp() override {
        // Made before any test's work, as the crashing child makes them before its crash.
        ZADApplication::sharedInstance();
        ZADDevice::sharedInstance();
        ZADPinger::sharedInstance();
    }

    // The stored reports, after a relaunch has read the defaults again.
    std::vector<std::string> storedReports() {
        home.relaunchDefaults();
        std::vector<std::string> reports;
        const PlistValue group =
            NSUserDefaults::standardUserDefaults()->objectForKey(ZADCrashReporter::kRetryGroupKey);
        if (const auto* entries = group.dictionary()) {
            for (const auto& [url, entry] : *entries) {
                reports.push_back(url);
            }
        }
        return reports;
    }

    // Manual stepping: the tests run the pinger's retry pass themselves.
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
};

TEST_F(CrashReporterTest, TheHandlerStandsInFrontOfThePreviousOne) {
    auto reporter = ZADCrashReporter::sharedInstance();
    EXPECT_NE(NSGetUncaughtExceptionHandler(), &previousHandler);
    EXPECT_EQ(reporter->previousUncaughtExceptionHandler(), &previousHandler);
    EXPECT_FALSE(reporter->reportingEnabled());
}

// Every crash ends its process as it would have without the reporter, after the previous
// handler; only one the engine takes part in leaves a report.
TEST_F(CrashReporterTest, OnlyCrashesInvolvingTheEngineLeaveAReport) {
    NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue(std::string("318,42")),
                                                            "/zivido/ads/experiment_id_string");
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    struct Case {
        const char* name;
        const char* site;
        bool reporting;
        bool reported;
    };
    for (const Case& c : {
             Case{"engine exception", "engine-raise", true, true},
             Case{"engine frame at the throw", "engine-throw", true, true},
             Case{"host exception", "host-throw", true, false},
             Case{"host exception, engine argument", "host-throw-engine-argument", true, false},
             Case{"reporting off", "engine-raise", false, false},
         }) {
        SCOPED_TRACE(c.name);
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(
            ZADCrashReporter::kRetryGroupKey);
        ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
        const ChildCrash child = crashInChild(home, c.site, c.reporting);
        EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGABRT) << child.status;
        EXPECT_TRUE(child.previousHandlerRan);
        EXPECT_EQ(storedReports().size(), c.reported ? 1u : 0u);
    }
}

TEST_F(CrashReporterTest, AReportNamesTheEngineFrameAndMasksAddresses) {
    NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue(std::string("318,42")),
                                                            "/zivido/ads/experiment_id_string");
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    crashInChild(home, "engine-raise", true);
    const auto reports = storedReports();
    ASSERT_EQ(reports.size(), 1u);
    auto url = NSURL::URLWithString(reports[0]);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), ZADCrashReporter::kReportPath);
    const auto parameters =
        ZADNSURLUtilities::zad_dictionaryFromQueryParametersAndConvertKeysToLowercase(*url, false);
    std::vector<std::string> names;
    for (const auto& [name, value] : parameters) {
        names.push_back(name);
    }
    // These and no more: nothing identifies the user or the device's advertising identity.
    EXPECT_EQ(names,
              (std::vector<std::string>{"api", "appid", "dev-build", "device", "eids", "exclc",
                                        "excn", "excr", "excst", "id", "js", "os"}));
    EXPECT_EQ(parameters.at("excn"), "NSInvalidArgumentException");
    EXPECT_EQ(parameters.at("excr"),
              "-[ZADSlot loadRequest:]: unrecognized selector sent to instance #");
    EXPECT_EQ(parameters.at("exclc"), "ZEZCrashReporterTestRaise");
    // The throw site first, in the program that holds the engine.
    EXPECT_EQ(parameters.at("excst").rfind("app,ZEZCrashReporterTestRaise\n", 0), 0u)
        << parameters.at("excst");
    EXPECT_LT(parameters.at("excst").size(), ZADCrashReporter::kMaximumStackTextLength);
    EXPECT_EQ(parameters.at("id"), "vire-apps-report-exception");
    EXPECT_EQ(parameters.at("js"), ZADRequestVersionInfo::sdkVersion());
    // No provisioning profile is installed with this program.
    EXPECT_EQ(parameters.at("dev-build"), "0");
    EXPECT_EQ(parameters.at("eids"), "318,42");
    // A fact the device does not give is sent as "error".
    const std::string model = ZADDevice::sharedInstance()->deviceModel();
    EXPECT_EQ(parameters.at("device"), model.empty() ? "error" : model);
}

TEST_F(CrashReporterTest, TheNextLaunchsRetryPassSendsAStoredReport) {
    std::mutex mutex;
    std::vector<std::string> received;
    LoopbackServer server;
    server.server().Get(ZADCrashReporter::kReportPath,
                        [&](const httplib::Request& request, httplib::Response& response) {
                            std::lock_guard lock(mutex);
                            received.push_back(request.get_param_value("excn"));
                            response.status = 204;
                        });
    ASSERT_TRUE(server.start());
    ZADAdServer::setBaseURL(server.url(""));
    crashInChild(home, "engine-throw", true);
    ASSERT_EQ(storedReports().size(), 1u);

    ZADPinger::resetForTesting();
    auto pinger = ZADPinger::sharedInstance();
    dispatch_async(pinger->lockQueue(), [pinger] { pinger->pingRetryURLs(); });
    environment.runUntilIdle();
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(received, std::vector<std::string>{"std::runtime_error"});
    }
    EXPECT_TRUE(storedReports().empty());
}

// A report is only sent once it is stored: one that cannot be written is dropped rather
// than pinged without a record and retried from memory.
TEST_F(CrashReporterTest, AReportThatCannotBeStoredIsDropped) {
    std::atomic<int> requests{0};
    LoopbackServer server;
    server.server().Get(ZADCrashReporter::kReportPath,
                        [&](const httplib::Request&, httplib::Response& response) {
                            ++requests;
                            response.status = 500;
                        });
    ASSERT_TRUE(server.start());
    ZADAdServer::setBaseURL(server.url(""));
    // A folder where the preferences go: they can be neither read nor written.
    const std::string preferences = NSHomeDirectory() + "/Library/Preferences/" +
                                    NSBundle::mainBundle()->bundleIdentifier() + ".plist";
    std::filesystem::create_directories(preferences);
    home.relaunchDefaults();
    ZADPinger::resetForTesting();

    ZADCrashReporter::sharedInstance()->reportUncaughtException(
        NSException("NSGenericException", "ZADSlot failed", {}));
    environment.runUntilIdle();
    auto pinger = ZADPinger::sharedInstance();
    dispatch_async(pinger->lockQueue(), [pinger] { pinger->pingRetryURLs(); });
    environment.runUntilIdle();
    EXPECT_EQ(requests.load(), 0);
}

TEST_F(CrashReporterTest, ReasonsAreMaskedAndStacksBounded) {
    for (const auto& [reason, masked] : std::vector<std::pair<std::string, std::string>>{
             {"-[ZADSlot foo]: instance 0x7f9a3c00", "-[ZADSlot foo]: instance #"},
             {"ZAD 0X1F and 0xabcdefABCDEF0", "ZAD # and #"},
             {"ZAD 0x without digits, 0xg", "ZAD 0x without digits, 0xg"},
             {"ZAD 10x5 9", "ZAD 1# 9"},
         }) {
        EXPECT_EQ(ZADCrashReporter::maskedReason(reason), masked) << reason;
    }

    const std::string forty(40, 'f');
    struct Case {
        std::vector<std::string> frames;
        std::optional<size_t> frameCount;
    };
    for (const Case& c : {
             // 14 x 40 + 13 = 573 stays below 600; 15 frames would be 614.
             Case{std::vector<std::string>(100, forty), 14},
             Case{{std::string(599, 'a')}, 1},
             Case{{std::string(600, 'a')}, std::nullopt},
             Case{{std::string(300, 'a'), std::string(298, 'b')}, 2},
             Case{{std::string(300, 'a'), std::string(299, 'b')}, 1},
             Case{{}, std::nullopt},
         }) {
        const auto text = ZADCrashReporter::stackText(c.frames);
        ASSERT_EQ(text.has_value(), c.frameCount.has_value());
        if (text) {
            EXPECT_EQ(static_cast<size_t>(std::count(text->begin(), text->end(), '\n')) + 1,
                      *c.frameCount);
        }
    }
}

TEST_F(CrashReporterTest, ADevelopmentProfileAllowsDebugging) {
    for (const auto& [profile, development] : std::vector<std::pair<std::string, bool>>{
             {"<key>get-task-allow</key>\n<true/>\n<key>x</key>", true},
             {"<key>get-task-allow</key><false/><key>x</key>", false},
             {"<key>get-task-allow</key><true/>", false},
             {"<key>other</key><true/><key>x</key>", false},
             {"", false},
         }) {
        EXPECT_EQ(ZADCrashReporter::provisioningAllowsDebugging(profile), development) << profile;
    }
}

TEST_F(CrashReporterTest, FunctionNamesLoseTheirParameterTypes) {
    for (const auto& [symbol, name] : std::vector<std::pair<const char*, std::string>>{
             {"_Z26hostCrashReporterTestThrowPK16ZADCrashReporter", "hostCrashReporterTestThrow"},
             {"_ZN12_GLOBAL__N_13fooEv", "(anonymous namespace)::foo"},
             {"_ZN3FooIFviEE3barEv", "Foo<void (int)>::bar"},
             {"main", "main"},
         }) {
        EXPECT_EQ(ZADCrashReporter::functionName(symbol), name) << symbol;
    }
}

} // namespace
