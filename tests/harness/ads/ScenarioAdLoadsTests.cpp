// The words of a scenario's "ad-load" and "ad-container": which formats, sizes and
// placements are taken, and what a refusal says; and how much of an ad page's chatter
// (heights, app events) the program's account takes.
#include "harness/ads/ScenarioAdContainer.h"
#include "harness/ads/ScenarioAdLoads.h"
#include "harness/ads/ScenarioZEZBannerLoads.h"

#include "ads/formats/public/ZADSearchBannerView.h"
#include "ads/formats/public/ZEZBannerView.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

namespace {

// Keeps the log's entries in the order they were logged and returns an empty list when none start
// with the prefix; the tests below use it to count height lines and app-event lines.
std::vector<std::string> loggedLinesStartingWith(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const auto& entry : EventLog::entries()) {
        if (entry.starts_with(prefix)) {
            lines.push_back(entry);
        }
    }
    return lines;
}

// Only ScenarioAdLoads::checkArguments is called here, so no load is started; an empty problem in
// a case means its words are taken.
TEST(ScenarioAdLoadsTest,
     TheFormatIsABannerOrNativeExpressAdOfASizeAnInterstitialARewardOrNativeThenTheUnit) {
    struct Case {
        std::vector<std::string> words;
        std::string problem; // empty: taken
    };
    const std::string badFormat =
        "the format is \"banner WxH\", \"native-express WxH\", \"interstitial\" or "
        "\"reward\", then the ad unit; or \"search WxH|fluid\", the ad unit and the query (for "
        "fluid, then the number of ads if wanted); or "
        "\"native\", the ad unit and its ad types";
    const std::string badNative = "native takes the ad unit, then its ad types separated by "
                                  "commas (1 content, 2 app-install)";
    // Every size refusal quotes the size word just as it was given. Native express and search
    // sizes are refused in wording of their own, as their cases show.
    const auto badSize = [](const std::string& size) {
        return "'" + size + "' is not a banner size WxH (sides of 1 to 10000 points)";
    };
    // The sides run from 1 to 10000: 0 and 10001 are refused. An upper-case X, a missing side, a
    // sign, a decimal and a number too big for an int all get the same message. Native ad types
    // are 1 and 2, each at most once, separated by commas, with no empty item. A search number of
    // ads runs from 1 to 10 and is taken only for fluid.
    const Case cases[] = {
        {{"banner", "320x50", "unit"}, ""},
        {{"banner", "1x10000", "unit"}, ""},
        {{"interstitial", "unit"}, ""},
        {{"reward", "unit"}, ""},
        {{"banner", "0x50", "unit"}, badSize("0x50")},
        {{"banner", "320x10001", "unit"}, badSize("320x10001")},
        {{"banner", "320X50", "unit"}, badSize("320X50")},
        {{"banner", "320x", "unit"}, badSize("320x")},
        {{"banner", "-3x50", "unit"}, badSize("-3x50")},
        {{"banner", "32.5x50", "unit"}, badSize("32.5x50")},
        {{"banner", "99999999999x50", "unit"}, badSize("99999999999x50")},
        {{"banner", "unit"}, badFormat},
        {{"interstitial", "320x50", "unit"}, badFormat},
        {{"native-express", "320x80", "unit"}, ""},
        {{"native-express", "320x0", "unit"},
         "'320x0' is not a native express ad size WxH (sides of 1 to 10000 points)"},
        {{"native-express", "unit"}, badFormat},
        {{"native", "unit", "2"}, ""},
        {{"native", "unit", "1,2"}, ""},
        {{"native", "unit"}, badNative},
        {{"native", "unit", ""}, badNative},
        {{"native", "unit", "1,"}, badNative},
        {{"native", "unit", "2,2"}, badNative},
        {{"native", "unit", "3"}, badNative},
        {{"native", "unit", "1;2"}, badNative},
        {{"reward", "320x50", "unit"}, badFormat},
        {{"search", "fluid", "unit", "photo frames"}, ""},
        {{"search", "320x50", "unit", "frames"}, ""},
        {{"search", "0x50", "unit", "frames"},
         "'0x50' is not a search banner size WxH (sides of 1 to 10000 points) or fluid"},
        {{"search", "fluid", "unit"}, badFormat},
        {{"search", "fluid", "unit", "frames", "1"}, ""},
        {{"search", "fluid", "unit", "frames", "10"}, ""},
        {{"search", "fluid", "unit", "frames", "0"}, "'0' is not a number of ads from 1 to 10"},
        {{"search", "fluid", "unit", "frames", "11"}, "'11' is not a number of ads from 1 to 10"},
        {{"search", "fluid", "unit", "frames", "2x"}, "'2x' is not a number of ads from 1 to 10"},
        {{"search", "320x50", "unit", "frames", "1"},
         "only a fluid search banner takes a number of ads"},
        {{"banner", "320x50", "unit", "frames"}, badFormat},
    };
    // Both outcomes are compared as one string: the error's description, or empty when the words
    // are taken. Every case has at least two words, so words[1] exists to name a failing case.
    for (const auto& c : cases) {
        const auto checked = ScenarioAdLoads::checkArguments(c.words);
        EXPECT_EQ(checked.hasError() ? checked.error()->localizedDescription() : "", c.problem)
            << c.words[0] << " " << c.words[1];
    }
}

