// An ad's tracking URLs against our own ad server: the fetcher reads them from the unit's
// headers, and the record's pings follow each redirect chain to its end, a store link or an
// application's own URL included, never loading the link out of the web. And against a
// loopback server that repeats the tracking headers.
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "adserver/AdServer.h"
#include "platform/foundation/NSURL.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/core/RecordingFetcherDelegate.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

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

// A server may give a tracking header more than once, and a URL may hold a comma: each
// header's URLs are pinged as written, none with a comma of the joining.
TEST(TrackingOnAdServer, RepeatedTrackingHeadersPingExactlyTheirURLs) {
    TaskEnvironment environment;
    TestHome home;
    std::mutex mutex;
    std::vector<std::string> hits;
    LoopbackServer tracker;
    const auto record = [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex);
        hits.push_back(request.target);
    };
    for (const char* path : {"/seen", "/click", "/manual"}) {
        tracker.server().Get(path, record);
    }
    tracker.server().Get("/ad", [&tracker](const httplib::Request&, httplib::Response& response) {
        response.set_header("x-rozu-tracking-urls",
                            tracker.url("/seen?n=1") + " " + tracker.url("/seen?n=2"));
        response.set_header("X-Rozu-Tracking-URLs", tracker.url("/seen?n=3,4"));
        response.set_header("x-rozu-click-tracking-urls", tracker.url("/click?n=1,2"));
        response.set_header("x-rozu-click-tracking-urls", tracker.url("/click?n=3"));
        response.set_header("x-rozu-manual-tracking-urls", tracker.url("/manual?n=1"));
        response.set_header("x-rozu-manual-tracking-urls", tracker.url("/manual?n=2"));
        response.set_content("<html>an ad</html>", "text/html");
    });
    ASSERT_TRUE(tracker.start());
    auto delegate = std::make_shared<RecordingFetcherDelegate>();
    auto ad = ZADAd::init();
    ad->setAdURL(NSURL::URLWithString(tracker.url("/ad")));
    auto fetcher = ZADAdFetcher::init();
    ASSERT_TRUE(fetcher->fetchRemainingContentForAdHeadersDelegateError(ad, std::nullopt, delegate,
                                                                        nullptr));
    environment.runUntilIdle();
    ASSERT_EQ(delegate->told, 1);
    ad->pingImpressionURLs();
    ad->pingClickURLs();
    ad->pingManualImpressionURLs();
    environment.runUntilIdle();
    std::lock_guard lock(mutex);
    EXPECT_THAT(hits, ::testing::UnorderedElementsAre("/seen?n=1", "/seen?n=2", "/seen?n=3,4",
                                                      "/click?n=1,2", "/click?n=3", "/manual?n=1",
                                                      "/manual?n=2"));
}

} // namespace
