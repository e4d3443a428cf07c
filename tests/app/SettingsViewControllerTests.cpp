/*
 * Tests the settings screen inside a navigation controller. It covers which rows are listed, how a
 * native ad from the ad controller gets a row of its own, the bar's interstitial button, and where
 * each row leads: store pages, the rating prompt, the more-apps list and the feedback mail. show()
 * builds a fresh screen and navigation controller each time and runs pending work, so
 * configuration must be set before it is called. NativeAdvertiser lets a test decide when a native
 * ad arrives, and shownRows(), headers() and rowHeight() read the table as it is laid out.
 */
#include "app/RZCommonConfig.h"
#include "app/RZInterstitialButton.h"
#include "app/SettingsViewController.h"
#include "harness/TouchInjector.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWindow.h"
#include "services/advertise/CVAdvertiseController.h"
#include "services/moreapps/MAAppObject.h"
#include "services/moreapps/MAAppsViewController.h"
#include "services/rateprompt/RatePrompt.h"
#include "services/settings/SettingsLocalizeUtil.h"
#include "services/storelookup/StoreLookupService.h"
#include "tests/support/LoopbackStore.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ShownTips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// An ad controller whose native ads come from the test.
class NativeAdvertiser : public CVAdvertiseController {
public:
    // Calls the base class's load callback with the view and its own size, which the settings
    // screen then receives as a loaded native ad.
    void deliver(const std::shared_ptr<UIView>& view) {
        nativeExpressViewDidLoad(view, view->bounds().size);
    }
};

using Rows = std::vector<std::vector<std::string>>;

class SettingsViewControllerTest : public ::testing::Test {
protected:
    // The pro ID and the feedback address are set on the shared config before any screen is built,
    // since the Upgrade row and the mail use them.
    void SetUp() override {
        NSLocale::setOverride("en_US", {"en-US"});
        CVAdvertiseController::installShareInstance(advertiser);
        auto config = RZCommonConfig::shareInstance();
        config->setProAppId("1187402671");
        config->setFadebackEmail("feedback@mixphotos.example");
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        CVAdvertiseController::installShareInstance(nullptr);
        NSLocale::clearOverride();
    }

