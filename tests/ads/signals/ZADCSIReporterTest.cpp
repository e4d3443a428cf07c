/*
 * Tests the CSI reporter and its configuration. It covers how a time recorder's action,
 * experiments, free parameters and completed timing variables become a report URL, and which
 * variables are sent and which stay behind. It also checks that the advertising identifier never
 * appears, the sampling rule, the settings read from user defaults, the user agent, and delivery
 * to a loopback server. The helpers build an ended variable, read a query parameter including a
 * bare name, and split comma lists. The fixture's reportURL uses a fresh configuration for
 * "vire_sdk" and drains queued work before returning.
 */
#include "ads/signals/ZADCSIReporter.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADCSIVariableTiming.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

// Makes a variable with the given start and length in seconds, as if timed and ended; a negative
// start makes it invalid in the tests below.
std::shared_ptr<ZADCSIVariableTiming> ended(const std::string& name, double start, double length) {
    auto variable = ZADCSIVariableTiming::initWithNameStartTime(name, start);
    variable->setLength(length);
    return variable;
}

// A parameter's value; "" for a bare name, which is how an empty value is written.
std::optional<std::string> parameter(const std::shared_ptr<NSURL>& url, const char* name) {
    if (auto value = ZADNSURLUtilities::zad_parameterValueForKey(*url, name)) {
        return value;
    }
    // Wrapping the query in ampersands lets a bare name match at either end: "a&it&b" becomes
    // "&a&it&b&", which contains "&it&".
    const std::string query = "&" + url->query() + "&";
    return query.find("&" + std::string(name) + "&") == std::string::npos
               ? std::nullopt
               : std::optional<std::string>("");
}

// Keeps empty pieces: "" gives one empty string, and "a," gives "a" and "".
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts;
    for (size_t from = 0; from <= text.size();) {
        // find returns npos once no comma is left; clamping it to the size makes the last piece
        // run to the end.
        const size_t comma = std::min(text.find(',', from), text.size());
        parts.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return parts;
}

class ZADCSIReporterTest : public ::testing::Test {
protected:
    // Drains queued work after building the URL so that any change the reporter queues is done
    // before the caller looks at the recorder.
    std::shared_ptr<NSURL> reportURL(ZADCSITimeRecorder& recorder) {
        auto url = ZADCSIReporter::initWithConfiguration(
                       ZADCSIConfiguration::initWithServiceName("vire_sdk"))
                       ->URLForTimeRecorder(recorder);
        environment.runUntilIdle();
        return url;
    }

    TaskEnvironment environment;
    TestHome home;
};

