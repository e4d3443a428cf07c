// The more-apps list against a loopback store: the requests each load sends, the rows
// left after the exceptions, duplicates, incompatible and blocked apps, the titles of a
// load's states (and "Error" for every kind of failed answer), and a row opening the store
// sheet, which its "Done" closes.
#include "harness/TouchInjector.h"
#include "platform/foundation/NSLocale.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"
#include "services/moreapps/MAAppObject.h"
#include "services/moreapps/MAAppViewCell.h"
#include "services/moreapps/MAAppsViewController.h"
#include "services/storelookup/StoreLookupService.h"
#include "tests/services/StoreRecords.h"
#include "tests/support/LoopbackStore.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a controller shown in a 375 by 667 window and pointed at a loopback store, so
// loads send real requests and table rows can be tapped. The members are built in declaration
// order before the constructor body runs. outcomes and lastError collect what each completion
// reports.
class MAAppsViewControllerTest : public testing::Test {
protected:
    MAAppsViewControllerTest() {
        // The locale is pinned first, so requests carry country=US and l=en and the titles read in
        // English.
        NSLocale::setOverride("en_US", {"en-US"});
        // A constructor cannot stop the test with a fatal assertion, so a store that fails to
        // start is only recorded as a failure.
        EXPECT_TRUE(store.start());
        controller->setBaseURL(store.baseURL());
        // The controller is put on screen so its table builds cells and the store sheet can be
        // presented over it.
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
    }

    // Loads the artist's apps but the running one from the given answer.
    void loadArtist(LoopbackStore::Answer answer) {
        store.setAnswer(std::move(answer));
        // Artist 77 with the exception "100": an answer holding app 100 loses that row.
        controller->loadAppsWithArtistIdExceptAppIdsCompletionBlock(
            77, {"100"}, [this](bool success, const std::shared_ptr<NSError>& error) {
                outcomes.push_back(success);
                lastError = error;
            });
        // Running until idle drains both the request and the completion, so each call adds exactly
        // one entry to outcomes.
        environment.runUntilIdle();
    }
    std::vector<std::string> shownNames() const {
        std::vector<std::string> names;
        // compatibleAppsArray is the filtered list the table shows, unlike appsArray, which still
        // holds incompatible and blocked apps.
        for (const auto& app : controller->compatibleAppsArray()) {
            names.push_back(app->name());
        }
        return names;
    }

    // Declared first, so it is built before, and destroyed after, the store and the controller
    // that queue work on it.
    TaskEnvironment environment;
    LoopbackStore store;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<MAAppsViewController> controller = MAAppsViewController::init();
    std::vector<bool> outcomes;
    std::shared_ptr<NSError> lastError;
};