// A fluid search load: its banner goes across the top of the top screen, one point tall,
// loads the search page for the query, and takes the height the page's ads ask for; the
// end check names it until the page reports its ad.
TEST(ScenarioAdLoadsTest, AFluidSearchBannerSitsAcrossTheTopScreenAndGrowsWithItsAds) {
    // The fake web engine is installed before any web view is made, so the banner's page is a
    // FakeWebViewEngine whose calls can be read. A key window with a root controller gives the top
    // screen the banner is placed on.
    TaskEnvironment environment;
    TestHome home;
    FakeWebViewEngine::install();
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    const auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    const auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Cleared so that the counts of height lines below see only this test's lines.
    EventLog::clear();

    const auto loads = ScenarioAdLoads::sharedInstance();
    // startLoad only starts the load; the banner and its page are looked for after runUntilIdle.
    ASSERT_FALSE(loads->startLoad({"search", "fluid", "search-demo", "photo frames"}).hasError());
    environment.runUntilIdle();
    std::shared_ptr<ZADSearchBannerView> banner;
    // Scans the root view's subviews for the search banner; if there were several, the last one
    // found would win.
    for (const auto& view : root->view()->subviews()) {
        if (auto search = std::dynamic_pointer_cast<ZADSearchBannerView>(view)) {
            banner = search;
        }
    }
    ASSERT_TRUE(banner);
    // The banner starts one point tall, just under the status bar, and as wide as the root view.
    const CGFloat top = UIApplication::sharedApplication()->statusBarFrame().size.height;
    EXPECT_EQ(banner->frame(), CGRectMake(0, top, root->view()->bounds().size.width, 1));
    FakeWebViewEngine* page = FakeWebViewEngine::latest();
    ASSERT_TRUE(page);
    // The page gets exactly one call, its request, which carries the query percent-encoded: "photo
    // frames" becomes "photo%20frames".
    ASSERT_EQ(page->calls.size(), 1u);
    EXPECT_THAT(page->calls[0], ::testing::HasSubstr("pubId=search-demo&query=photo%20frames"));
    EXPECT_THAT(page->calls[0], ::testing::Not(::testing::HasSubstr("number=")))
        << "the page's own number of ads";
    // Until the page reports its ad, the load is named by its unit with "(search)" as its format.
    ASSERT_TRUE(loads->checkEveryLoadEnded().hasError());
    EXPECT_EQ(loads->checkEveryLoadEnded().error()->localizedDescription(),
              "ad loads that have not ended: search-demo (search)");

    // The adResized message carries the height. Taking it resizes the banner, logs the ad as
    // received and ends the load, so the end check passes after it.
    page->navigate("zmsg://adResized?height=140", UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    EXPECT_EQ(banner->frame().size.height, 140);
    EXPECT_FALSE(loads->checkEveryLoadEnded().hasError());
    EXPECT_THAT(EventLog::entries(),
                ::testing::IsSupersetOf(
                    {"ad: received search-demo search", "ad: search search-demo height 140"}));

    // The page may resize as often as it likes: a height it already has is not logged again,
    // and only so many changes are, then one line says the rest are not.
    const auto heightLines = [] {
        return loggedLinesStartingWith("ad: search search-demo height");
    };
    // Three more reports of the height the banner already has add no line: the count stays at 1.
    for (int i = 0; i < 3; ++i) {
        page->navigate("zmsg://adResized?height=140", UIWebViewNavigationType::Other);
    }
    environment.runUntilIdle();
    EXPECT_EQ(heightLines().size(), 1u);
    // Heights 1 to 200 each differ from the one before. The earlier 140 line counts toward the cap
    // of 20 height lines, and the closing line also starts with the prefix, so 20 + 1 = 21 lines.
    for (int height = 1; height <= 200; ++height) {
        page->navigate("zmsg://adResized?height=" + std::to_string(height),
                       UIWebViewNavigationType::Other);
    }
    environment.runUntilIdle();
    // Only the logging is capped; the frame keeps following the page up to its last height, 200.
    EXPECT_EQ(banner->frame().size.height, 200) << "the banner still takes every height";
    const auto lines = heightLines();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines.back(),
              "ad: search search-demo heights: more than 20, the rest are not logged");

    // Asked for one ad, the page says so to the server.
    ASSERT_FALSE(
        loads->startLoad({"search", "fluid", "search-one", "photo frames", "1"}).hasError());
    environment.runUntilIdle();
    // The second load has a page of its own. "number=1&" shows the number of ads is sent with a
    // parameter after it.
    ASSERT_NE(FakeWebViewEngine::latest(), page);
    ASSERT_EQ(FakeWebViewEngine::latest()->calls.size(), 1u);
    EXPECT_THAT(FakeWebViewEngine::latest()->calls[0], ::testing::HasSubstr("number=1&"));
    // Clears the shared instance's loads so that the next test starts with none pending.
    ScenarioAdLoads::resetForTesting();
}

