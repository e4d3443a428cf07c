/*
 * Tests the shared application object that ads use for per-request statistics and start-up work.
 * The areas covered are request counting and sequencing within a session, ad statistics held until
 * a request takes them, the application's fixed identifying parameters, and when ads may load
 * relative to launch and the background. Also covered are the one-time early activities and the
 * delayed foreground ping sent to a loopback server. Each test owns a task environment whose clock
 * it moves and whose queued work it drains. resetForTesting begins a fresh shared instance, as a
 * next launch would. A death test checks that the process exits normally once the shared objects
 * and their real queues have been used.
 */
#include "ads/signals/ZADApplication.h"

#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADSession.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Every test on this fixture gets its own task environment and TestHome, both living exactly as
// long as the test; fastForwardBy moves the clock in seconds and runUntilIdle drains queued work.
class ZADApplicationTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
    TestHome home;
};

// Traced: the first request at t=1 has preqs 0, seq_num 1 and basets equal to its own currts. The
// second at t=3 has preqs 1, seq_num 2, keeps the first request's basets, and its currts is 2000
// higher, so timestamps count milliseconds.
TEST_F(ZADApplicationTest, RequestsCountThemselvesWithinOneSession) {
    auto application = ZADApplication::sharedInstance();
    environment.fastForwardBy(1);
    auto first = application->nextRequestStatisticsDictionaryForSlot(false);
    environment.fastForwardBy(2);
    auto second = application->nextRequestStatisticsDictionaryForSlot(false);

    const std::string session = application->currentSession()->uniqueID();
    ASSERT_FALSE(session.empty());
    // The session identifier must be non-empty and made only of decimal digits.
    EXPECT_EQ(session.find_first_not_of("0123456789"), std::string::npos);
    for (auto* statistics : {&first, &second}) {
        EXPECT_EQ((*statistics)["session_id"], PlistValue(session));
    }
    EXPECT_EQ(first["preqs"], PlistValue(0));
    EXPECT_EQ(first["seq_num"], PlistValue(1));
    EXPECT_EQ(first["basets"], first["currts"]);
    EXPECT_EQ(second["preqs"], PlistValue(1));
    EXPECT_EQ(second["seq_num"], PlistValue(2));
    EXPECT_EQ(second["basets"], first["currts"]);
    EXPECT_EQ(second["currts"].integerValue() - first["currts"].integerValue(), 2000);
    // Time since the first ad request is counted from the first request (t=1), not from the start,
    // so at t=3 it is 2000.
    EXPECT_EQ(application->timeSinceFirstAdRequestInMilliseconds(), 2000u);

    // A mediating slot's request lowers the request count; mediation's own sequence number
    // raises the sequence number and is its new value, so two pings never share one.
    auto mediating = application->nextRequestStatisticsDictionaryForSlot(true);
    EXPECT_EQ(mediating["preqs"], PlistValue(0));
    // Three requests have taken sequence numbers 1 to 3, so the next two handed out are 4 and 5.
    EXPECT_EQ(application->nextSequenceNumberAsString(), "4");
    EXPECT_EQ(application->nextSequenceNumberAsString(), "5");
    // The statistics dictionary keeps the last sequence number handed out, not the next one.
    EXPECT_EQ(application->statistics()->objectForKeyedSubscript("seq_num"), PlistValue(5));

    // The next launch is another session.
    ZADApplication::resetForTesting();
    // After the reset there is a new session identifier, and no request has been made yet, so the
    // elapsed time reads 0.
    EXPECT_NE(ZADApplication::sharedInstance()->currentSession()->uniqueID(), session);
    EXPECT_EQ(ZADApplication::sharedInstance()->timeSinceFirstAdRequestInMilliseconds(), 0u);
}

// A dictionary set with notification registers itself with the application; one set without
// notification never does. Taking the pending statistics empties the list, and reporting them
// unsent puts the same batch back for the next request.
TEST_F(ZADApplicationTest, AdStatisticsWaitForTheNextRequestAndComeBackWhenItFails) {
    auto application = ZADApplication::sharedInstance();
    auto ad = ZADStatisticDictionary::initWithDelegate(application);
    auto quiet = ZADStatisticDictionary::initWithDelegate(application);
    ad->setObjectForKeyShouldNotifyDelegate(PlistValue("1"), "viewed", true);
    quiet->setObjectForKeyShouldNotifyDelegate(PlistValue("1"), "viewed", false);
    // Lets any queued notification reach the application before the pending list is read.
    environment.runUntilIdle();

    auto taken = application->pendingAdStatistics();
    EXPECT_EQ(taken, ZADApplication::AdStatistics{ad});
    EXPECT_TRUE(application->pendingAdStatistics().empty()) << "handed over";
    // Hands the taken batch back as if its request had failed.
    application->didNotSendAdStatistics(taken);
    EXPECT_EQ(application->pendingAdStatistics(), ZADApplication::AdStatistics{ad});
}

