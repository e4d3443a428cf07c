#include "ads/engine/public/ZADEngine.h"

#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADTokenDispenser.h"
#include "ads/engine/public/ZADMobileAds.h"
#include "ads/formats/pool/ZADInterstitialCache.h"
#include "ads/render/purchases/ZADInAppPurchaseTransactionReporter.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCrashReporter.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class ZADEngineTest : public ::testing::Test {
protected:
    // Work the start sends to worker queues waits until the test runs it.
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
};

TEST_F(ZADEngineTest, EarlyActivitiesStartEachLayersPiecesOnceInOrder) {
    auto application = ZADApplication::sharedInstance();
    application->runEarlyActivities();
    application->runEarlyActivities();
    EXPECT_TRUE(ZADApplication::earlyActivitiesDone());
    EXPECT_TRUE(ZADDevice::sharedInstance()->hasCachedStaticParameters());
    EXPECT_TRUE(ZADMRAIDInterceptor::isAllowed());
    EXPECT_TRUE(ZADCrashReporter::sharedInstance()->reportingEnabled());
    // Once, in this order; content hashing only when the server enables it.
    EXPECT_THAT(EventLog::entries(),
                ElementsAre("ad start: device facts", "ad start: rich-media interceptor",
                            "ad start: signed-in tokens", "ad start: ping retries",
                            "ad start: purchase reporting", "ad start: crash reporting",
                            "ad start: foreground ping"));
    EXPECT_NE(ZADTokenDispenser::existingInstance(), nullptr);
    EXPECT_TRUE(ZADInAppPurchaseTransactionReporter::sharedInstance()->reportingEnabled());
    // The application's switch turns crash reporting off after the start, for good.
    ZADMobileAds::disableSDKCrashReporting();
    EXPECT_FALSE(ZADCrashReporter::sharedInstance()->reportingEnabled());
    // And purchase reporting, for good.
    ZADMobileAds::disableAutomatedInAppPurchaseReporting();
    EXPECT_FALSE(ZADInAppPurchaseTransactionReporter::sharedInstance()->reportingEnabled());
    EXPECT_FALSE(ZADInAppPurchaseTransactionReporter::sharedInstance()->shouldBeEnabled());

    EXPECT_FALSE(ZADInterstitialCache::existingInstance());

    // The next start, with content hashing and the interstitial pool turned on, runs them
    // before the foreground ping; the pool is made off the main thread. Neither reporter
    // the application switched off starts again.
    ZADApplication::resetForTesting();
    EventLog::clear();
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBoolForKey(true, "/zivido/ads/content_url_enabled");
    defaults->setObjectForKey(PlistValue("1"), ZADInterstitialCache::kEnabledKey);
    ZADApplication::sharedInstance()->runEarlyActivities();
    EXPECT_THAT(EventLog::entries(),
                ElementsAre("ad start: device facts", "ad start: rich-media interceptor",
                            "ad start: signed-in tokens", "ad start: ping retries",
                            "ad start: content hashing", "ad start: interstitial pool",
                            "ad start: foreground ping"));
    EXPECT_FALSE(ZADCrashReporter::sharedInstance()->reportingEnabled());
    EXPECT_FALSE(ZADInterstitialCache::existingInstance());
    environment.runUntilIdle();
    EXPECT_TRUE(ZADInterstitialCache::existingInstance());
}

// The application may switch the engine's reporters off before the engine starts (its
// first ad request starts it): the start leaves them off.
TEST_F(ZADEngineTest, ReportersSwitchedOffBeforeTheStartStayOff) {
    ZADMobileAds::disableSDKCrashReporting();
    ZADMobileAds::disableAutomatedInAppPurchaseReporting();
    ZADApplication::sharedInstance()->runEarlyActivities();
    EXPECT_FALSE(ZADCrashReporter::sharedInstance()->reportingEnabled());
    EXPECT_FALSE(ZADInAppPurchaseTransactionReporter::sharedInstance()->reportingEnabled());
    EXPECT_THAT(EventLog::entries(), Not(Contains("ad start: crash reporting")));
    EXPECT_THAT(EventLog::entries(), Not(Contains("ad start: purchase reporting")));
}

} // namespace
