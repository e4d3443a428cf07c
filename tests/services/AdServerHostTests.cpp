/*
 * Tests the shared ad server host. A resolver is asked about the base URL's host once per fresh
 * host, and a failure to resolve is reported at most once. The base URL is kept without its
 * trailing slash, and the engine's core page URL follows it. A process reset brings back the
 * default. An answer that lands after the host was reset reports nothing.
 */
#include "ads/base/public/ZADAdServer.h"
#include "services/advertise/AdServerHost.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/ads/formats/AdEngineProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Each case builds its own task environment and resets the shared host, so the resolver calls and
// reports counted belong to that case alone. Two checks in a row must ask the resolver only once
// and report at most once.
TEST(AdServerHost, AHostThatDoesNotResolveIsReportedOnce) {
    const struct {
        const char* baseURL;
        bool resolves;
        bool reported;
    } cases[] = {
        {ZADAdServer::kDefaultBaseURL, false, true},
        {"http://127.0.0.1:8080", true, false},
        {"https://ads.example:8443", false, true},
    };
    for (const auto& c : cases) {
        TaskEnvironment environment;
        AdServerHost::resetForTesting();
        auto host = AdServerHost::sharedInstance();
        host->setBaseURL(c.baseURL);
        std::vector<std::string> asked;
        // The fake resolver records every name it is asked and answers with the case's fixed
        // result.
        host->setResolver([&asked, resolves = c.resolves](const std::string& name) {
            asked.push_back(name);
            return resolves;
        });
        std::vector<std::string> reports;
        const auto report = [&reports](const std::string& message) { reports.push_back(message); };
        host->checkOnce(report);
        // Running until idle between the two checks lets the first answer land before the second
        // check is made.
        environment.runUntilIdle();
        host->checkOnce(report);
        environment.runUntilIdle();

        EXPECT_EQ(asked.size(), 1u) << c.baseURL;
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u) << c.baseURL;
        if (!reports.empty()) {
            // The report must name the same host string the resolver was given, followed by "does
            // not resolve".
            EXPECT_NE(reports[0].find(asked[0] + " does not resolve"), std::string::npos)
                << reports[0];
        }
    }
}

TEST(AdServerHost, TheProgramsServerIsWhereTheEngineLoadsItsCorePage) {
    const std::string path = AdEngineProbe::corePagePath();
    EXPECT_EQ(AdServerHost::baseURL(), ZADAdServer::kDefaultBaseURL);
    EXPECT_EQ(AdEngineProbe::corePageURL(), ZADAdServer::kDefaultBaseURL + path);

    AdServerHost::sharedInstance()->setBaseURL("http://127.0.0.1:8080/");
    EXPECT_EQ(AdEngineProbe::corePageURL(), "http://127.0.0.1:8080" + path);
    EXPECT_EQ(AdServerHost::baseURL(), "http://127.0.0.1:8080");

    // A fresh program starts from the default again.
    TestIsolation::resetProcessState();
    // After the reset, the core page URL is built from the default base URL again, not the one set
    // above.
    EXPECT_EQ(AdEngineProbe::corePageURL(), ZADAdServer::kDefaultBaseURL + path);
}

TEST(AdServerHost, AnAnswerArrivingAfterTheHostWasDroppedIsNotReported) {
    // Manual global queues hold the resolver's answer back until runUntilIdle, so the reset below
    // happens before the answer runs.
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    int reports = 0;
    AdServerHost::sharedInstance()->setResolver([](const std::string&) { return false; });
    AdServerHost::sharedInstance()->checkOnce([&reports](const std::string&) { ++reports; });
    AdServerHost::resetForTesting();
    environment.runUntilIdle();
    EXPECT_EQ(reports, 0);
}
} // namespace
