// The core controller against our own ad server on the real engine: the server's page
// answers each ad unit's request for its id, and its constants become settings.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSDKCoreController.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/core/RecordingLoader.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

class SDKCoreControllerOnAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        // An error from the server's start ends the test here, before the engine is pointed at a
        // server that isn't running.
        ASSERT_EQ(server.error(), "");
        ZADAdServer::setBaseURL(server.baseURL());
        // Each test takes the shared controller only after the base URL names this test's server.
        controller = ZADSDKCoreController::sharedInstance();
    }
    // Asks for the unit's ad URL and waits for the page's answer.
    std::shared_ptr<RecordingLoader> askAndWait(const std::string& unit) {
        auto loader = std::make_shared<RecordingLoader>(unit);
        controller->buildAdURL(loader);
        // A loader is done after two calls, "parameters" and then the page's answer. The wait's
        // failure is only recorded, so the loader still comes back for the caller's own checks,
        // with its calls printed when the wait times out.
        EXPECT_TRUE(turnMainContextUntil([&] { return loader->calls.size() >= 2; }))
            << unit << ": " << ::testing::PrintToString(loader->calls);
        return loader;
    }

    TaskEnvironment environment;
    RunningAdServer server;
    std::shared_ptr<ZADSDKCoreController> controller;
};

// Request ids count up in the order the units ask: "default" gets 1 and "page-error" gets 2.
// "page-invalid" gets a plain "invalid" call and no loadAdURL call.
TEST_F(SDKCoreControllerOnAdServer, EachUnitsAnswerReachesItsRequester) {
    auto url = askAndWait("default");
    ASSERT_EQ(url->calls.size(), 2u);
    EXPECT_THAT(url->calls[1],
                StartsWith("loadAdURL request_id=1 url=" + server.baseURL() + "/ads?"));
    auto error = askAndWait("page-error");
    EXPECT_THAT(error->calls, ElementsAre("parameters", "loadAdURL errors=no ad to show "
                                                        "request_id=2"));
    auto invalid = askAndWait("page-invalid");
    EXPECT_THAT(invalid->calls, ElementsAre("parameters", "invalid"));
    // Every call of each of the three loaders must have come on the main thread.
    for (const auto& loader : {url, error, invalid}) {
        EXPECT_TRUE(loader->allOnMainThread);
    }

    auto events = EventLog::entries();
    EXPECT_THAT(events, Contains("ad: core page loaded"));
    EXPECT_THAT(events, Contains(StartsWith("ad: request 1 answered with ad URL \"" +
                                            server.baseURL() + "/ads?")));
    EXPECT_THAT(events, Contains("ad: request 2 answered with error \"no ad to show\""));
    // Scans every hit the server recorded for the core page's path. Once a match is found, the ||
    // stops comparing later hits.
    bool corePageFetched = false;
    for (const auto& hit : server.hits()) {
        corePageFetched = corePageFetched || hit.value("path", "") == AdServer::kCorePagePath;
    }
    EXPECT_TRUE(corePageFetched);
}

TEST_F(SDKCoreControllerOnAdServer, TheServersConstantsBecomeSettings) {
    askAndWait("default");
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The settings arrive after the answer, so the test waits until the reporting URL's key is set
    // before comparing values. The ping interval is stored as the string "60".
    ASSERT_TRUE(turnMainContextUntil(
        [&] { return !defaults->objectForKey("/zivido/ads/csi_reporting_url").isNull(); }));
    EXPECT_EQ(defaults->objectForKey("/zivido/ads/csi_reporting_url"),
              PlistValue(server.baseURL() + "/csi"));
    EXPECT_EQ(defaults->objectForKey("/zivido/ads/ping_interval"), PlistValue("60"));
    EXPECT_DOUBLE_EQ(controller->swipeToViewSamplingInterval(), 0.25);
}

} // namespace
