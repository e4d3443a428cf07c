/*
 * Tests the shared configuration object together with the shared rating prompt, the ad controller
 * and the URLs the application opens. The fixture points the prompt's store lookup at a loopback
 * store that answers 404 until a test sets another answer. It also puts up a visible window with a
 * root screen, so alerts have somewhere to appear, and runs queued work only when settle() is
 * called. Version tests clear the stored live flag before each case, because the flag, once true,
 * is kept in user defaults. Rating tests drive the prompt through its use and event counts and tap
 * the alert's buttons.
 */
#include "app/RZCommonConfig.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "services/advertise/CVAdvertiseController.h"
#include "services/rateprompt/RatePrompt.h"
#include "tests/support/LoopbackStore.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {
// The process's configuration and rating prompt, the prompt asking a loopback store; the
// store lookups wait until settle() runs them, and every test leaves none behind.
class RZCommonConfigTest : public ::testing::Test {
protected:
    // The locale override fixes the country in lookup paths (US in /US/lookup) and the English
    // alert text, and any lookup a test does not prepare for gets the 404 answer.
    void SetUp() override {
        NSLocale::setOverride("en_US", {"en-US"});
        // The store must be listening before its base URL is read and handed to the prompt two
        // lines below.
        ASSERT_TRUE(store.start());
        store.setAnswer({404, ""});
        prompt->storeLookup()->setBaseURL(store.baseURL());
        // A key, visible window with a root screen gives the rating alert a place to show;
        // shownAlert() looks for it among the window's subviews.
        window->setRootViewController(UIViewController::init());
        window->makeKeyAndVisible();
        // Drains whatever was queued while the shared objects were set up, so each test begins
        // idle.
        settle();
    }
    void TearDown() override {
        // Settling first lets a lookup started at the end of a test finish, so the two checks
        // below see the end state rather than work still queued.
        settle();
        EXPECT_FALSE(prompt->storeLookup()->isInProgress());
        EXPECT_EQ(prompt->visibleAlert(), nullptr);
        NSLocale::clearOverride();
    }
    // Runs what is queued, lookups included, until nothing is left.
    void settle() { environment.runUntilIdle(); }
    // The classic alert on screen, or null.
    std::shared_ptr<UIAlertView> shownAlert() const {
        // Only direct subviews of the window are searched, and the first UIAlertView found is
        // returned.
        for (const auto& view : window->subviews()) {
            if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view)) {
                return alert;
            }
        }
        return nullptr;
    }

    // Declared first, so it is built before, and destroyed after, the store, window and shared
    // objects below that post work to it.
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
    LoopbackStore store;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<RZCommonConfig> config = RZCommonConfig::shareInstance();
    std::shared_ptr<RatePrompt> prompt = RatePrompt::sharedInstance();
};

TEST_F(RZCommonConfigTest, VersionLiveFlagComparesVersionsNumerically) {
    struct Case {
        const char* running;
        std::optional<std::string> store;
        bool live;
    };
    // Live means the running version is at or below the store's, compared by numeric parts:
    // running 1.9 against store 1.10 compares 9 with 10 and is live, and running 1.10 against 1.9
    // is ahead of the store and is not. Running 2 against 10 is live, and an empty or absent store
    // version is never live.
    const Case cases[] = {
        {"1.10", "1.9", false}, {"1.9", "1.10", true},        {"1.9", "1.9", true},
        {"1.9", "", false},     {"1.9", std::nullopt, false}, {"2", "10", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " vs " + c.store.value_or("(none)"));
        // The flag sticks once true, so it is removed before each case; otherwise an earlier true
        // case would make every later case read true.
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(kCurrVersionShangXianKey);
        prompt->setApplicationVersion(c.running);
        prompt->setLatestVersion(c.store);
        // The check also leaves the stored flag equal to its result, which the next assertion
        // reads back.
        EXPECT_EQ(config->isCurrentVersionOnline(), c.live);
        EXPECT_EQ(NSUserDefaults::standardUserDefaults()->boolForKey(kCurrVersionShangXianKey),
                  c.live);
    }
}

// Once a version has been seen as live, the stored flag wins. After the defaults are reloaded as
// on a new launch, a store version of 1.0, below the running 1.9, still reports live.
TEST_F(RZCommonConfigTest, VersionLiveFlagIsStickyAcrossRelaunch) {
    prompt->setApplicationVersion("1.9");
    prompt->setLatestVersion("1.10");
    ASSERT_TRUE(config->isCurrentVersionOnline());
    home.relaunchDefaults();
    prompt->setLatestVersion("1.0");
    EXPECT_TRUE(config->isCurrentVersionOnline());
}

