// The paid edition's house banner against a loopback store: the composed frames on a
// phone and a tablet, the picture made from a lookup and kept in the Library folder, the
// cache that spares the request (at its own size only), a failed lookup retried at the
// next set-up, and a tap anywhere on the banner.
#include "harness/TouchInjector.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "services/housebanner/CVProVersionBanner.h"
#include "services/moreapps/MAAppViewCell.h"
#include "services/rateprompt/RatePrompt.h"
#include "tests/services/StoreRecords.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackStore.h"
#include "tests/support/RectExpectations.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A 100×100 picture with every pixel the same, encoded as PNG. The store serves it as the icon,
// and its 100-point width tells the icon apart from the 320-point banner.
std::vector<uint8_t> bluePicture() {
    auto image =
        UIImage::imageWithCGImage(makeImage(100, 100, CGImagePixelFormat::ARGB32Premultiplied,
                                            [](size_t, size_t) { return 0xff0000ffU; }));
    return *UIImagePNGRepresentation(image);
}

// Each test starts the loopback store and sets the store country to "US", so lookups go to
// "/US/lookup". The icon file is put on the store and its URL kept for the answers.
class CVProVersionBannerTest : public testing::Test {
protected:
    CVProVersionBannerTest() {
        EXPECT_TRUE(store.start());
        RatePrompt::sharedInstance()->setAppStoreCountry("US");
        iconURL = store.putFile("pro.png", bluePicture());
    }

    // A banner for app id "555" whose tap action counts taps. Its base URL points at the loopback
    // store, so every lookup and icon fetch is served locally.
    std::shared_ptr<CVProVersionBanner> makeBanner() {
        auto made =
            CVProVersionBanner::initWithProAppIdTapAction([] { return "555"; }, [this] { ++taps; });
        made->setBaseURL(store.baseURL());
        return made;
    }
    // The store answers 200 with one record for app 555, carrying the price and both artwork URLs.
    // The 512-point one is empty unless given.
    void answerWith(const std::string& price, const std::string& icon100,
                    const std::string& icon512 = "") {
        store.setAnswer({200, storeAnswer({storeApp(555, "MixPhotos Pro",
                                                    {{"formattedPrice", price},
                                                     {"artworkUrl100", icon100},
                                                     {"artworkUrl512", icon512}})})});
    }
    // Only requests whose path holds "/lookup" are counted, so icon downloads do not add to the
    // count.
    size_t lookups() const {
        size_t count = 0;
        for (const auto& request : store.requests()) {
            count += request.find("/lookup") != std::string::npos;
        }
        return count;
    }
    std::string cacheFile() const {
        return CVProVersionBanner::filePathInLibrary(CVProVersionBanner::kCacheFileName);
    }

    TaskEnvironment environment;
    TestHome home;
    LoopbackStore store;
    std::string iconURL;
    int taps = 0;
};

// The numbers work out as follows. On the 320×50 phone the icon is 50 − 2×5 = 40 tall, and the
// name starts at 12 + 40 + 8 = 60. The button sits at 320 − 12 − 56 = 252, centred at (50 − 25) /
// 2 = 12.5, and the name spans 252 − 8 − 60 = 184. On the 728×90 tablet the same rules give 80,
// 100, 660, 22.5 and 552.
TEST_F(CVProVersionBannerTest, ComposedFrames) {
    struct Case {
        CGSize size;
        CGRect icon, name, slogan, button;
    };
    const Case cases[] = {
        {CGSizeMake(320, 50), CGRectMake(12, 5, 40, 40), CGRectMake(60, 5, 184, 20),
         CGRectMake(60, 25, 184, 20), CGRectMake(252, 12.5, 56, 25)},
        {CGSizeMake(728, 90), CGRectMake(12, 5, 80, 80), CGRectMake(100, 5, 552, 40),
         CGRectMake(100, 45, 552, 40), CGRectMake(660, 22.5, 56, 45)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width);
        auto view = CVProVersionBanner::composedBannerView(c.size, "Pro", nullptr, "$2.99");
        // The four subviews come in order: icon, name, slogan, button.
        ASSERT_EQ(view->subviews().size(), 4U);
        expectRectNear(view->frame(), CGRectMake(0, 0, c.size.width, c.size.height));
        expectRectNear(view->subviews()[0]->frame(), c.icon);
        expectRectNear(view->subviews()[1]->frame(), c.name);
        expectRectNear(view->subviews()[2]->frame(), c.slogan);
        expectRectNear(view->subviews()[3]->frame(), c.button);
        EXPECT_EQ(std::static_pointer_cast<UILabel>(view->subviews()[2])->text(),
                  "No ads, perfect experience");
        EXPECT_EQ(std::static_pointer_cast<UIButton>(view->subviews()[3])
                      ->titleForState(UIControlStateNormal),
                  "$2.99");
    }
    // An empty price gives the title "Get". A "free" price is shown upper-cased as "FREE".
    auto free = CVProVersionBanner::composedBannerView(CGSizeMake(320, 50), "Pro", nullptr, "");
    EXPECT_EQ(std::static_pointer_cast<UIButton>(free->subviews()[3])
                  ->titleForState(UIControlStateNormal),
              "Get");
    auto lower =
        CVProVersionBanner::composedBannerView(CGSizeMake(320, 50), "Pro", nullptr, "free");
    EXPECT_EQ(std::static_pointer_cast<UIButton>(lower->subviews()[3])
                  ->titleForState(UIControlStateNormal),
              "FREE");
}