// A banner and an interstitial load through ad objects of their own, off screen, and a
// native express ad through a view placed centred across the top of the top screen: the end
// check names each by its unit and format (as the engine's own lines name them) until its
// delegate hears how it ended, and a load that ends at once leaves no name behind.
TEST(ScenarioAdLoadsTest, TheEndCheckNamesABannersAndAnInterstitialsLoadUntilTheyEnd) {
    // The same setup as the search test: a fake engine, a launched app and a key window with a
    // root controller.
    TaskEnvironment environment;
    TestHome home;
    FakeWebViewEngine::install();
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    const auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    const auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    const auto loads = ScenarioAdLoads::sharedInstance();
    // None of the three loads has ended after idle, so the message lists all three in the order
    // they were started, with the native express size written as "native express 300x80".
    ASSERT_FALSE(loads->startLoad({"banner", "320x50", "unit-b"}).hasError());
    ASSERT_FALSE(loads->startLoad({"interstitial", "unit-i"}).hasError());
    ASSERT_FALSE(loads->startLoad({"native-express", "300x80", "unit-e"}).hasError());
    environment.runUntilIdle();
    ASSERT_TRUE(loads->checkEveryLoadEnded().hasError());
    EXPECT_EQ(loads->checkEveryLoadEnded().error()->localizedDescription(),
              "ad loads that have not ended: unit-b (banner 320x50), unit-i (interstitial), "
              "unit-e (native express 300x80)");
    // Only the native express view is added to the root view; the banner and the interstitial are
    // not among its subviews.
    ASSERT_EQ(root->view()->subviews().size(), 1u) << "the banner is kept off screen";
    const CGFloat statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
    // Centred across the root view: for a width of 375, x is (375 − 300) / 2 = 37.5; its top sits
    // at the status bar's height.
    EXPECT_EQ(root->view()->subviews()[0]->frame(),
              CGRectMake((root->view()->bounds().size.width - 300) / 2, statusBar, 300, 80));
    ScenarioAdLoads::resetForTesting();

    // Without a screen to be shown on, a banner's load is refused at once, and ends.
    window->setRootViewController(nullptr);
    // With no root controller, startLoad still returns no error for the banner; its refusal ends
    // the load at once. A native express load instead fails in startLoad itself.
    ASSERT_FALSE(
        ScenarioAdLoads::sharedInstance()->startLoad({"banner", "300x250", "unit-c"}).hasError());
    EXPECT_TRUE(ScenarioAdLoads::sharedInstance()
                    ->startLoad({"native-express", "300x80", "unit-f"})
                    .hasError())
        << "a native express ad has no screen to be placed on";
    environment.runUntilIdle();
    // Neither refused load is left pending, so the end check passes.
    EXPECT_FALSE(ScenarioAdLoads::sharedInstance()->checkEveryLoadEnded().hasError());
    ScenarioAdLoads::resetForTesting();
}