TEST_F(RZCommonConfigTest, VersionLiveFlagFollowsTheStoreLookup) {
    struct Case {
        const char* store;
        bool live;
    };
    const Case cases[] = {{"1.10", true}, {"1.9", true}, {"1.8", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(kCurrVersionShangXianKey);
        prompt->setApplicationVersion("1.9");
        // With no latest version known, the flag must start false, so only the lookup below can
        // turn it on.
        prompt->setLatestVersion(std::nullopt);
        ASSERT_FALSE(config->isCurrentVersionOnline());
        // The answer carries the store version: 1.10 and 1.9 are at or above the running 1.9 and
        // give live, while 1.8 is below it.
        store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", c.store)});
        // The background check only queues the lookup; settle() runs it and stores the answer
        // before the assertions.
        prompt->checkForConnectivityInBackground();
        settle();
        EXPECT_EQ(prompt->latestVersion(), c.store);
        EXPECT_EQ(config->isCurrentVersionOnline(), c.live);
    }
}

TEST_F(RZCommonConfigTest, RatingAlertWithTheAppSettingsAndItsAnswers) {
    const std::string page = "itms-apps://apps.store.example/WebObjects/MZStore.woa/wa/"
                             "viewContentsUserReviews?type=Purple+Software&id=1187402256&"
                             "pageNumber=0&sortOrdering=2&mt=8";
    // The lookup made before the alert finds 1.9 in the store, the same as the running version.
    store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", "1.9")});
    prompt->setApplicationVersion("1.9");
    prompt->setFirstUsed(NSDate::date());
    prompt->setUsesCount(1);
    prompt->setEventCount(0);
    config->setLiteAppId("1187402256");
    // Copies the lite ID and the rating thresholds into the prompt: 30 events, 2 uses, 0 days and
    // no remind button, as RateSettingsReachThePrompt checks.
    config->initRateAppConfig();
    // Cleared so that entries().back() below is the alert this test shows.
    EventLog::clear();
    // Lookups made in SetUp or earlier steps form the baseline that the later request counts are
    // measured from.
    const size_t asked = store.requests().size();

    // One use and one event are not enough.
    prompt->logEvent(false);
    settle();
    EXPECT_EQ(store.requests().size(), asked);
    EXPECT_EQ(shownAlert(), nullptr);

    // The second use is: the store is asked, then the alert has no remind button.
    prompt->setUsesCount(2);
    // With 2 uses the uses threshold is met, so the next event starts a store lookup and, once it
    // is answered, the alert.
    prompt->logEvent(false);
    settle();
    ASSERT_EQ(store.requests().size(), asked + 1);
    // The path carries the country from the en_US override and the lite ID set above.
    EXPECT_EQ(store.requests().back(), "/US/lookup?id=1187402256");
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->numberOfButtons(), 2);
    EXPECT_EQ(EventLog::entries().back(),
              "alert: Rate MixPhotos: If you enjoy using MixPhotos, would you mind taking a "
              "moment to rate it? It won’t take more than a minute. Thanks for your support! "
              "[Rate It Now | No, Thanks]");

    // Declining restarts both counts and forgets the decline.
    EXPECT_TRUE(shownAlert()->tapButtonWithTitle("No, Thanks"));
    EXPECT_EQ(prompt->usesCount(), 0u);
    EXPECT_EQ(prompt->eventCount(), 0u);
    EXPECT_FALSE(prompt->declinedAnyVersion());

    // 30 events bring it back; rating opens the store's page.
    for (int i = 0; i < 29; ++i) {
        prompt->logEvent(false);
    }
    settle();
    EXPECT_EQ(shownAlert(), nullptr);
    prompt->logEvent(false);
    settle();
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(shownAlert()->tapButtonWithTitle("Rate It Now"));
    // The ratings page address carries the lite ID set earlier.
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().back(), page);
    EXPECT_EQ(EventLog::entries().back(), "open: " + page);
    EXPECT_TRUE(config->isThisVersionRated());
    // Rated: no more prompts for this version.
    prompt->logEvent(false);
    settle();
    EXPECT_EQ(shownAlert(), nullptr);
    // Two lookups in all, one before each alert; once the version is rated, the event above starts
    // no third lookup.
    EXPECT_EQ(store.requests().size(), asked + 2);
}

// With no app store ID, opening the ratings page marks the version rated at once and then waits
// for a lookup to supply the ID (777 in this answer) before opening the URL. The ID found is kept
// and reported by currentAppID.
TEST_F(RZCommonConfigTest, OpeningTheRatingsPageMarksThisVersionRated) {
    prompt->setApplicationVersion("1.9");
    prompt->setAppStoreID(0);
    store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", "1.9", 777)});
    size_t opened = UIApplication::sharedApplication()->openedURLs().size();
    config->openRatingsPageInAppStore();
    // Marked before settle(), so the rated state does not depend on the lookup having answered.
    EXPECT_TRUE(config->isThisVersionRated());
    settle();
    ASSERT_EQ(UIApplication::sharedApplication()->openedURLs().size(), opened + 1);
    EXPECT_NE(UIApplication::sharedApplication()->openedURLs().back().find("&id=777&"),
              std::string::npos);
    EXPECT_EQ(config->currentAppID(), "777");
}

TEST_F(RZCommonConfigTest, CurrentAppIDIsZeroWhenNoIdentifierIsKnown) {
    prompt->setAppStoreID(0);
    // With no ID known, "0" is returned rather than an empty string.
    EXPECT_EQ(config->currentAppID(), "0");
    // currentAppID also reads the ID stored in defaults under RatePromptAppStoreID, so a value
    // written there appears without going through the prompt.
    NSUserDefaults::standardUserDefaults()->setIntegerForKey(1187402256, "RatePromptAppStoreID");
    EXPECT_EQ(config->currentAppID(), "1187402256");
}