// Compares the whole dictionary, so it must hold exactly these six entries and no others. Version
// and bundle identifier come from the bundle, OS version and raw identifier from the shared
// device, and lat is always "0".
TEST_F(ZADApplicationTest, TheApplicationsOwnParametersNameItAndThisDevice) {
    auto parameters = ZADApplication::sharedInstance()->parameters();
    auto device = ZADDevice::sharedInstance();
    EXPECT_EQ(parameters, (PlistValue::Dictionary{
                              {"appversion", "19"},
                              {"bundleid", "com.mixphotos.collage"},
                              {"osversion", PlistValue(device->systemVersion())},
                              {"rdid", PlistValue(device->rawDeviceIdentifier())},
                              {"lat", "0"},
                              {"sdkversion", "rozu-sdk-i-v7.8.1"},
                          }));
}

// Records whether ads may load while the application finishes launching.
class LaunchingApplication : public UIApplicationDelegate {
public:
    // Runs during the platform's launch and records active() at that moment for the test to read
    // afterwards.
    bool applicationDidFinishLaunchingWithOptions(UIApplication&,
                                                  const PlistValue::Dictionary&) override {
        activeWhileLaunching = ZADApplication::sharedInstance()->active();
        return true;
    }
    // Stays empty if the launch never calls the delegate, so the test can tell that case apart
    // from an inactive answer.
    std::optional<bool> activeWhileLaunching;
};

// Being in the background blocks ads only once the launch has finished. Before
// appDidFinishLaunching ads stay allowed, and returning to the foreground allows them again.
TEST_F(ZADApplicationTest, AdsMayLoadOutsideTheBackgroundAndThereOnlyBeforeTheLaunchEnds) {
    auto platform = UIApplication::sharedApplication();
    auto application = ZADApplication::sharedInstance();
    // Launched for a background task: the launch has not finished yet.
    platform->enterBackground();
    EXPECT_TRUE(application->active());
    application->appDidFinishLaunching();
    EXPECT_FALSE(application->active());
    platform->enterForeground();
    EXPECT_TRUE(application->active());
}

TEST_F(ZADApplicationTest, AdsMayLoadWhileTheApplicationFinishesLaunching) {
    // The platform runs the launch while the application is still inactive.
    auto delegate = std::make_shared<LaunchingApplication>();
    UIApplication::sharedApplication()->launch(delegate);
    // Comparing the optional with true fails both when the callback never ran and when it saw an
    // inactive application.
    EXPECT_EQ(delegate->activeWhileLaunching, true);
}

// The early activities against a loopback server that records the foreground pings.
class ZADApplicationStartUpTest : public ZADApplicationTest {
protected:
    // Registers a /fp handler that records each request target and answers 204, then starts the
    // server. It also enables the foreground ping and stores a URL template whose @...@
    // placeholders the application fills in; the next test shows id=wfocus, app=1, ts, pkg and
    // lat=0.
    void SetUp() override {
        server.server().Get("/fp",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                // The handler runs on the server's thread, so every access to
                                // pings goes through this mutex.
                                std::lock_guard lock(mutex);
                                pings.push_back(request.target);
                                response.status = 204;
                            });
        ASSERT_TRUE(server.start());
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBoolForKey(true, "/zivido/ads/foreground_ping_enabled");
        defaults->setObjectForKey(
            PlistValue(server.url("/fp?id=@id@&app=@app@&ts=@ts@&pkg=@package_name@&lat=@lat@")),
            "/zivido/ads/foreground_ping_url");
    }

    // Returns a copy taken under the lock, so the test reads a consistent snapshot while the
    // server may still append.
    std::vector<std::string> received() {
        std::lock_guard lock(mutex);
        return pings;
    }

    std::mutex mutex;
    std::vector<std::string> pings;
    // Declared last, so it is destroyed first, before the mutex and vector its handler uses.
    LoopbackServer server;
};