// The 100-point artwork URL is empty, so the icon must come from the 512-point one. Its width of
// 100 is the served file's own size.
TEST_F(CVProVersionBannerTest, ALookupMakesThePictureAndTheCacheFile) {
    answerWith("$2.99", "", iconURL);
    auto banner = makeBanner();
    EXPECT_FALSE(banner->bannerViewWithUpgradeProVersionForSize(CGSizeMake(320, 50)));
    // A second load while the first is still loading must not send another lookup.
    banner->loadProVersionData();
    EXPECT_TRUE(banner->isLoading());
    banner->loadProVersionData();
    environment.runUntilIdle();
    EXPECT_EQ(store.requests().front(), "/US/lookup?id=555");
    EXPECT_EQ(lookups(), 1U) << "one lookup at a time";
    EXPECT_FALSE(banner->isLoading());
    ASSERT_TRUE(banner->proVersionImage());
    EXPECT_EQ(banner->proTrackName(), "MixPhotos Pro");
    ASSERT_TRUE(banner->proIconImage()) << "the 512-point artwork, the 100-point one being empty";
    EXPECT_DOUBLE_EQ(banner->proIconImage()->size().width, 100);
    EXPECT_DOUBLE_EQ(banner->proVersionImage()->size().width, 320);
    EXPECT_DOUBLE_EQ(banner->proVersionImage()->size().height, 50);
    auto file = UIImage::imageWithContentsOfFile(cacheFile());
    ASSERT_TRUE(file);
    // The cache file is stored in pixels: points times the screen scale. At scale 2, for example,
    // it is 640×100.
    const double scale = UIScreen::mainScreen()->scale();
    EXPECT_EQ(file->cgImage()->width(), static_cast<size_t>(320 * scale));
    EXPECT_EQ(file->cgImage()->height(), static_cast<size_t>(50 * scale));

    auto container = banner->bannerViewWithUpgradeProVersionForSize(CGSizeMake(320, 50));
    ASSERT_TRUE(container);
    const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    // The container spans the screen's width and the picture is centred in it. On a 375-point
    // screen the picture starts at (375 − 320) / 2 = 27.5.
    expectRectNear(container->frame(), CGRectMake(0, 0, screenWidth, 50));
    expectRectNear(banner->upgradeProVersionView()->frame(),
                   CGRectMake((screenWidth - 320) / 2, 0, 320, 50));
    EXPECT_EQ(banner->upgradeProVersionView()->image(), banner->proVersionImage());
    EXPECT_EQ(banner->proVersionBannerSuperView(), container);
}

