/*
 * Tests the rating prompt's own logic: the store country taken from a locale, the name and version
 * read from the test bundle, and the counting of launches, returns from the background and events.
 * It also covers what an app update keeps or resets, the usage rule with the reason it logs, the
 * localized texts and message templates, the alert's buttons with what each answer records and
 * announces, how the alert is shown, and the waits for a store lookup. TestHome gives each test
 * its own home and defaults. TaskEnvironment with manual queues moves the clock and background
 * work only when a test says so.
 */
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "services/rateprompt/RatePrompt.h"
#include "tests/services/RatePromptTestFixture.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {
// Region codes map to store countries: 150 goes to "eu", 419 and the empty code to "us", and GI to
// GB. Other two-letter codes are kept as written, even lowercase "fr". Codes that are not two
// letters, such as "d1" or "USA", fall back to "us".
TEST(RatePrompt, StoreCountryFromTheLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"150", "eu"}, {"419", "us"}, {"", "us"},    {"GI", "GB"},
        {"DE", "DE"},  {"d1", "us"},  {"USA", "us"}, {"fr", "fr"},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(RatePrompt::storeCountryForLocaleCountry(code), expected) << code;
    }
}

TEST(RatePrompt, ReadsNameAndVersionFromTheBundle) {
    // The test bundle gives the app name, version 1.9 and bundle id. usesUntilPrompt starts at 10,
    // and no latest store version is known before a lookup.
    TestHome home;
    auto prompt = RatePrompt::init();
    EXPECT_EQ(prompt->applicationName(), "MixPhotos");
    EXPECT_EQ(prompt->applicationVersion(), "1.9");
    EXPECT_EQ(prompt->applicationBundleID(), "com.mixphotos.collage");
    EXPECT_EQ(prompt->usesUntilPrompt(), 10u);
    EXPECT_FALSE(prompt->latestVersion().has_value());
}

TEST(RatePrompt, FirstLaunchStartsCountingAndAnnouncesTheVersion) {
    // Manual queues: the clock moves only through fastForwardBy, and background saves wait until
    // they are run.
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
    int announced = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        "RatePromptDidDetectAppUpdate", nullptr, nullptr,
        [&](const NSNotification&) { ++announced; });
    auto prompt = RatePrompt::init();
    // The first launch announces the version once, counts one use and no events, and stamps
    // firstUsed with the current time.
    prompt->applicationLaunched();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(prompt->usesCount(), 1u);
    EXPECT_EQ(prompt->eventCount(), 0u);
    ASSERT_TRUE(prompt->firstUsed().has_value());
    EXPECT_NEAR(prompt->firstUsed()->timeIntervalSinceNow(), 0.0, 1e-6);

    // A second launch of the same version only counts a use.
    environment.fastForwardBy(3600);
    // relaunchDefaults reads the saved defaults again, so the next count builds on what was
    // stored.
    home.relaunchDefaults();
    prompt->applicationLaunched();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(prompt->usesCount(), 2u);
    // The observer is removed so it cannot count launches in later tests.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

// The launch's counting and the events screens log are saved off the main thread: a
// large preferences file written there would hold up the first screen.
TEST(RatePrompt, CountsAreSavedOffTheMainThread) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
    const auto file = std::filesystem::path(home.path()) / "Library" / "Preferences" /
                      "com.mixphotos.collage.plist";
    auto prompt = RatePrompt::init();
    prompt->applicationLaunched();
    prompt->logEvent(true);
    // Only the main loop has run, so the preferences file is not written yet.
    environment.runMainLoopUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(file));

    // Now the background save has run, and the reloaded defaults hold one use and one event.
    environment.runUntilIdle();
    home.relaunchDefaults();
    EXPECT_EQ(prompt->usesCount(), 1u);
    EXPECT_EQ(prompt->eventCount(), 1u);
}