// "it" lists each valid variable as name.milliseconds, rounded: 0.1234 s gives 123 and 0.0005 s
// gives 1. With IRT on, "irt" adds start to length: start 2 plus length 0.5 gives 2500. An invalid
// variable leaves "it" present but empty and "irt" absent, and a free parameter named action
// overrides the recorder's action.
TEST_F(ZADCSIReporterTest, AReportURLCarriesTheRecordersParametersAndItsValidVariables) {
    struct Case {
        const char* name;
        std::function<void(ZADCSITimeRecorder&)> fill;
        // Parameter to value; nullopt: absent.
        std::map<std::string, std::optional<std::string>> expected;
    };
    const Case cases[] = {
        {"one valid variable",
         [](ZADCSITimeRecorder& r) { r.addCompletedVariable(ended("arf_ios", 2, 0.1234)); },
         {{"s", "vire_sdk"},
          {"v", "3"},
          {"action", "load_ad_ios"},
          {"it", "arf_ios.123"},
          {"e", std::nullopt},
          {"irt", std::nullopt}}},
        {"only an invalid variable: an empty \"it\" and no \"irt\"",
         [](ZADCSITimeRecorder& r) {
             r.setReportIRT(true);
             r.addCompletedVariable(ended("arf_ios", -1, 0.5));
         },
         {{"it", ""}, {"irt", std::nullopt}}},
        {"experiments and an end counted from the recorder's start",
         [](ZADCSITimeRecorder& r) {
             r.addExperimentID("21");
             r.addExperimentID("22");
             r.setReportIRT(true);
             r.addCompletedVariable(ended("ttc_ios", 2, 0.5));
         },
         {{"e", "21,22"}, {"it", "ttc_ios.500"}, {"irt", "ttc_ios.2500"}}},
        {"a free parameter named \"action\" replaces the action",
         [](ZADCSITimeRecorder& r) {
             r.setCustomizedParameterValueForKey("mine", "action");
             r.setCustomizedParameterValueForKey("rozu-sdk-i-v7.8.1", "sdkVersion");
             r.addCompletedVariable(ended("arf_ios", 2, 0.0005));
         },
         {{"action", "mine"}, {"sdkVersion", "rozu-sdk-i-v7.8.1"}, {"it", "arf_ios.1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = ZADCSITimeRecorder::initWithAction("load_ad_ios");
        c.fill(*recorder);
        auto url = reportURL(*recorder);
        ASSERT_TRUE(url);
        // No server is set on the configuration, so the URL goes to the default host.
        EXPECT_THAT(url->absoluteString(), StartsWith("https://csi.zivido.com/csi?"));
        // Only the listed parameters are checked; others may also be present.
        for (const auto& [name, value] : c.expected) {
            EXPECT_EQ(parameter(url, name.c_str()), value) << name;
        }
    }
}

TEST_F(ZADCSIReporterTest, ReportedVariablesLeaveTheRecorderAndTwoOfOneNameAreBothSent) {
    auto recorder = ZADCSITimeRecorder::initWithAction("load_ad_ios");
    // With no completed variable the reporter gives no URL at all.
    EXPECT_FALSE(reportURL(*recorder)) << "nothing completed, nothing to send";

    recorder->startTimingVariableWithName("arf_ios");
    // The mock clock moves 0.25 s between start and end, and later 0.5 s, giving arf_ios.250 and
    // arf_ios.500.
    environment.mockClock().advance(0.25);
    recorder->endTimingVariableWithName("arf_ios");
    recorder->startTimingVariableWithName("arf_ios");
    environment.mockClock().advance(0.5);
    recorder->endTimingVariableWithName("arf_ios");
    recorder->addCompletedVariable(ended("broken", -1, 1));
    environment.runUntilIdle();
    // Three entries although two share a name, so completed variables keep duplicates keyed by
    // name.
    ASSERT_EQ(recorder->completedVariables().size(), 3u);

    auto url = reportURL(*recorder);
    ASSERT_TRUE(url);
    // The order of the entries in "it" is not fixed, so they are compared unordered.
    EXPECT_THAT(split(parameter(url, "it").value_or("")),
                UnorderedElementsAre("arf_ios.250", "arf_ios.500"));
    const auto left = recorder->completedVariables();
    // Only the reported, valid variables are removed; the invalid one stays in the recorder.
    ASSERT_EQ(left.size(), 1u) << "the invalid variable stays";
    EXPECT_EQ(left.begin()->first, "broken");
}

TEST_F(ZADCSIReporterTest, AReportNeverCarriesTheAdvertisingIdentifier) {
    const std::string identifier =
        ASIdentifierManager::sharedManager()->advertisingIdentifierUUIDString();
    // An empty identifier is a substring of every URL, so the check needs a real one.
    ASSERT_FALSE(identifier.empty());
    auto recorder = ZADCSITimeRecorder::initWithAction("make_wv");
    // The identifier is tried as a whole value, inside a larger value and as an experiment ID;
    // only experiment "7" survives.
    recorder->setCustomizedParameterValueForKey(identifier, "who");
    recorder->setCustomizedParameterValueForKey("id=" + identifier, "also");
    recorder->addExperimentID(identifier);
    recorder->addExperimentID("7");
    recorder->addCompletedVariable(ended("page", 2, 1));
    auto url = reportURL(*recorder);
    ASSERT_TRUE(url);
    EXPECT_THAT(url->absoluteString(), ::testing::Not(HasSubstr(identifier)));
    EXPECT_EQ(parameter(url, "e"), "7");
}

// A draw of 0..999 reports below probability × 1000; a probability that is no number is
// the default 0.05, one outside 0..1 the nearer end.
TEST_F(ZADCSIReporterTest, SamplingReportsForDrawsBelowTheProbability) {
    // Traced: 0.05 reports draws 0 to 49 but not 50, and NaN behaves the same. Infinity at draw 50
    // is not reported, -3 reports nothing, and 7 reports even draw 999.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float probability;
        unsigned draw;
        bool enabled;
    } cases[] = {
        {0.05F, 0, true}, {0.05F, 49, true}, {0.05F, 50, false}, {0, 0, false},
        {1, 999, true},   {nan, 49, true},   {nan, 50, false},   {infinity, 50, false},
        {-3, 0, false},   {7, 999, true},    {0.5F, 499, true},  {0.5F, 500, false},
    };
    for (const auto& c : cases) {
        auto configuration = ZADCSIConfiguration::initWithServiceName("vire_sdk");
        // The draw is given explicitly, so each case is deterministic.
        configuration->setReportingProbabilityWithDraw(c.probability, c.draw);
        EXPECT_EQ(configuration->reportingEnabled(), c.enabled)
            << c.probability << " draw " << c.draw;
    }
}

// Strings and numbers are both read: "1", 1.0 and "7" always report, while "0", -1 and "0.0" never
// do.
TEST_F(ZADCSIReporterTest, TheDefaultConfigurationReadsTheServersSettingsAndIgnoresBadOnes) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    const struct {
        PlistValue probability;
        bool enabled;
    } settled[] = {{PlistValue("1"), true},  {PlistValue(1.0), true}, {PlistValue("7"), true},
                   {PlistValue("0"), false}, {PlistValue(-1), false}, {PlistValue("0.0"), false}};
    for (const auto& c : settled) {
        defaults->setObjectForKey(c.probability, ZADCSIConfiguration::kReportingProbabilityKey);
        // Twenty fresh default configurations per value; with the probability at an end, every
        // random draw must give the same answer.
        for (int draw = 0; draw < 20; ++draw) {
            ASSERT_EQ(ZADCSIConfiguration::defaultConfiguration()->reportingEnabled(), c.enabled)
                << c.probability.stringValue();
        }
    }

    // A web URL in the defaults replaces the server, while the service name and version stay
    // fixed.
    defaults->setObjectForKey(PlistValue("http://127.0.0.1:9/csi"),
                              ZADCSIConfiguration::kReportingURLKey);
    auto configuration = ZADCSIConfiguration::defaultConfiguration();
    EXPECT_EQ(configuration->server(), "http://127.0.0.1:9/csi");
    EXPECT_EQ(configuration->serviceName(), "vire_sdk");
    EXPECT_EQ(configuration->version(), 3);

    CapturedLog log;
    defaults->setObjectForKey(PlistValue("not a url"), ZADCSIConfiguration::kReportingURLKey);
    defaults->setObjectForKey(PlistValue("often"), ZADCSIConfiguration::kReportingProbabilityKey);
    EXPECT_EQ(ZADCSIConfiguration::defaultConfiguration()->server(),
              ZADCSIConfiguration::kDefaultServer);
    // Each bad setting writes exactly one log line and falls back: the server to its default.
    EXPECT_THAT(log.lines(), UnorderedElementsAre(HasSubstr("reporting URL is no web URL"),
                                                  HasSubstr("probability is no number")));
}

// The machine name is split where letters end and digits begin, and commas become dots: "Name7,2"
// gives "Name/7.2" and "x86_64" gives "x/86_64". A name without digits stays as it is, and an
// empty one gives "Unknown".
TEST_F(ZADCSIReporterTest, TheUserAgentNamesTheDeviceSystemLocaleAndApplication) {
    const std::pair<const char*, const char*> machines[] = {
        {"Name7,2", "Name/7.2"}, {"x86_64", "x/86_64"}, {"arm", "arm"}, {"", "Unknown"}};
    for (const auto& [machine, version] : machines) {
        EXPECT_EQ(ZADCSIConfiguration::deviceVersionStringForMachine(machine), version) << machine;
    }
    const std::string agent = ZADCSIConfiguration::initWithServiceName("vire_sdk")->userAgent();
    EXPECT_THAT(agent, StartsWith("VavoriZoz/1.0 (" + ZADCSIConfiguration::deviceVersionString() +
                                  "; U; CPU iOS 10_3_3; "));
    // Searching from inside the fixed system part, no underscore may appear later, so the locale
    // after it is written with dashes.
    EXPECT_EQ(agent.find('_', agent.find("; U; CPU iOS 10_3_3; ") + 20), std::string::npos)
        << "the locale is written with dashes: " << agent;
}

TEST_F(ZADCSIReporterTest, AReportReachesTheServerWithItsUserAgentUnlessSampledOut) {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> received; // action, User-Agent
    LoopbackServer server;
    server.server().Get("/csi", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        received.emplace_back(request.get_param_value("action"),
                              request.get_header_value("User-Agent"));
        response.status = 204;
    });
    ASSERT_TRUE(server.start());

    // A sampled-out configuration must send nothing and never call the completion block; an
    // enabled one delivers one request.
    for (const bool enabled : {false, true}) {
        auto configuration = ZADCSIConfiguration::initWithServiceName("vire_sdk");
        configuration->setServer(server.url("/csi"));
        configuration->setReportingEnabled(enabled);
        auto recorder = ZADCSITimeRecorder::initWithAction("load_ad_ios");
        recorder->addCompletedVariable(ended("arf_ios", 2, 0.1));
        environment.runUntilIdle();
        std::optional<long> status;
        ZADCSIReporter::initWithConfiguration(configuration)
            ->reportTimeRecorderCompletionBlock(
                *recorder, [&](std::shared_ptr<NSURLResponse> response, std::shared_ptr<NSError>) {
                    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
                    // -1 marks a response that is not HTTP, which stays distinct from an empty
                    // optional meaning the block never ran.
                    status = http ? http->statusCode() : -1;
                });
        environment.runUntilIdle();
        if (!enabled) {
            EXPECT_FALSE(status) << "a sampled-out configuration sends nothing";
            continue;
        }
        EXPECT_EQ(status, 204);
        // The handler wrote on the server's thread, so the received list is read under the same
        // mutex.
        std::lock_guard lock(mutex);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].first, "load_ad_ios");
        EXPECT_EQ(received[0].second, configuration->userAgent());
    }
}

} // namespace