    // A new screen on each call, so cases in one test share no rows or ads; running idle work lets
    // the first load and layout finish.
    void show() {
        settings = SettingsViewController::init();
        navigation = UINavigationController::initWithRootViewController(settings);
        window->setRootViewController(navigation);
        environment.runUntilIdle();
    }
    // Writes the stored live flag directly, bypassing the version comparison.
    static void setVersionOnline(bool online) {
        NSUserDefaults::standardUserDefaults()->setBoolForKey(online, kCurrVersionShangXianKey);
    }
    // The rows' titles, section by section, as the table shows them.
    Rows shownRows() {
        // Titles come from titleForIndexPath rather than from cells, so rows scrolled out of view
        // still count; the native ad's row reads "native".
        Rows rows;
        auto table = settings->tableView();
        for (long section = 0; section < table->numberOfSections(); ++section) {
            rows.emplace_back();
            for (long row = 0; row < table->numberOfRowsInSection(section); ++row) {
                rows.back().push_back(settings->titleForIndexPath(
                    NSIndexPath::indexPathForRowInSection(row, section)));
            }
        }
        return rows;
    }
    // Each header's first subview is taken as its label; a section with no header view reads
    // "(none)".
    std::vector<std::string> headers() {
        std::vector<std::string> texts;
        auto table = settings->tableView();
        for (long section = 0; section < table->numberOfSections(); ++section) {
            auto header = table->headerViewForSection(section);
            auto label =
                header ? std::dynamic_pointer_cast<UILabel>(header->subviews().at(0)) : nullptr;
            texts.push_back(label ? label->text() : "(none)");
        }
        return texts;
    }
    double rowHeight(long row, long section) {
        return settings->tableView()
            ->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, section))
            .size.height;
    }
    void tap(const std::string& label) {
        auto views = TouchInjector::viewsWithLabel(window, label);
        ASSERT_EQ(views.size(), 1u) << label;
        TouchInjector::tapAt(TouchInjector::tapPointOfView(*views.front()));
        environment.fastForwardBy(UIViewController::kTransitionDuration);
    }
    // Only direct children count, so check() below passes only when the ad sits straight in the
    // cell.
    static bool holds(const UIView& view, const std::shared_ptr<UIView>& subview) {
        for (const auto& child : view.subviews()) {
            if (child == subview) {
                return true;
            }
        }
        return false;
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<NativeAdvertiser> advertiser = std::make_shared<NativeAdvertiser>();
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<SettingsViewController> settings;
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(SettingsViewControllerTest, RowsFollowTheNativeAdAndTheMoreAppsConditions) {
    struct Case {
        bool wantsMoreApps;
        bool versionOnline;
        bool nativeAd;
        Rows rows;
    };
    const Case cases[] = {
        {true, false, false, {{"Upgrade to Pro Version"}, {"Rate Us", "Suggestions"}}},
        {false, true, false, {{"Upgrade to Pro Version"}, {"Rate Us", "Suggestions"}}},
        {true, true, false, {{"Upgrade to Pro Version"}, {"Rate Us", "Suggestions", "More Apps"}}},
        {true,
         true,
         true,
         {{"Upgrade to Pro Version", "native"}, {"Rate Us", "Suggestions", "More Apps"}}},
        {false, false, true, {{"Upgrade to Pro Version", "native"}, {"Rate Us", "Suggestions"}}},
    };
    // More Apps is listed only when the config wants it and the version is live, and a native ad
    // adds a second Purchase row.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wantsMoreApps << c.versionOnline << c.nativeAd);
        RZCommonConfig::shareInstance()->setShouldShowMoreAppsInSettings(c.wantsMoreApps);
        setVersionOnline(c.versionOnline);
        show();
        if (c.nativeAd) {
            advertiser->deliver(UIView::initWithFrame(CGRectMake(0, 0, 375, 80)));
        }
        // Both sections are always there, whatever the case.
        EXPECT_EQ(settings->sections(), (std::vector<long>{SettingsViewController::Purchase,
                                                           SettingsViewController::General}));
        EXPECT_EQ(shownRows(), c.rows);
        EXPECT_EQ(headers(), (std::vector<std::string>{"Purchase", "General"}));
        EXPECT_EQ(rowHeight(0, 0), 45);
        // The ad row takes the ad's 80-point height, 35 more than a text row's 45; rowHeight reads
        // 0 for that row when no ad arrived. The content height below therefore adds 35 for the
        // ad: the fourth case has 2 + 3 listed rows, so 60 + 5 × 45 + 35 = 320.
        EXPECT_EQ(rowHeight(1, 0), c.nativeAd ? 80 : 0);
        EXPECT_EQ(rowHeight(0, 1), 45);
        // Text rows are of the title-left, detail-right style.
        auto cell = settings->tableView()->cellForRowAtIndexPath(
            NSIndexPath::indexPathForRowInSection(0, 1));
        ASSERT_TRUE(cell);
        // A detail label is present only on the title-left, detail-right cell style.
        EXPECT_TRUE(cell->detailTextLabel());
        // Under the two headers of 30 points.
        EXPECT_EQ(settings->tableView()->contentSize().height,
                  60 + 45 * double(c.rows[0].size() + c.rows[1].size()) + (c.nativeAd ? 35 : 0));
    }
}

TEST_F(SettingsViewControllerTest, TheTableStartsBelowTheBarAndEndsAboveTheBanner) {
    show();
    auto table = settings->tableView();
    // The table fills the view, and its top inset keeps the first header just under the bar, 64
    // points from the window's top.
    EXPECT_EQ(table->frame(), settings->view()->bounds());
    auto header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->convertRectToView(header->bounds(), nullptr), CGRectMake(0, 64, 375, 30));
    // The ad's insets add to the bar's 64 points at the top rather than replacing them.
    settings->setAdEdgeInsets(UIEdgeInsetsMake(0, 0, 50, 0));
    EXPECT_EQ(table->contentInset(), UIEdgeInsetsMake(64, 0, 50, 0));
}

