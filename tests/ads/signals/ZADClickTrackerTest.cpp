// Click trackers against our ad server: how a redirect chain ends (at an answer, out of the
// web, in a loop, nowhere), what the delegate hears, and the collection letting finished
// trackers go.
#include "ads/signals/ZADClickTracker.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADClickTrackerDelegate.h"

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every callback heard, as "redirect <url>" or "fail".
class RecordingDelegate : public ZADClickTrackerDelegate {
public:
    void trackerDidRedirect(ZADClickTracker&, const std::shared_ptr<NSURL>& URL) override {
        heard.push_back("redirect " + (URL ? URL->absoluteString() : std::string("(none)")));
    }
    void trackerDidFailWithError(ZADClickTracker&, const std::shared_ptr<NSError>&) override {
        heard.push_back("fail");
    }
    std::vector<std::string> heard;
};

class ZADClickTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(server.error(), ""); }

    // How many times the server was asked for the path.
    long hitsOn(const std::string& path) const {
        const auto hits = server.hits();
        return std::count_if(hits.begin(), hits.end(), [&](const nlohmann::json& hit) {
            return hit.value("path", "") == path;
        });
    }

    // Tracks the URL to its end: what the delegate heard.
    std::vector<std::string> track(const std::string& url) {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto tracker = ZADClickTracker::init();
        tracker->setDelegate(delegate);
        tracker->setCacheEnabled(false);
        tracker->trackURL(NSURL::URLWithString(url));
        environment.runUntilIdle();
        EXPECT_TRUE(tracker->hasTracked()) << url;
        EXPECT_EQ(tracker->backgroundTaskID(), UIBackgroundTaskInvalid) << url;
        return delegate->heard;
    }

    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
};

TEST_F(ZADClickTrackerTest, AChainEndsOnceAsASuccessOrAFailure) {
    const std::string base = server.baseURL();
    const std::string store = "market%3A%2F%2Fdetails%3Fid%3Dphotos";
    const struct {
        const char* name;
        std::string url;
        std::vector<std::string> heard;
        long redirectHits;
    } cases[] = {
        // The redirect out of the web is not loaded: the last web address is reported.
        {"two hops to a store link",
         base + "/zadpage/redirect?n=2&to=" + store,
         {"redirect " + base + "/zadpage/redirect?n=0&to=" + store},
         3},
        {"an application's own scheme at once",
         base + "/zadpage/redirect?n=0&to=mixphotos%3A%2F%2Fopen",
         {"redirect " + base + "/zadpage/redirect?n=0&to=mixphotos%3A%2F%2Fopen"},
         1},
        {"a chain ending at a page",
         base + "/zadpage/redirect?n=1&to=%2Flanding%2Ftidepool-sketch",
         {"redirect " + base + "/landing/tidepool-sketch"},
         2},
        {"a refused chain",
         base + "/zadpage/redirect?n=99&to=%2Flanding%2Ftidepool-sketch",
         {"fail"},
         1},
    };
    long redirectHits = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(track(c.url), c.heard);
        redirectHits += c.redirectHits;
        EXPECT_EQ(hitsOn("/zadpage/redirect"), redirectHits);
    }
}

TEST_F(ZADClickTrackerTest, ARedirectLoopOrNoServerIsAFailureNeverASuccess) {
    LoopbackServer loop;
    long asked = 0;
    loop.server().Get("/loop", [&](const httplib::Request&, httplib::Response& response) {
        ++asked;
        response.set_redirect("/loop");
    });
    loop.server().Get("/httpish", [](const httplib::Request&, httplib::Response& response) {
        // Begins with "http" but is no web scheme: followed, and it cannot load.
        response.set_redirect("httpx://elsewhere/");
    });
    ASSERT_TRUE(loop.start());
    EXPECT_EQ(track(loop.url("/loop")), std::vector<std::string>{"fail"});
    EXPECT_LE(asked, 17) << "the chain is cut off";
    EXPECT_EQ(track(loop.url("/httpish")), std::vector<std::string>{"fail"});
    EXPECT_EQ(track("http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x"),
              std::vector<std::string>{"fail"});
}

TEST_F(ZADClickTrackerTest, TheCollectionTracksURLsAndReadableTextsAndLetsFinishedOnesGo) {
    const std::string base = server.baseURL();
    auto collection = ZADClickTrackerCollection::sharedInstance();
    collection->trackURLsCacheEnabled(
        {NSURL::URLWithString(base + "/zadpage/impression?id=1"),
         PlistValue(base + "/zadpage/redirect?n=1&to=market%3A%2F%2Fx"), PlistValue("not a url"),
         PlistValue(42), std::shared_ptr<NSURL>()},
        false);
    EXPECT_EQ(collection->trackers().size(), 2u);
    EXPECT_EQ(UIApplication::sharedApplication()->backgroundTaskCount(), 2u);
    environment.runUntilIdle();
    EXPECT_TRUE(collection->trackers().empty());
    EXPECT_EQ(UIApplication::sharedApplication()->backgroundTaskCount(), 0u);
    EXPECT_EQ(hitsOn("/zadpage/impression"), 1);
    EXPECT_EQ(hitsOn("/zadpage/redirect"), 2);
}

// A chain that cannot finish in the background still ends: as a failure, so that the
// collection lets the tracker go instead of keeping an idle one for ever.
TEST(ZADClickTrackerExpiryTest, ATrackerWhoseBackgroundTimeRunsOutFailsAndIsLetGo) {
    TaskEnvironment environment;
    TestHome home;
    // The tracking server never answers while the test runs.
    LoopbackServer server;
    server.server().Get("/never", [&](const httplib::Request&, httplib::Response& response) {
        server.hold();
        response.status = 204;
    });
    ASSERT_TRUE(server.start());
    auto application = UIApplication::sharedApplication();
    auto collection = ZADClickTrackerCollection::sharedInstance();
    collection->trackURL(NSURL::URLWithString(server.url("/never")));
    ASSERT_EQ(collection->trackers().size(), 1u);
    auto tracker = *collection->trackers().begin();
    EXPECT_NE(tracker->backgroundTaskID(), UIBackgroundTaskInvalid);
    // The collection's delegate role is watched from beside it.
    auto delegate = std::make_shared<RecordingDelegate>();
    auto watched = ZADClickTracker::init();
    watched->setDelegate(delegate);
    watched->trackURL(NSURL::URLWithString(server.url("/never")));

    application->enterBackground();
    environment.fastForwardMainLoopBy(UIApplication::kBackgroundTimeAllowance - 1);
    EXPECT_NE(tracker->backgroundTaskID(), UIBackgroundTaskInvalid);
    EXPECT_EQ(collection->trackers().size(), 1u);
    environment.fastForwardMainLoopBy(1);
    EXPECT_EQ(tracker->backgroundTaskID(), UIBackgroundTaskInvalid);
    EXPECT_TRUE(tracker->hasTracked());
    EXPECT_EQ(application->backgroundTaskCount(), 0u);
    EXPECT_TRUE(collection->trackers().empty());
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"fail"});
}

} // namespace