TEST_F(RZCommonConfigTest, RateSettingsReachThePrompt) {
    config->setLiteAppId("424242");
    config->initRateAppConfig();
    EXPECT_EQ(prompt->appStoreID(), 424242u);
    EXPECT_EQ(prompt->eventsUntilPrompt(), 30u);
    EXPECT_EQ(prompt->usesUntilPrompt(), 2u);
    EXPECT_EQ(prompt->daysUntilPrompt(), 0.0f);
    EXPECT_FALSE(prompt->promptAtLaunch());
    EXPECT_EQ(prompt->remindButtonLabel(), "");
    EXPECT_FALSE(prompt->showRemindButton());
    // Compares raw pointers, because the prompt holds its delegate as a RatePromptDelegate while
    // config has the derived type.
    EXPECT_EQ(prompt->delegate().get(), static_cast<RatePromptDelegate*>(config.get()));
}

TEST_F(RZCommonConfigTest, DeclineRestartsBothCounters) {
    prompt->setEventCount(31);
    prompt->setUsesCount(5);
    prompt->setDeclinedThisVersion(true);
    ASSERT_TRUE(prompt->declinedAnyVersion());
    // The decline callback zeroes both counts and clears the declined flag, even with the event
    // count above the threshold of 30.
    config->RatePromptUserDidDeclineToRateApp();
    EXPECT_EQ(prompt->eventCount(), 0u);
    EXPECT_EQ(prompt->usesCount(), 0u);
    EXPECT_FALSE(prompt->declinedAnyVersion());
}

// An ad controller with an interstitial always ready; it counts presentations.
class ConfigReadyAdvertiser : public CVAdvertiseController {
public:
    // A plain flag, so a test can make the interstitial unavailable partway through.
    bool ready = true;
    // Each presentation appends the screen it was asked to present from, null included.
    std::vector<std::shared_ptr<UIViewController>> shownFrom;
    bool showInterstitialLoadingState() override { return ready; }
    void showInterstitial(const std::shared_ptr<UIViewController>& controller) override {
        shownFrom.push_back(controller);
    }
};

TEST_F(RZCommonConfigTest, BecomingActiveShowsAnInterstitialOnlyWhenConfigured) {
    auto advertiser = std::make_shared<ConfigReadyAdvertiser>();
    // Installed before initAdvertise is called, so the config works with this controller.
    CVAdvertiseController::installShareInstance(advertiser);
    config->initAdvertise();
    auto becomeActive = [] {
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(
            UIApplicationDidBecomeActiveNotification, nullptr);
    };
    becomeActive();
    EXPECT_TRUE(advertiser->shownFrom.empty());
    config->setShouldShowFullscreenAdFromBackgroundToForeground(true);
    becomeActive();
    ASSERT_EQ(advertiser->shownFrom.size(), 1u);
    EXPECT_EQ(advertiser->shownFrom[0], nullptr); // the ad controller finds the top screen
    // Nothing is shown, or queued, while no interstitial is ready.
    advertiser->ready = false;
    // Even with a screen passed in, nothing is recorded while no interstitial is ready.
    config->showInterstitialAdInViewController(UIViewController::init());
    EXPECT_EQ(advertiser->shownFrom.size(), 1u);
    // Both are reset so that later tests start without the flag or this controller.
    config->setShouldShowFullscreenAdFromBackgroundToForeground(false);
    CVAdvertiseController::installShareInstance(nullptr);
}

TEST_F(RZCommonConfigTest, AnEmptyStoreIdentifierLeavesThePromptsUnset) {
    prompt->setAppStoreID(0);
    config->setLiteAppId("");
    // An empty lite ID is not applied, so the prompt keeps the 0 set just before.
    config->initRateAppConfig();
    EXPECT_EQ(prompt->appStoreID(), 0u);
}

TEST_F(RZCommonConfigTest, TheProVersionOpensItsStorePage) {
    config->setProAppId("1187402671");
    config->gotoBuyProVersion();
    ASSERT_FALSE(UIApplication::sharedApplication()->openedURLs().empty());
    const std::string& url = UIApplication::sharedApplication()->openedURLs().back();
    EXPECT_TRUE(url.starts_with("itms-apps://")) << url;
    // The pro ID ends the URL as /app/id followed by the ID; only the scheme and this ending are
    // checked, not the host.
    EXPECT_TRUE(url.ends_with("/app/id1187402671")) << url;
}

TEST_F(RZCommonConfigTest, NoInterstitialIsShownWithoutAnAdNetwork) {
    // With no ad controller installed by this fixture, the config reports no interstitial ready,
    // both before and after initAdvertise.
    EXPECT_FALSE(config->isInterstitialAdReady());
    config->initAdvertise();
    environment.runUntilIdle();
    EXPECT_FALSE(config->isInterstitialAdReady());
}
} // namespace