TEST(RatePrompt, UpdateForAUserWhoNeverRatedKeepsCountsAndWaitsAtMostADayMore) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
    auto prompt = RatePrompt::init();
    prompt->setDaysUntilPrompt(0.0f);
    prompt->applicationLaunched();
    prompt->logEvent(true);
    // Ten days later, with days 0, the version changes without a rating.
    environment.fastForwardBy(10 * 86400);

    prompt->setApplicationVersion("2.0");
    prompt->applicationLaunched();
    EXPECT_EQ(prompt->usesCount(), 2u);
    EXPECT_EQ(prompt->eventCount(), 1u);
    // days 0: first use moves one day into the future.
    EXPECT_NEAR(prompt->firstUsed()->timeIntervalSinceNow(), 86400.0, 1e-3);
}

TEST(RatePrompt, UpdateAfterRatingStartsANewPeriod) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
    auto prompt = RatePrompt::init();
    prompt->applicationLaunched();
    prompt->logEvent(true);
    // A rating belongs to its version. Changing the version clears ratedThisVersion but keeps
    // ratedAnyVersion, and the next launch starts the counts over at 1 use and 0 events.
    prompt->setRatedThisVersion(true);
    EXPECT_TRUE(prompt->ratedThisVersion());
    prompt->setApplicationVersion("2.0");
    EXPECT_FALSE(prompt->ratedThisVersion());
    EXPECT_TRUE(prompt->ratedAnyVersion());
    prompt->applicationLaunched();
    EXPECT_EQ(prompt->usesCount(), 1u);
    EXPECT_EQ(prompt->eventCount(), 0u);
}

TEST(RatePrompt, DeclinedVersionIsRecordedAndCleared) {
    TestHome home;
    auto prompt = RatePrompt::init();
    // Declining stores the current version string, here 1.9. Clearing removes the key, so no
    // version counts as declined.
    prompt->setDeclinedThisVersion(true);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("RatePromptDeclinedVersion"),
              "1.9");
    EXPECT_TRUE(prompt->declinedThisVersion());
    prompt->setDeclinedThisVersion(false);
    EXPECT_FALSE(prompt->declinedAnyVersion());
    EXPECT_TRUE(
        NSUserDefaults::standardUserDefaults()->objectForKey("RatePromptDeclinedVersion").isNull());
}

TEST(RatePrompt, UsesPerWeekFollowsTheFormula) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
    auto prompt = RatePrompt::init();
    // No uses in no time: no rate at all, which no threshold refuses.
    EXPECT_TRUE(std::isnan(prompt->usesPerWeek()));
    prompt->applicationLaunched();
    // One use over two weeks: 1 / 2 = 0.5 uses a week.
    environment.fastForwardBy(604800 * 2);
    EXPECT_FLOAT_EQ(prompt->usesPerWeek(), 0.5f);
}

TEST(RatePrompt, ReturnsFromTheBackgroundCountUses) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
    LoopbackStore store;
    ASSERT_TRUE(store.start());
    // The shared instance listens for the foreground notification, and its launch sends one lookup
    // to the loopback store.
    auto prompt = RatePrompt::sharedInstance();
    prompt->storeLookup()->setBaseURL(store.baseURL());
    environment.runUntilIdle(); // the launch: one use, and a look at the store
    uint64_t uses = prompt->usesCount();
    auto application = UIApplication::sharedApplication();
    // A foreground notification without a stay in the background counts nothing.
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        UIApplicationWillEnterForegroundNotification, application);
    EXPECT_EQ(prompt->usesCount(), uses);
    // A real trip to the background and back counts one more use.
    application->enterBackground();
    application->enterForeground();
    EXPECT_EQ(prompt->usesCount(), uses + 1);
    // Drains the work the return queued, so none is left for later tests.
    environment.runUntilIdle();
}

TEST(RatePrompt, DeferredEventsCountWithoutPrompting) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    TestHome home;
    auto prompt = RatePrompt::init();
    prompt->setPreviewMode(true); // every check would prompt
    // logEvent(true) counts the event but defers the check, so no prompt check starts even though
    // preview mode would prompt.
    prompt->logEvent(true);
    EXPECT_EQ(prompt->eventCount(), 1u);
    EXPECT_FALSE(prompt->checkingForPrompt());
    // The count's save is the only background work: no lookup of the store started.
    EXPECT_EQ(GlobalThreadPool::shared().pendingTaskCount(), 1u);
    // Running that one task empties the pool, so nothing else was queued.
    ASSERT_TRUE(GlobalThreadPool::shared().runNextTask());
    EXPECT_EQ(GlobalThreadPool::shared().pendingTaskCount(), 0u);
}