TEST_F(MAAppsViewControllerTest, RequestTexts) {
    struct Case {
        const char* name;
        const char* locale;
        std::function<void(MAAppsViewController&)> load;
        const char* target;
    };
    // Each load kind maps to one target. Ids and bundle ids are joined by commas. A search term is
    // percent-escaped, so its spaces and "&" stay inside the term. The country is left out when
    // the locale ("fr") names no region.
    const Case cases[] = {
        {"artist", "en_US", [](auto& c) { c.loadAppsWithArtistIdCompletionBlock(77, nullptr); },
         "/lookup?id=77&entity=software&country=US&l=en"},
        {"app ids", "de_DE",
         [](auto& c) {
             c.loadAppsWithAppIdsCompletionBlock({"1", "2"}, nullptr);
         },
         "/lookup?id=1,2&entity=software&country=DE&l=de"},
        {"bundle ids", "en_US",
         [](auto& c) {
             c.loadAppsWithBundleIdsCompletionBlock({"a.b", "c.d"}, nullptr);
         },
         "/lookup?bundleId=a.b,c.d&entity=software&country=US&l=en"},
        {"search term escaped", "en_US",
         [](auto& c) { c.loadAppsWithSearchTermCompletionBlock("photo & collage", nullptr); },
         "/search?term=photo%20%26%20collage&entity=software&country=US&l=en"},
        {"no country", "fr", [](auto& c) { c.loadAppsWithArtistIdCompletionBlock(5, nullptr); },
         "/lookup?id=5&entity=software&l=fr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSLocale::setOverride(c.locale, {c.locale});
        // An empty answer is enough: only the request text is checked.
        store.setAnswer({200, storeAnswer({})});
        // Counting before the load checks that each case sends exactly one request.
        const size_t before = store.targets().size();
        c.load(*controller);
        environment.runUntilIdle();
        ASSERT_EQ(store.targets().size(), before + 1);
        EXPECT_EQ(store.targets().back(), c.target);
    }
}

TEST_F(MAAppsViewControllerTest, FiltersTheArtistsApps) {
    // Eight results. The artist record and the song are not apps, 100 is the excepted app, the
    // second id 1 is a duplicate, and app 3 has iPad screenshots only.
    const std::vector<nlohmann::json> results = {
        {{"wrapperType", "artist"}, {"artistType", "Software Artist"}, {"artistName", "Zivido"}},
        storeApp(1, "Puzzle Frames"),
        storeApp(100, "The running app"),
        storeApp(2, "Sketch Pad"),
        storeApp(1, "Puzzle Frames again"),
        storeApp(3, "Tablet Painter",
                 {{"screenshotUrls", nlohmann::json::array()},
                  {"ipadScreenshotUrls", {"https://example.invalid/s.png"}}}),
        storeApp(4, "Sticker Studio", {{"bundleId", "com.example.stickers"}}),
        {{"kind", "song"}, {"trackId", 9}, {"trackName", "A song"}},
    };
    loadArtist({200, storeAnswer(results)});
    ASSERT_EQ(outcomes, std::vector<bool>{true});
    // 4 = ids 1, 2, 3 and 4. Of the duplicates the first stays, so shownNames reads its first
    // name, not "again".
    EXPECT_EQ(controller->appsArray().size(), 4U) << "the exception and the duplicate left out";
    // App 3 is in appsArray but not shown; its iPhone screenshot list is empty.
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"Puzzle Frames", "Sketch Pad", "Sticker Studio"}));
    EXPECT_EQ(controller->title(), "Zivido") << "the artist's name, not a row";
    EXPECT_EQ(controller->tableView()->numberOfRowsInSection(0), 3);

    // Blocked apps can be named by store id or by bundle id: 2 takes app 2 and the bundle id takes
    // app 4. The rows follow at once, without another load.
    controller->setBlockedApps({int64_t{2}, std::string("com.example.stickers")});
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Puzzle Frames"});
    EXPECT_EQ(controller->tableView()->numberOfRowsInSection(0), 1);

    // Showing incompatible apps shows the blocked ones too.
    controller->setShouldShowIncompatibleApps(true);
    // 4 = the whole appsArray, app 3 and both blocked apps included.
    EXPECT_EQ(shownNames().size(), 4U);

    controller->setPageTitle("More Apps");
    EXPECT_EQ(controller->title(), "More Apps");
}

TEST_F(MAAppsViewControllerTest, TitlesOfALoad) {
    {
        // An answer held back until its store goes: the title says so meanwhile.
        LoopbackStore slow;
        ASSERT_TRUE(slow.start());
        // The third field holds the answer back, so the load is still waiting when the main loop
        // goes idle.
        slow.setAnswer({200, storeAnswer({}), true});
        controller->setBaseURL(slow.baseURL());
        controller->loadAppsWithSearchTermCompletionBlock("collage", nullptr);
        // Only the main loop runs here, so the loading state is seen before any answer.
        environment.runMainLoopUntilIdle();
        EXPECT_EQ(controller->title(), "Loading...");
        EXPECT_TRUE(controller->isLoading());
    }
    // The slow store is gone, so the held load ends here before the next one starts.
    environment.runUntilIdle();
    // The next load says "Loading..." again, then its default title once answered.
    controller->setBaseURL(store.baseURL());
    store.setAnswer({200, storeAnswer({})});
    controller->loadAppsWithAppIdsCompletionBlock({"1"}, nullptr);
    // The title changes as the load is called, before any task runs.
    EXPECT_EQ(controller->title(), "Loading...");
    environment.runUntilIdle();
    EXPECT_FALSE(controller->isLoading());
    // An answer without an artist record leaves the default title.
    EXPECT_EQ(controller->title(), "Results");
}