TEST_F(SettingsViewControllerTest, TheNativeRowAndTheTextRowsNeverShareACellsContent) {
    setVersionOnline(true);
    show();
    // Cells are reused between the ad row and the text rows. A cell holding the ad must have an
    // empty title and no accessory, and every other cell must have a title and a disclosure
    // indicator.
    auto check = [&](const std::shared_ptr<UIView>& ad) {
        ASSERT_TRUE(ad->superview());
        for (const auto& cell : settings->tableView()->visibleCells()) {
            const bool native = holds(*cell, ad);
            const std::string title = cell->textLabel()->text();
            SCOPED_TRACE(title);
            EXPECT_EQ(native, title.empty());
            EXPECT_EQ(cell->accessoryType(),
                      native ? UITableViewCellAccessoryType::None
                             : UITableViewCellAccessoryType::DisclosureIndicator);
        }
    };
    // The screen holds the ad in the container the ad controller wraps it in.
    advertiser->deliver(UIView::initWithFrame(CGRectMake(0, 0, 375, 80)));
    // nativeAdView is the container, not the delivered view; with both side margins flexible, it
    // keeps its horizontal place as the cell's width changes.
    auto first = settings->nativeAdView();
    check(first);
    EXPECT_EQ(first->autoresizingMask(),
              UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    // Reloads hand the cells out again in another order; a new ad takes the old one's place.
    settings->reloadTableViewData();
    check(first);
    advertiser->deliver(UIView::initWithFrame(CGRectMake(0, 0, 375, 80)));
    auto second = settings->nativeAdView();
    ASSERT_NE(second, first);
    check(second);
    // The replaced container is taken out of its cell rather than left beside the new one.
    EXPECT_FALSE(first->superview());
    // Scrolling in a short table puts the ad's row and the upgrade row aside while the
    // general rows come in, and back: the cells really move between the rows.
    auto table = settings->tableView();
    // A 100-point frame shows only a few rows at a time, so scrolling makes cells leave and be
    // reused.
    table->setFrame(CGRectMake(0, 0, 375, 100));
    // Titles are sorted, so only which rows are visible is compared, not the order visibleCells
    // gives.
    const auto scrollTo = [&](CGFloat offset, const std::vector<std::string>& shown) {
        SCOPED_TRACE(offset);
        table->setContentOffset(CGPointMake(0, offset));
        table->layoutIfNeeded();
        std::vector<std::string> titles;
        for (const auto& cell : table->visibleCells()) {
            titles.push_back(holds(*cell, second) ? "(ad)" : cell->textLabel()->text());
        }
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(titles, shown);
        check(second);
    };
    scrollTo(160, {"Rate Us", "Suggestions"});
    scrollTo(40, {"(ad)", "Upgrade to Pro Version"});
    scrollTo(160, {"Rate Us", "Suggestions"});
    // At -64 the visible content runs from -64 to 36, so only the header (0 to 30) and the top of
    // the upgrade row (30 to 75) are on screen. At 40 the span 40 to 140 holds the upgrade row and
    // the ad row (75 to 155).
    scrollTo(-64, {"Upgrade to Pro Version"});
    scrollTo(40, {"(ad)", "Upgrade to Pro Version"});
    ASSERT_TRUE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0)));
    // After scrolling back, whichever cell now shows row 1 of section 0 must be the one holding
    // the ad.
    EXPECT_TRUE(
        holds(*table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0)), second));
    // Selecting the ad's row does nothing.
    settings->tableViewDidSelectRowAtIndexPath(*settings->tableView(),
                                               NSIndexPath::indexPathForRowInSection(1, 0));
    // No URL was opened earlier in this test either, so the list stays empty.
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());
}