// The ratings page expected for the configured store id 1187402256.
const char* kRatingsPage = "itms-apps://apps.store.example/WebObjects/MZStore.woa/wa/"
                           "viewContentsUserReviews?type=Purple+Software&id=1187402256&"
                           "pageNumber=0&sortOrdering=2&mt=8";
const char* kAppMessage = "If you enjoy using MixPhotos, would you mind taking a moment to rate "
                          "it? It won’t take more than a minute. Thanks for your support!";

using RatePromptTest = RatePromptTestFixture;

// Each case sets the counts and firstUsed directly, then expects either a prompt or one verbose
// line with the reason. The limits are 10 uses or 10 events and 10 days: 10 uses over 10 days is
// 10 / (10 / 7) = 7 a week, under a limit of 8. A reminder half a day ago is inside the one-day
// wait; two days ago is not. A decline or rating of an older version still blocks, the rating
// unless new versions are asked for.
TEST_F(RatePromptTest, PromptRule) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    struct Case {
        const char* name;
        uint64_t uses;
        uint64_t events;
        double daysSinceFirstUse;
        std::function<void(RatePrompt&)> setUp;
        // The verbose reason for a NO; none for a YES.
        const char* reason;
    };
    const std::string no = "RatePrompt did not prompt for rating because ";
    const Case cases[] = {
        {"enough uses", 10, 0, 10, nullptr, nullptr},
        {"enough events", 0, 10, 10, nullptr, nullptr},
        {"neither", 9, 9, 10, nullptr,
         "the app has only been used 9 times and only 9 events have been logged"},
        {"too early", 10, 10, 9.9, nullptr, "the app was first used less than 10 days ago"},
        {"declined", 10, 10, 10, [](RatePrompt& p) { p.setDeclinedThisVersion(true); },
         "the user has declined to rate the app"},
        {"declined an older version", 10, 10, 10,
         [&](RatePrompt&) { defaults->setObjectForKey("1.0", "RatePromptDeclinedVersion"); },
         "the user has declined to rate the app"},
        {"rated", 10, 10, 10, [](RatePrompt& p) { p.setRatedThisVersion(true); },
         "the user has already rated this version"},
        {"rated an older version", 10, 10, 10,
         [&](RatePrompt&) { defaults->setObjectForKey("1.0", "RatePromptRatedVersionChecked"); },
         "the user has already rated this app, and promptForNewVersionIfUserRated is disabled"},
        {"rated an older version, new versions asked", 10, 10, 10,
         [&](RatePrompt& p) {
             defaults->setObjectForKey("1.0", "RatePromptRatedVersionChecked");
             p.setPromptForNewVersionIfUserRated(true);
         },
         nullptr},
        {"too few uses a week", 10, 10, 10, [](RatePrompt& p) { p.setUsesPerWeekForPrompt(8); },
         "the app has only been used 7 times per week on average since it was installed"},
        {"reminded half a day ago", 10, 10, 10,
         [](RatePrompt& p) { p.setLastReminded(NSDate::dateWithTimeIntervalSinceNow(-43200)); },
         "the user last asked to be reminded less than 1 days ago"},
        {"reminded two days ago", 10, 10, 10,
         [](RatePrompt& p) { p.setLastReminded(NSDate::dateWithTimeIntervalSinceNow(-172800)); },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three keys are shared through the standard defaults, so each case starts with no
        // decline, rating or reminder.
        for (const char* key : {"RatePromptDeclinedVersion", "RatePromptRatedVersionChecked",
                                "RatePromptLastReminded"}) {
            defaults->removeObjectForKey(key);
        }
        auto fresh = makePrompt();
        fresh->setVerboseLogging(true);
        // firstUsed is set relative to now, in seconds: 9.9 days is 855,360 seconds ago.
        fresh->setFirstUsed(NSDate::dateWithTimeIntervalSinceNow(-c.daysSinceFirstUse * 86400));
        fresh->setUsesCount(c.uses);
        fresh->setEventCount(c.events);
        if (c.setUp) {
            c.setUp(*fresh);
        }
        CapturedLog log;
        // Only the verbose call may log, and only its reason.
        EXPECT_EQ(fresh->shouldPromptForRating(), c.reason == nullptr);
        auto expectedLines =
            c.reason ? std::vector<std::string>{no + c.reason} : std::vector<std::string>{};
        EXPECT_EQ(log.lines(), expectedLines);

        // Quiet unless verbose; preview mode always prompts, and always says so.
        fresh->setVerboseLogging(false);
        fresh->shouldPromptForRating();
        fresh->setPreviewMode(true);
        EXPECT_TRUE(fresh->shouldPromptForRating());
        // The quiet call adds no line; the preview call adds exactly one.
        EXPECT_EQ(log.lines().size(), expectedLines.size() + 1);
        EXPECT_EQ(log.lines().back(),
                  "RatePrompt preview mode is enabled - make sure you disable this for release");
    }
    // The rule is decided from the counts alone; no case asked the store.
    EXPECT_TRUE(store.requests().empty());
}