TEST_F(MAAppsViewControllerTest, AFailedLoadIsAnErrorTitledError) {
    // A first successful load puts one row on screen, so each failure can be checked to leave it
    // there.
    const std::string oneApp = storeAnswer({storeApp(1, "Puzzle Frames")});
    struct Case {
        const char* name;
        LoopbackStore::Answer answer;
        const char* domain;
        long code;
    };
    // A 404 fails even though its body holds an app. A body with no results list, or with a
    // results value that is not a list, gives the no-results error. For an answer that is not
    // JSON, only the failure itself is checked.
    const Case cases[] = {
        {"not found", {404, oneApp}, HTTPResponseErrorDomain, 404},
        {"server error", {500, ""}, HTTPResponseErrorDomain, 500},
        {"no results",
         {200, R"({"resultCount":0})"},
         StoreLookupErrorDomain,
         StoreLookupErrorNoResults},
        {"results not a list",
         {200, R"({"results":{}})"},
         StoreLookupErrorDomain,
         StoreLookupErrorNoResults},
        {"not JSON", {200, "<html>"}, nullptr, 0},
    };
    loadArtist({200, oneApp});
    ASSERT_EQ(shownNames(), std::vector<std::string>{"Puzzle Frames"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so each case must report exactly one failure.
        outcomes.clear();
        loadArtist(c.answer);
        ASSERT_EQ(outcomes, std::vector<bool>{false});
        ASSERT_TRUE(lastError);
        if (c.domain) {
            EXPECT_EQ(lastError->domain(), c.domain);
            EXPECT_EQ(lastError->code(), c.code);
        }
        EXPECT_EQ(controller->title(), "Error");
        EXPECT_EQ(shownNames(), std::vector<std::string>{"Puzzle Frames"}) << "the list stays";
    }
}

TEST_F(MAAppsViewControllerTest, AnUnusableServiceIsAnError) {
    // The controller now points away from the loopback store: the load fails with the "Error"
    // title and the loopback store receives no request at all.
    controller->setBaseURL("http://store.example.com");
    loadArtist({200, storeAnswer({})});
    ASSERT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(controller->title(), "Error");
    EXPECT_TRUE(store.targets().empty());
}

TEST_F(MAAppsViewControllerTest, ARowOpensTheStoreSheet) {
    // Two rows in the answer's order: row 1 is store id 2.
    loadArtist({200, storeAnswer({storeApp(1, "Puzzle Frames"), storeApp(2, "Sketch Pad")})});
    std::vector<int64_t> viewed;
    controller->setDidViewAppBlock([&](int64_t id) { viewed.push_back(id); });
    controller->setAffiliateToken("aff");
    controller->setCampaignToken("spring");
    environment.runUntilIdle();

    auto cell =
        std::dynamic_pointer_cast<MAAppViewCell>(controller->tableView()->cellForRowAtIndexPath(
            NSIndexPath::indexPathForRowInSection(1, 0)));
    ASSERT_TRUE(cell);
    // Tapping the cell's purchase button opens the sheet. Fast-forwarding by the transition
    // duration lets the presentation finish before it is looked up.
    ASSERT_TRUE(TouchInjector::tapAt(TouchInjector::tapPointOfView(*cell->purchaseButton())));
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    auto sheet = std::dynamic_pointer_cast<SKStoreProductViewController>(
        controller->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(viewed, std::vector<int64_t>{2});
    // The sheet gets the store id as text, along with both tokens set above.
    EXPECT_EQ(sheet->parameters(), (SKStoreProductViewController::Parameters{
                                       {SKStoreProductParameterITunesItemIdentifier, "2"},
                                       {SKStoreProductParameterAffiliateToken, "aff"},
                                       {SKStoreProductParameterCampaignToken, "spring"}}));

    // The sheet's "Done" is found by its label in the window; exactly one must be there.
    const auto done =
        TouchInjector::viewsWithLabel(window, SKStoreProductViewController::kDoneTitle);
    ASSERT_EQ(done.size(), 1U);
    ASSERT_TRUE(TouchInjector::tapAt(TouchInjector::tapPointOfView(*done[0])));
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_FALSE(controller->presentedViewController());

    // A tap on the row itself opens it as well.
    auto first =
        controller->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
    // A tap on row 0's content view opens the sheet for id 1, which is appended after 2.
    ASSERT_TRUE(TouchInjector::tapAt(TouchInjector::tapPointOfView(*first->contentView())));
    environment.fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(viewed, (std::vector<int64_t>{2, 1}));
    EXPECT_TRUE(controller->presentedViewController());
}

} // namespace