TEST_F(CVProVersionBannerTest, ACachedPictureMeansNoRequest) {
    answerWith("$2.99", iconURL);
    auto first = makeBanner();
    first->loadProVersionData();
    environment.runUntilIdle();
    ASSERT_TRUE(first->proVersionImage());
    ASSERT_EQ(lookups(), 1U);

    // A later launch.
    auto next = makeBanner();
    // The cached file left by the first banner gives the picture at once. The lookup count stays
    // at 1 after the run.
    next->loadProVersionData();
    EXPECT_TRUE(next->proVersionImage()) << "available at once";
    environment.runUntilIdle();
    EXPECT_EQ(lookups(), 1U);
    EXPECT_DOUBLE_EQ(next->proVersionImage()->size().width, 320);

    // The phone's picture is not a tablet's banner: the tablet makes its own.
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);
    auto tablet = makeBanner();
    tablet->loadProVersionData();
    EXPECT_FALSE(tablet->proVersionImage());
    environment.runUntilIdle();
    EXPECT_EQ(lookups(), 2U);
    ASSERT_TRUE(tablet->proVersionImage());
    EXPECT_DOUBLE_EQ(tablet->proVersionImage()->size().width, 728);
    EXPECT_DOUBLE_EQ(tablet->proVersionImage()->size().height, 90);
}

TEST_F(CVProVersionBannerTest, AFailedLookupLeavesNoBannerAndIsTriedAgain) {
    const std::string found =
        storeAnswer({storeApp(555, "MixPhotos Pro", {{"artworkUrl100", iconURL}})});
    struct Case {
        const char* name;
        LoopbackStore::Answer answer;
        // The paid edition's name known after it: a record read keeps its name even when
        // its icon fails.
        std::string trackName;
    };
    // The cases run in order on one banner, so the expected name carries over. "not JSON" expects
    // "Pro 2" because a reply it cannot parse leaves the name read in the case before.
    const Case cases[] = {
        {"not found", {404, found}, ""},
        {"a success other than 200", {203, found}, ""},
        {"partial content", {206, found}, ""},
        {"no results", {200, R"({"resultCount":0})"}, ""},
        {"empty results", {200, storeAnswer({})}, ""},
        {"no bundle id",
         {200, R"({"results":[{"trackName":"Pro","artworkUrl100":")" + iconURL + R"("}]})"},
         ""},
        {"no name", {200, storeAnswer({storeApp(555, "", {{"artworkUrl100", iconURL}})})}, ""},
        {"no icon",
         {200, storeAnswer({storeApp(555, "Pro",
                                     {{"artworkUrl100", store.baseURL() + "/files/none.png"}})})},
         "Pro"},
        {"icon from a file",
         {200, storeAnswer({storeApp(555, "Pro 2", {{"artworkUrl100", "file:///etc/hostname"}})})},
         "Pro 2"},
        {"not JSON", {200, "nope"}, "Pro 2"},
    };
    auto banner = makeBanner();
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.setAnswer(c.answer);
        banner->loadProVersionData();
        environment.runUntilIdle();
        // Each failed set-up sends exactly one more lookup, so nothing from a failure is cached or
        // blocks a retry.
        EXPECT_EQ(lookups(), ++expected) << "each set-up tries again";
        EXPECT_FALSE(banner->proVersionImage());
        EXPECT_FALSE(banner->bannerViewWithUpgradeProVersionForSize(CGSizeMake(320, 50)));
        EXPECT_FALSE(std::filesystem::exists(cacheFile()));
        EXPECT_EQ(banner->proTrackName(), c.trackName);
    }
    // A good answer after all the failures still makes the picture.
    store.setAnswer({200, found});
    banner->loadProVersionData();
    environment.runUntilIdle();
    EXPECT_TRUE(banner->proVersionImage());
}

// The banner is put in a visible key window so that injected touches reach it.
TEST_F(CVProVersionBannerTest, ATapAnywhereOpensThePaidEdition) {
    answerWith("$2.99", iconURL);
    auto banner = makeBanner();
    banner->loadProVersionData();
    environment.runUntilIdle();
    auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    auto container = banner->bannerViewWithUpgradeProVersionForSize(CGSizeMake(320, 50));
    window->addSubview(container);
    const CGRect picture = banner->upgradeProVersionView()->frame();
    // The price button's place, and the icon's.
    ASSERT_TRUE(TouchInjector::tapAt(CGPointMake(picture.origin.x + 280, 25)));
    // Time is moved forward between the two taps and after the last one.
    environment.fastForwardBy(1);
    ASSERT_TRUE(TouchInjector::tapAt(CGPointMake(picture.origin.x + 30, 25)));
    environment.fastForwardBy(1);
    EXPECT_EQ(taps, 2);
}

} // namespace