// The texts come from the first preferred language the resource bundle has, chosen when the prompt
// is made.
TEST_F(RatePromptTest, TextsFollowTheFirstPreferredLanguage) {
    struct Case {
        std::vector<std::string> languages;
        const char* title;
        const char* cancel;
    };
    const Case cases[] = {
        {{"de-AT", "en"}, "MixPhotos bewerten", "Nein, danke"},
        {{"zh-Hans-CN"}, "给MixPhotos评分", "不，谢谢"},
        // Neither "zh-Hant" nor "zh": the resource bundle's own choice, English.
        {{"zh-Hant-TW"}, "Rate MixPhotos", "No, Thanks"},
        // Not "fr": the resource bundle chooses among the other preferred languages.
        {{"fr-FR", "de"}, "MixPhotos bewerten", "Nein, danke"},
        {{}, "Rate MixPhotos", "No, Thanks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.empty() ? "(none)" : c.languages[0]);
        NSLocale::setOverride("xx", c.languages);
        auto fresh = makePrompt();
        EXPECT_EQ(fresh->messageTitle(), c.title);
        EXPECT_EQ(fresh->cancelButtonLabel(), c.cancel);
        // Chosen once: a later change of language does not reach this prompt.
        NSLocale::setOverride("en_US", {"en-US"});
        EXPECT_EQ(fresh->cancelButtonLabel(), c.cancel);
    }
}

TEST_F(RatePromptTest, MessagesNameTheAppAndFollowTheGenre) {
    // By default the update message is the same text as the message, with the app's name filled
    // in.
    EXPECT_EQ(prompt->message(), kAppMessage);
    EXPECT_EQ(prompt->updateMessage(), kAppMessage);
    EXPECT_EQ(prompt->rateButtonLabel(), "Rate It Now");
    EXPECT_EQ(prompt->remindButtonLabel(), "Remind Me Later");
    prompt->setAppStoreGenreID(6014);
    EXPECT_EQ(prompt->message().rfind("If you enjoy playing MixPhotos, would you mind", 0), 0u);
    // Each %@ in a set message takes the app's name. A set message also serves as the update
    // message until that one is set itself.
    prompt->setMessage("%@ and %@");
    EXPECT_EQ(prompt->message(), "MixPhotos and MixPhotos");
    EXPECT_EQ(prompt->updateMessage(), "MixPhotos and MixPhotos");
    prompt->setUpdateMessage("New in %@!");
    EXPECT_EQ(prompt->updateMessage(), "New in MixPhotos!");

    // Users who rated an earlier version see the update message.
    NSUserDefaults::standardUserDefaults()->setObjectForKey("1.0", "RatePromptRatedVersionChecked");
    // 1.0 is older than the installed version, so this prompt takes the update message.
    prompt->promptForRating();
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->message(), "New in MixPhotos!");
    EXPECT_TRUE(shownAlert()->tapButtonWithTitle("No, Thanks"));
}

