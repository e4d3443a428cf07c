// An ad's tracking URLs against our own ad server: the fetcher reads them from the unit's
// headers, and the record's pings follow each redirect chain to its end, a store link or an
// application's own URL included, never loading the link out of the web.
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "adserver/AdServer.h"
#include "platform/foundation/NSURL.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/core/RecordingFetcherDelegate.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

TEST(TrackingOnAdServer, EveryHopOfAClickChainIsHitOnEachClickAndAnImpressionOnce) {
    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    ASSERT_EQ(server.error(), "");
    auto delegate = std::make_shared<RecordingFetcherDelegate>();
    auto ad = ZADAd::init();
    ad->setAdURL(
        NSURL::URLWithString(server.baseURL() + AdServer::kAdPath + "?slotname=store-tracked"));
    auto fetcher = ZADAdFetcher::init();
    ASSERT_TRUE(fetcher->fetchRemainingContentForAdHeadersDelegateError(ad, std::nullopt, delegate,
                                                                        nullptr));
    environment.runUntilIdle();
    ASSERT_EQ(ad->clickURLs().size(), 1u);
    ASSERT_EQ(ad->impressionURLs().size(), 1u);

    for (int click = 0; click < 2; ++click) {
        ad->pingClickURLs();
        ad->pingImpressionURLs();
        environment.runUntilIdle();
    }
    std::vector<std::string> redirects;
    for (const auto& hit : server.hits()) {
        if (hit.value("path", "") == "/zadpage/redirect") {
            redirects.push_back(hit.value("query", nlohmann::json::object()).value("n", "?"));
        }
    }
    // Two clicks of three hops each, one impression of two; the order is the network's.
    std::sort(redirects.begin(), redirects.end());
    EXPECT_THAT(redirects, ::testing::ElementsAre("0", "0", "0", "1", "1", "1", "2", "2"));
}

} // namespace