// The bar's "Ad" button shows while an interstitial is ready and presents it from here.
TEST_F(SettingsViewControllerTest, TheBarCarriesTheInterstitialButton) {
    show();
    auto item = settings->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    auto button = std::dynamic_pointer_cast<RZInterstitialButton>(item->customView());
    ASSERT_TRUE(button);
    // Type 1 is the round-bordered style of the interstitial button.
    EXPECT_EQ(button->type(), 1);
    EXPECT_EQ(button->viewControllerForPresentingAd(), settings);
    // No interstitial is ready yet, so the button starts hidden.
    EXPECT_TRUE(button->isHidden());
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        kAdvertiseZividoInterstitialNotification, NSNumber::numberWithBool(true));
    environment.runUntilIdle();
    // Once readiness has been posted, the label lookup finds exactly one "Ad" view under the
    // window.
    EXPECT_EQ(TouchInjector::viewsWithLabel(window, "Ad").size(), 1u);
}

// A store sheet the screen looks after goes away with its "Done", back to the settings.
TEST_F(SettingsViewControllerTest, AStoreSheetItLooksAfterIsTakenDownWhenDone) {
    show();
    // The screen itself serves as the store sheet's delegate.
    auto delegate = std::dynamic_pointer_cast<SKStoreProductViewControllerDelegate>(settings);
    ASSERT_TRUE(delegate);
    auto sheet = SKStoreProductViewController::init();
    sheet->setDelegate(delegate);
    settings->presentViewControllerAnimatedCompletion(sheet, false, nullptr);
    environment.runUntilIdle();
    // Presented by the screen's outermost container.
    ASSERT_EQ(navigation->presentedViewController(), sheet);
    // Tapping Done reaches the screen as delegate, which takes the sheet down from the navigation
    // controller.
    tap(SKStoreProductViewController::kDoneTitle);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_FALSE(sheet->view()->window());
}

TEST_F(SettingsViewControllerTest, UpgradeOpensThePaidEditionAndRatingMarksTheVersionRated) {
    // With an app store ID already set, Rate Us opens the ratings page at once instead of waiting
    // for a lookup.
    RatePrompt::sharedInstance()->setAppStoreID(1187402256);
    show();
    tap("Upgrade to Pro Version");
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(),
              (std::vector<std::string>{"itms-apps://apps.store.example/app/id1187402671"}));
    // The Upgrade row deselects itself after opening the pro edition's page.
    EXPECT_FALSE(settings->tableView()->indexPathForSelectedRow());
    tap("Rate Us");
    // Rate Us marks this version rated and opens a second URL.
    EXPECT_TRUE(RatePrompt::sharedInstance()->ratedThisVersion());
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().size(), 2u);
}

// The list asks the store for the maker's apps (a built-in maker when none is configured),
// all but this one.
TEST_F(SettingsViewControllerTest, MoreAppsOpensTheMakersOtherApps) {
    struct Case {
        std::string configured;
        std::string asked;
    };
    // An empty artist ID falls back to a built-in maker ID, while a configured one is asked for as
    // given.
    const Case cases[] = {{"", "1187400013"}, {"1187400099", "1187400099"}};
    // The maker's apps as the store lists them, this one among them.
    const std::string answer = R"({"resultCount": 2, "results": [
        {"kind": "software", "trackId": 1187402256, "trackName": "MixPhotos Collage",
         "features": ["iosUniversal"]},
        {"kind": "software", "trackId": 1187402301, "trackName": "Puzzle Frames",
         "features": ["iosUniversal"]}]})";
    // This app's own ID, which the list drops from the store's answer.
    RatePrompt::sharedInstance()->setAppStoreID(1187402256);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        // A new store for each case, so its requests list only this case's lookups.
        LoopbackStore store;
        ASSERT_TRUE(store.start());
        store.setAnswer({200, answer});
        StoreLookupService::setBaseURL(store.baseURL());
        RZCommonConfig::shareInstance()->setArtistId(c.configured);
        // The More Apps row is only listed while the version is live.
        setVersionOnline(true);
        show();
        tap("More Apps");
        auto list =
            std::dynamic_pointer_cast<MAAppsViewController>(navigation->topViewController());
        ASSERT_NE(list, nullptr);
        // The list's lookup runs only when idle work is run after the push.
        environment.runUntilIdle();
        EXPECT_EQ(list->title(), "More Apps");
        ASSERT_EQ(list->compatibleAppsArray().size(), 1u);
        // Of the two apps in the answer, only the one that is not this app is left.
        EXPECT_EQ(list->compatibleAppsArray()[0]->appId(), 1187402301);
        // Beside the rating prompt's own lookup of this app.
        const auto requests = store.requests();
        // Exactly one request names the maker's ID; the rating prompt's lookup of this app sits in
        // the same list.
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                                [&](const std::string& request) {
                                    return request.find("&id=" + c.asked + "&") !=
                                           std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(requests);
    }
}