TEST_F(RatePromptTest, TheAppsOwnStringTableComesFirst) {
    namespace fs = std::filesystem;
    // An app whose own en.lproj table sets the rate button, with the resource bundle linked in
    // beside it. The app's entry wins even with German preferred, while the cancel label still
    // comes from the resource bundle's German table.
    fs::path app = fs::path(home.path()) / "Override.app";
    fs::create_directories(app / "en.lproj");
    std::ofstream(app / "en.lproj" / "Localizable.strings")
        << "<plist><dict><key>RatePromptRateButton</key><string>Sure!</string></dict></plist>";
    fs::create_directory_symlink(fs::path(MP_TEST_BUNDLE_DIR) / "RatePrompt.bundle",
                                 app / "RatePrompt.bundle");
    NSBundle::setMainBundlePath(app.string());
    NSLocale::setOverride("de_DE", {"de-DE"});
    EXPECT_EQ(prompt->rateButtonLabel(), "Sure!");
    EXPECT_EQ(prompt->cancelButtonLabel(), "Nein, danke");
    // The main bundle is set back for the tests that follow.
    NSBundle::setMainBundlePath(MP_TEST_BUNDLE_DIR);
}

// An empty label leaves its button out. Buttons go by index: 0 rates, 1 declines, 2 reminds;
// without the cancel button, remind moves to 1. Each answer is recorded on the prompt and
// announced by notifications in the order of the delegate calls. Rating also opens the ratings
// page.
TEST_F(RatePromptTest, ClassicAlertAnswers) {
    struct Case {
        std::optional<std::string> cancelLabel;
        std::optional<std::string> remindLabel;
        const char* buttons;
        const char* tap;
        std::vector<std::string> calls;
    };
    const char* three = "[Rate It Now | No, Thanks | Remind Me Later]";
    const Case cases[] = {
        {std::nullopt, std::nullopt, three, "Rate It Now", {"did prompt", "rate", "did open"}},
        {std::nullopt, std::nullopt, three, "No, Thanks", {"did prompt", "decline"}},
        {std::nullopt, std::nullopt, three, "Remind Me Later", {"did prompt", "remind"}},
        {std::nullopt, "", "[Rate It Now | No, Thanks]", "No, Thanks", {"did prompt", "decline"}},
        // Without the cancel button the remind button takes index 1.
        {"",
         std::nullopt,
         "[Rate It Now | Remind Me Later]",
         "Remind Me Later",
         {"did prompt", "remind"}},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.buttons) + " " + c.tap);
        for (const char* key : {"RatePromptDeclinedVersion", "RatePromptRatedVersionChecked",
                                "RatePromptLastReminded"}) {
            defaults->removeObjectForKey(key);
        }
        recorder->calls.clear();
        notifications.clear();
        // Made after the keys are cleared, so it reads no earlier case's answer.
        auto fresh = makePrompt();
        // A known id, so rating opens the page at once, without a lookup.
        fresh->setAppStoreID(1187402256);
        if (c.cancelLabel) {
            fresh->setCancelButtonLabel(*c.cancelLabel);
        }
        if (c.remindLabel) {
            fresh->setRemindButtonLabel(*c.remindLabel);
        }
        fresh->promptForRating();
        // The fixture logs the alert as its title, message and button labels in order.
        EXPECT_EQ(lastEvent(),
                  std::string("alert: Rate MixPhotos: ") + kAppMessage + " " + c.buttons);
        EXPECT_TRUE(fresh->visibleAlert());
        fresh->promptForRating(); // one at a time
        ASSERT_TRUE(shownAlert());
        EXPECT_TRUE(shownAlert()->tapButtonWithTitle(c.tap));
        EXPECT_EQ(recorder->calls, c.calls);
        EXPECT_EQ(fresh->visibleAlert(), nullptr);
        EXPECT_EQ(shownAlert(), nullptr);

        // The second call names the answer; in every case the first is "did prompt".
        const std::string answer = c.calls[1];
        EXPECT_EQ(fresh->ratedThisVersion(), answer == "rate");
        EXPECT_EQ(fresh->declinedThisVersion(), answer == "decline");
        // Only remind stamps lastReminded; rate and decline are recorded against the version.
        EXPECT_EQ(fresh->lastReminded().has_value(), answer == "remind");
        if (answer == "rate") {
            EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().back(), kRatingsPage);
            EXPECT_EQ(lastEvent(), std::string("open: ") + kRatingsPage);
        }
        std::vector<std::string> expectedNotifications;
        for (const auto& call : c.calls) {
            // Each delegate call has a matching notification, posted in the same order.
            expectedNotifications.push_back(
                call == "did prompt" ? "RatePromptDidPromptForRating"
                : call == "rate"     ? "RatePromptUserDidAttemptToRateApp"
                : call == "decline"  ? "RatePromptUserDidDeclineToRateApp"
                : call == "remind"   ? "RatePromptUserDidRequestReminderToRateApp"
                                     : "RatePromptDidOpenAppStore");
        }
        EXPECT_EQ(notifications, expectedNotifications);
    }

    // With neither button, index 1 means nothing.
    recorder->calls.clear();
    // With both buttons removed only index 0 exists, so index 1 calls nothing.
    prompt->setCancelButtonLabel("");
    prompt->setRemindButtonLabel("");
    prompt->didDismissAlertWithButtonAtIndex(1);
    EXPECT_TRUE(recorder->calls.empty());
}