// Before any activities are set, running them does nothing and earlyActivitiesDone stays false.
// Once set, two calls run them once, with the shared instance, and after a reset they run again.
TEST_F(ZADApplicationStartUpTest, EarlyActivitiesRunOnceAndOnlyOnceTheEngineSaidWhatTheyAre) {
    auto application = ZADApplication::sharedInstance();
    application->runEarlyActivities();
    EXPECT_FALSE(ZADApplication::earlyActivitiesDone()) << "nothing to run yet";

    int runs = 0;
    const ZADApplication* started = nullptr;
    ZADApplication::setEarlyActivities([&](ZADApplication& running) {
        started = &running;
        ++runs;
    });
    application->runEarlyActivities();
    application->runEarlyActivities();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(started, application.get());
    EXPECT_TRUE(ZADApplication::earlyActivitiesDone());
    // A new process (between tests) runs them again.
    ZADApplication::resetForTesting();
    ZADApplication::sharedInstance()->runEarlyActivities();
    EXPECT_EQ(runs, 2);
    // Clears the static callback so later tests do not run a lambda whose captured locals are
    // gone.
    ZADApplication::setEarlyActivities({});
}

TEST_F(ZADApplicationStartUpTest, TheForegroundPingLeavesTenSecondsAfterEachForegroundMoment) {
    // The foreground moment is now; the ping leaves 10 seconds later and names it.
    environment.fastForwardBy(100);
    // The ts placeholder becomes whole seconds since 1970 at the foreground moment, taken here
    // after the 100-second advance.
    const auto launchSeconds = static_cast<long>(NSDate::date().timeIntervalSince1970());
    auto application = ZADApplication::sharedInstance();
    application->willEnterForeground();

    // At 9.9 seconds nothing has been sent; the further 0.1 second reaches the 10-second delay.
    environment.fastForwardBy(9.9);
    EXPECT_TRUE(received().empty());
    environment.fastForwardBy(0.1);
    // Lets the ping's request complete and the server record it before the check.
    environment.runUntilIdle();
    const std::string expected = "/fp?id=wfocus&app=1&ts=" + std::to_string(launchSeconds) +
                                 "&pkg=com.mixphotos.collage&lat=0";
    EXPECT_THAT(received(), ElementsAre(expected)) << "one ping for one foreground moment";
    // It succeeded: nothing waits in its retry group.
    EXPECT_EQ(
        NSUserDefaults::standardUserDefaults()->objectForKey(ZADApplication::kForegroundPingGroup),
        PlistValue(PlistValue::Dictionary{}));

    // Coming back to the foreground pings again.
    application->willEnterForeground();
    // A second foreground moment schedules its own ping, 10 seconds later again.
    environment.fastForwardBy(10);
    environment.runUntilIdle();
    EXPECT_EQ(received().size(), 2u);
}

// The bundle identifier "com.example.app&x=1#top" must reach the pkg value as
// "com.example.app%26x%3D1%23top". A delay of "0" sends at once. Because /nowhere has no handler
// the server answers 404, and the failed ping's URL with "&retry=1" is stored in the retry group.
TEST_F(ZADApplicationStartUpTest, PingValuesAreEscapedAndTheRetryURLIsMarked) {
    // An application whose identifier holds what would change the URL's meaning.
    TempFolder bundle;
    bundle.write("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.app&amp;x=1#top</string>
</dict></plist>)");
    // Points the main bundle at the temporary folder so this Info.plist is read; the XML entity
    // &amp; becomes a plain &.
    NSBundle::setMainBundlePath(bundle.path());
    NSUserDefaults::standardUserDefaults()->setObjectForKey(
        PlistValue(server.url("/nowhere?pkg=@package_name@&ts=@ts@")),
        "/zivido/ads/foreground_ping_url");
    NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue("0"),
                                                            "/zivido/ads/foreground_ping_delay");
    ZADApplication::sharedInstance()->willEnterForeground();
    environment.runUntilIdle();
    // The ping failed (404): its retry URL, the ping's with "retry=1", waits in the group.
    const PlistValue group =
        NSUserDefaults::standardUserDefaults()->objectForKey(ZADApplication::kForegroundPingGroup);
    ASSERT_TRUE(group.dictionary());
    ASSERT_EQ(group.dictionary()->size(), 1u);
    // The group is a dictionary keyed by retry URL, so its single key is the URL to retry.
    const std::string retryURL = group.dictionary()->begin()->first;
    EXPECT_THAT(retryURL, StartsWith(server.url("/nowhere?pkg=com.example.app%26x%3D1%23top&ts=")));
    EXPECT_THAT(retryURL, ::testing::EndsWith("&retry=1"));
}

TEST(ZADApplicationExitTest, ProcessExitsAfterTheSharedObjectsWereUsed) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary rather
    // than a fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No TaskEnvironment here, so the real queues run; the child must exit with code 0, and the
    // empty pattern accepts any stderr output.
    EXPECT_EXIT(
        {
            // The real queues, first used once the shared objects exist, so they are
            // shut down before them at exit.
            TestHome home;
            ZADDevice::sharedInstance();
            ZADApplication::sharedInstance()->nextRequestStatisticsDictionaryForSlot(false);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