TEST_F(SettingsViewControllerTest, TheFeedbackSubjectNamesAppVersionCountryDeviceAndSystem) {
    struct Case {
        const char* locale;
        const char* language;
        UIUserInterfaceIdiom idiom;
        const char* subject;
    };
    // Each subject is a prefix that changes with the language, then the app name with its version,
    // the locale's country (empty for a locale without one), the device family (empty for an
    // unspecified idiom) and the system version.
    const Case cases[] = {
        {"en_US", "en-US", UIUserInterfaceIdiom::Phone,
         "Suggestions-MixPhotos(V19),US,iPhone/iPod,10.3.3"},
        {"de_DE", "de-DE", UIUserInterfaceIdiom::Pad,
         "Vorschl\xC3\xA4ge-MixPhotos(V19),DE,iPad,10.3.3"},
        {"zh_Hans_CN", "zh-Hans-CN", UIUserInterfaceIdiom::TV,
         "\xE6\x84\x8F\xE8\xA7\x81\xE5\x8F\x8D\xE9\xA6\x88-MixPhotos(V19),CN,Apple TV,10.3.3"},
        {"en", "en", UIUserInterfaceIdiom::CarPlay, "Suggestions-MixPhotos(V19),,CarPlay,10.3.3"},
        {"en_GB", "en-GB", UIUserInterfaceIdiom::Unspecified,
         "Suggestions-MixPhotos(V19),GB,,10.3.3"},
    };
    for (const auto& c : cases) {
        // Reset before each case, so the new language override takes effect.
        SettingsLocalizeUtil::resetForTesting();
        NSLocale::setOverride(c.locale, {c.language});
        UIDevice::currentDevice()->setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(SettingsViewController::feedbackMailSubject(), c.subject) << c.locale;
    }
}

TEST_F(SettingsViewControllerTest, SuggestionsOpenTheMailWithTheSubjectAndSendLeavesItInTheOutbox) {
    show();
    // The row goes through the shared mail manager, and the composer is presented by the
    // navigation controller, the screen's outermost container.
    tap("Suggestions");
    auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(
        navigation->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->subject(), "Suggestions-MixPhotos(V19),US,iPhone/iPod,10.3.3");
    EXPECT_EQ(composer->toRecipients(), (std::vector<std::string>{"feedback@mixphotos.example"}));
    tap("Send");
    // Sending from the settings screen writes the first mail in a fresh home as mail-1.eml.
    EXPECT_TRUE(fs::exists(fs::path(home.path()) / "Outbox" / "mail-1.eml"));
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(shownTips(), (std::vector<std::string>{"Email sent successfully"}));
}

TEST_F(SettingsViewControllerTest, WithoutAMailAccountSuggestionsGiveTheAlert) {
    // Turns mail off through the same MessageUI setting the mail manager reads, so the row
    // presents the alert instead of a composer.
    std::ofstream(fs::path(home.path()) / "Library/Preferences/MessageUI.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
           "<key>canSendMail</key><false/></dict></plist>";
    show();
    tap("Suggestions");
    auto alert =
        std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Unable to send email. Please set up your mail account.");
}
} // namespace