// An application delegate that is also the rating prompt's delegate.
struct RatingAppDelegate : UIApplicationDelegate, RecordingRatePromptDelegate {
    // The window the application reports, over which the prompt presents.
    std::shared_ptr<UIWindow> appWindow;
    std::shared_ptr<UIWindow> window() const override { return appWindow; }
};

TEST_F(RatePromptTest, AlertControllerOverTheTopScreenAndTheApplicationDelegateListening) {
    auto appDelegate = std::make_shared<RatingAppDelegate>();
    appDelegate->appWindow = window;
    UIApplication::sharedApplication()->launch(appDelegate);
    auto fresh = RatePrompt::init();
    // init() takes the application delegate as its own delegate, since it also plays the prompt's
    // delegate.
    EXPECT_EQ(fresh->delegate().get(), static_cast<RatePromptDelegate*>(appDelegate.get()));
    fresh->setUseUIAlertControllerIfAvailable(true);
    fresh->setCancelButtonLabel("");
    fresh->promptForRating();
    // The alert controller appears over the root screen after one transition.
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    auto alert = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(fresh->visibleAlert(), alert);
    EXPECT_EQ(lastEvent(), std::string("alert: Rate MixPhotos: ") + kAppMessage +
                               " [Rate It Now | Remind Me Later]");
    EXPECT_TRUE(alert->tapActionWithTitle("Remind Me Later"));
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(appDelegate->calls, (std::vector<std::string>{"did prompt", "remind"}));
    EXPECT_EQ(fresh->visibleAlert(), nullptr);
    EXPECT_TRUE(fresh->lastReminded().has_value());
    // Clears the application's delegate for later tests.
    UIApplication::sharedApplication()->launch(nullptr);
}

// A top screen that cannot present (its view out of the window) refuses the alert
// controller: the prompt holds nothing and announces nothing, so the next prompt shows.
TEST_F(RatePromptTest, AnAlertControllerTheTopScreenRefusesBlocksNoLaterPrompt) {
    auto appDelegate = std::make_shared<RatingAppDelegate>();
    appDelegate->appWindow = window;
    UIApplication::sharedApplication()->launch(appDelegate);
    auto fresh = RatePrompt::init();
    fresh->setUseUIAlertControllerIfAvailable(true);
    root->view()->removeFromSuperview();
    fresh->promptForRating();
    EXPECT_EQ(fresh->visibleAlert(), nullptr);
    EXPECT_TRUE(appDelegate->calls.empty());
    // Back in the window, the same prompt shows at once.
    window->addSubview(root->view());
    fresh->promptForRating();
    EXPECT_NE(fresh->visibleAlert(), nullptr);
    EXPECT_EQ(appDelegate->calls, std::vector<std::string>{"did prompt"});
    UIApplication::sharedApplication()->launch(nullptr);
}

TEST_F(RatePromptTest, NoWindowNoAlert) {
    // Without a key window nothing is shown and the delegate hears nothing.
    UIApplication::sharedApplication()->setKeyWindow(nullptr);
    prompt->promptForRating();
    EXPECT_EQ(prompt->visibleAlert(), nullptr);
    EXPECT_TRUE(recorder->calls.empty());
    // Once there is a window, the next prompt shows.
    window->makeKeyAndVisible();
    prompt->promptForRating();
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(shownAlert()->tapButtonWithTitle("No, Thanks"));
}