// A ZEZ banner's app events come from its ad page: each name and info is cut short on one
// line, and one banner logs only so many of them, then one line saying the rest are dropped.
TEST(ScenarioAdLoadsTest, AZEZBannersAppEventsAreLoggedCutShortAndOnlySoMany) {
    TaskEnvironment environment;
    TestHome home;
    FakeWebViewEngine::install();
    // The delegate method is called directly with a banner whose unit is set, so no ad page is
    // needed to raise events.
    const auto loads = ScenarioZEZBannerLoads::sharedInstance();
    const auto banner = ZEZBannerView::initWithAdSize(kZADAdSizeBanner);
    banner->setAdUnitID("zez-unit");
    const auto appEventLines = [] { return loggedLinesStartingWith("ad: app event"); };

    // The info is optional: with nullopt, only the event's name follows the unit.
    loads->adViewDidReceiveAppEventWithInfo(*banner, "theme", std::string("spring-walks"));
    loads->adViewDidReceiveAppEventWithInfo(*banner, "ping", std::nullopt);
    // Each part is cut at 200 characters and followed by an ellipsis: 200 'n's for the name. The
    // info's newline becomes a space, so "two lines" (9 characters) plus 191 'i's makes 200.
    loads->adViewDidReceiveAppEventWithInfo(*banner, std::string(100000, 'n'),
                                            "two\nlines" + std::string(100000, 'i'));
    const auto entries = appEventLines();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "ad: app event zez-unit: theme spring-walks");
    EXPECT_EQ(entries[1], "ad: app event zez-unit: ping");
    EXPECT_EQ(entries[2], "ad: app event zez-unit: " + std::string(200, 'n') + "\u2026 two lines" +
                              std::string(191, 'i') + "\u2026");

    // Three lines were already logged, so 17 flood lines reach the cap of 20 and one closing line
    // follows: 21 lines in all. Index 19 is the last flood line and index 20 is the closing line.
    for (int i = 0; i < 1000; ++i) {
        loads->adViewDidReceiveAppEventWithInfo(*banner, "flood", std::nullopt);
    }
    const auto flooded = appEventLines();
    ASSERT_EQ(flooded.size(), 21u);
    EXPECT_EQ(flooded[19], "ad: app event zez-unit: flood");
    EXPECT_EQ(flooded[20], "ad: app events zez-unit: more than 20, the rest are dropped");
    // Another banner has its own count.
    const auto other = ZEZBannerView::initWithAdSize(kZADAdSizeBanner);
    other->setAdUnitID("zez-other");
    // Logged even though the first banner has reached its cap.
    loads->adViewDidReceiveAppEventWithInfo(*other, "theme", std::nullopt);
    EXPECT_EQ(appEventLines().back(), "ad: app event zez-other: theme");
    // Clears the counts held by the shared ZEZ loads.
    ScenarioZEZBannerLoads::resetForTesting();
}

// ZEZ banner words go through the same checkArguments: a comma-separated list of up to 8 WxH
// sizes, then the unit. An empty item, a size without its height, or a ninth size all get the list
// message; an empty list has a message of its own.
TEST(ScenarioAdLoadsTest, AZEZBannerTakesAListOfSizesThenTheUnit) {
    struct Case {
        std::vector<std::string> words;
        std::string problem; // empty: taken
    };
    const auto badList = [](const std::string& list) {
        return "'" + list + "' is not a list of up to 8 banner sizes WxH,WxH";
    };
    const Case cases[] = {
        {{"zez-banner", "320x50", "unit"}, ""},
        {{"zez-banner", "320x50,300x250", "unit"}, ""},
        {{"zez-banner", "320x50,,300x250", "unit"}, badList("320x50,,300x250")},
        {{"zez-banner", "320x50,300", "unit"}, badList("320x50,300")},
        {{"zez-banner", "1x1,2x2,3x3,4x4,5x5,6x6,7x7,8x8,9x9", "unit"},
         badList("1x1,2x2,3x3,4x4,5x5,6x6,7x7,8x8,9x9")},
        {{"zez-banner", "", "unit"}, "a ZEZ banner needs at least one size"},
    };
    for (const auto& c : cases) {
        const auto checked = ScenarioAdLoads::checkArguments(c.words);
        EXPECT_EQ(checked.hasError() ? checked.error()->localizedDescription() : "", c.problem)
            << c.words[1];
    }
}

// ScenarioAdContainer::checkArguments takes the unit, a place (top or bottom) and a request kind
// (plain or zez). An empty unit gets the usage line rather than a message about one word.
TEST(ScenarioAdLoadsTest, TheContainerTakesAUnitAPlaceAndARequestKind) {
    struct Case {
        std::vector<std::string> words;
        std::string problem; // empty: taken
    };
    const Case cases[] = {
        {{"unit", "top", "plain"}, ""},
        {{"unit", "bottom", "zez"}, ""},
        {{"unit", "middle", "zez"},
         "the banner stands at the \"top\" or the \"bottom\", not 'middle'"},
        {{"unit", "top", "search"}, "the request is \"plain\" or \"zez\", not 'search'"},
        {{"", "top", "plain"}, "usage: ad-container AD_UNIT top|bottom plain|zez"},
    };
    for (const auto& c : cases) {
        const auto checked = ScenarioAdContainer::checkArguments(c.words);
        EXPECT_EQ(checked.hasError() ? checked.error()->localizedDescription() : "", c.problem)
            << c.words[1];
    }
}

} // namespace