TEST_F(RatePromptTest, ThePromptWaitsForTheStoreAndALaunchLookupServesIt) {
    store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", "1.9")});
    prompt->setAppStoreID(1187402256);
    // Days 0, 2 uses and no prompt at launch, so an event on the second launch decides.
    prompt->setDaysUntilPrompt(0);
    prompt->setUsesUntilPrompt(2);
    prompt->setPromptAtLaunch(false);
    prompt->applicationLaunched();
    finishLookups();
    // With one use and one event the rule does not hold, so no new lookup is sent.
    prompt->logEvent(false); // one use, one event: not yet
    finishLookups();
    // Only the launch's lookup so far.
    EXPECT_EQ(store.requests().size(), 1u);
    EXPECT_EQ(prompt->visibleAlert(), nullptr);

    home.relaunchDefaults();
    prompt->applicationLaunched(); // the second use; its lookup is held
    // The event finds the launch's lookup still held and waits on it rather than sending another.
    prompt->logEvent(false);
    EXPECT_TRUE(prompt->checkingForPrompt());
    EXPECT_EQ(prompt->visibleAlert(), nullptr);
    finishLookups();
    // One lookup served both the launch and the prompt.
    EXPECT_EQ(store.requests(),
              (std::vector<std::string>{"/US/lookup?id=1187402256", "/US/lookup?id=1187402256"}));
    EXPECT_FALSE(prompt->checkingForPrompt());
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should prompt", "did prompt"}));
    EXPECT_TRUE(shownAlert()->tapButtonWithTitle("No, Thanks"));
    // "No, Thanks" records a decline of this version.
    EXPECT_TRUE(prompt->declinedThisVersion());
}

// The question is asked once: an event while the alert is up starts no lookup, and a lookup
// answering after the user has answered, or rated from the settings, brings no second alert.
TEST_F(RatePromptTest, TheAlertIsAskedOnceWhateverTheStoreAnswersLater) {
    store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", "1.9")});
    struct Case {
        const char* name;
        // Whether the alert is up when the next event comes.
        bool alertFirst;
        std::function<void(RatePrompt&)> meanwhile;
    };
    // Builds a step that taps the named button of the alert on screen.
    const auto tap = [this](const char* title) {
        return [this, title](RatePrompt&) {
            ASSERT_TRUE(shownAlert());
            EXPECT_TRUE(shownAlert()->tapButtonWithTitle(title));
        };
    };
    const Case cases[] = {
        {"No, Thanks", true, tap("No, Thanks")},
        {"Rate It Now", true, tap("Rate It Now")},
        {"Remind Me Later", true, tap("Remind Me Later")},
        // The settings' rating entry while the prompt's lookup runs.
        {"rated from the settings", false,
         [](RatePrompt& rating) {
             rating.openRatingsPageInAppStore();
             rating.setRatedThisVersion(true);
         }},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"RatePromptDeclinedVersion", "RatePromptRatedVersionChecked",
                                "RatePromptLastReminded"}) {
            defaults->removeObjectForKey(key);
        }
        recorder->calls.clear();
        auto fresh = makePrompt();
        fresh->setAppStoreID(1187402256);
        fresh->setDaysUntilPrompt(0);
        fresh->setUsesUntilPrompt(1);
        // With days 0, one use needed and one use counted, the rule already holds when the event
        // comes.
        fresh->setFirstUsed(NSDate::dateWithTimeIntervalSinceNow(-86400));
        fresh->setUsesCount(1);
        const size_t asked = store.requests().size();
        fresh->logEvent(false);
        if (c.alertFirst) {
            // The lookup finishes and the alert comes; a second event while it is up starts
            // nothing.
            finishLookups();
            ASSERT_TRUE(shownAlert());
            fresh->logEvent(false);
            EXPECT_FALSE(fresh->checkingForPrompt()) << "no lookup while the alert is up";
        }
        // Then the user's answer, or in the last case a rating from the settings while the lookup
        // still runs.
        c.meanwhile(*fresh);
        finishLookups();
        // No alert after the lookup: a prompt that was answered or rated is not asked again.
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(fresh->visibleAlert(), nullptr);
        EXPECT_FALSE(fresh->checkingForPrompt());
        EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "did prompt"),
                  c.alertFirst ? 1 : 0);
        // One request per case; the event while the alert was up sent none.
        EXPECT_EQ(store.requests().size(), asked + 1);
    }
}

TEST_F(RatePromptTest, PromptAtLaunch) {
    store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", "1.9")});
    prompt->setAppStoreID(1187402256);
    prompt->setDaysUntilPrompt(0);
    prompt->setUsesUntilPrompt(1);
    // With promptAtLaunch left as the fixture made it, a launch that meets the rule looks up the
    // store and shows the alert.
    prompt->applicationLaunched();
    finishLookups();
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(shownAlert()->tapButtonWithTitle("Remind Me Later"));
}

TEST_F(RatePromptTest, AnUnreachableStoreEndsTheAttemptAndTheNextEventTriesAgain) {
    // A loopback port nothing listens on, so every lookup fails to connect.
    prompt->storeLookup()->setBaseURL("http://127.0.0.1:" +
                                      std::to_string(LoopbackServer::closedPort()));
    prompt->setAppStoreID(1187402256);
    prompt->setDaysUntilPrompt(0);
    prompt->setUsesUntilPrompt(1);
    prompt->setEventsUntilPrompt(1);

    // A lookup nobody waits for fails quietly.
    prompt->checkForConnectivityInBackground();
    finishLookups();
    EXPECT_TRUE(recorder->calls.empty());

    // The notification carries the same error object the delegate received.
    std::shared_ptr<NSObject> posted;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        "RatePromptCouldNotConnectToAppStore", nullptr, nullptr,
        [&](const NSNotification& notification) { posted = notification.object(); });
    CapturedLog log;
    prompt->logEvent(false);
    finishLookups();
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"could not connect"});
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->domain(), NSURLErrorDomain);
    EXPECT_EQ(recorder->error->code(), NSURLErrorCannotConnectToHost);
    EXPECT_EQ(posted, recorder->error);
    // The log line names the failure by its localized description.
    EXPECT_EQ(log.lines().back(), "RatePrompt rating process failed because: " +
                                      recorder->error->localizedDescription());
    EXPECT_FALSE(prompt->checkingForPrompt());
    // The event was counted even though the attempt failed.
    EXPECT_EQ(prompt->eventCount(), 1u);
    EXPECT_EQ(prompt->visibleAlert(), nullptr);

    // The store is back: the next event asks again and the alert comes.
    store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", "1.9")});
    prompt->storeLookup()->setBaseURL(store.baseURL());
    prompt->logEvent(false);
    finishLookups();
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(shownAlert()->tapButtonWithTitle("No, Thanks"));
}

TEST_F(RatePromptTest, OpeningTheRatingsPageLearnsTheStoreIDFirst) {
    // With no store id set, opening the page first looks the id up by bundle id.
    store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", "1.9", 555)});
    auto& opened = UIApplication::sharedApplication()->openedURLs();
    size_t openedBefore = opened.size();
    prompt->openRatingsPageInAppStore();
    EXPECT_TRUE(prompt->checkingForAppStoreID());
    // Nothing opens while the id is being looked up.
    EXPECT_EQ(opened.size(), openedBefore);
    finishLookups();
    EXPECT_EQ(store.requests(),
              std::vector<std::string>{"/US/lookup?bundleId=com.mixphotos.collage"});
    ASSERT_EQ(opened.size(), openedBefore + 1);
    // The page opens with the looked-up id 555, which is also stored in the defaults.
    EXPECT_NE(opened.back().find("&id=555&"), std::string::npos) << opened.back();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("RatePromptAppStoreID"), 555);
    EXPECT_FALSE(prompt->checkingForAppStoreID());
    // Only "did open": opening the page asks nothing else of the delegate.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"did open"});

    // Known now: the page opens at once.
    prompt->openRatingsPageInAppStore();
    // The id is known now, so the page opens at once and no second request goes out.
    EXPECT_EQ(opened.size(), openedBefore + 2);
    EXPECT_EQ(store.requests().size(), 1u);
}
} // namespace
