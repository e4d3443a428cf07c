// A store record read into an app of the more-apps list: its fields, which elements make
// no record, equality by store identifier, and whether it runs on this device.
#include "platform/uikit/UIDevice.h"
#include "services/moreapps/MAAppObject.h"
#include "tests/services/StoreRecords.h"

#include <gtest/gtest.h>

namespace {

using MAAppObjectTest = testing::Test;

// storeApp fills a whole app record for the identifier and name and lays the listed members over
// it; members not listed, like the bundle identifier and genre read below, come from its defaults,
// and the bundle identifier follows the identifier 42.
TEST_F(MAAppObjectTest, ReadsTheRecordsFields) {
    auto app =
        MAAppObject::initWithResult(storeApp(42, "Puzzle Frames",
                                             {{"formattedPrice", "$0.99"},
                                              {"artworkUrl512", "https://example.invalid/512.png"},
                                              {"averageUserRating", 3.5},
                                              {"userRatingCount", 87},
                                              {"features", {"gameCenter", "iosUniversal"}}}));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->appId(), 42);
    EXPECT_EQ(app->bundleId(), "com.example.app42");
    EXPECT_EQ(app->name(), "Puzzle Frames");
    EXPECT_EQ(app->genre(), "Photo & Video");
    EXPECT_EQ(app->formattedPrice(), "$0.99");
    EXPECT_EQ(app->iconURL(), "https://example.invalid/512.png") << "no 100-point artwork";
    EXPECT_EQ(app->userRating(), 3.5);
    EXPECT_EQ(app->userRatingCount(), 87);
    // isUniversal reads the "features" list: it holds "iosUniversal" here, and the "gameCenter"
    // entry beside it changes nothing.
    EXPECT_TRUE(app->isUniversal());

    // This record has no formattedPrice, both artwork sizes and an empty genres array, which check
    // the price fallback, which artwork wins and what an empty list gives.
    auto free =
        MAAppObject::initWithResult(storeApp(43, "Free",
                                             {{"artworkUrl100", "https://example.invalid/100.png"},
                                              {"artworkUrl512", "https://example.invalid/512.png"},
                                              {"genres", nlohmann::json::array()}}));
    EXPECT_EQ(free->formattedPrice(), "FREE");
    // With both sizes present the 100-point artwork is chosen, and the 512 one is used only when
    // it is absent.
    EXPECT_EQ(free->iconURL(), "https://example.invalid/100.png");
    // genre is tested for being set, not for text, so an empty genres array leaves it unset rather
    // than empty.
    EXPECT_FALSE(free->genre());
}

TEST_F(MAAppObjectTest, OnlySoftwareMakesARecordAndOddFieldsAreLeftEmpty) {
    // A record kept whole except for a kind other than software yields no object.
    EXPECT_FALSE(MAAppObject::initWithResult(storeApp(1, "Artist", {{"kind", "artist"}})));
    // A bare artist element, wrapperType "artist", yields no object either.
    EXPECT_FALSE(MAAppObject::initWithResult({{"wrapperType", "artist"}, {"artistName", "A"}}));
    // Input that is not a JSON object, an array here and a plain string next, is refused before
    // any member is read.
    EXPECT_FALSE(MAAppObject::initWithResult(nlohmann::json::array()));
    EXPECT_FALSE(MAAppObject::initWithResult("software"));
    // Members of the wrong type are read as missing, never as something else.
    auto odd = MAAppObject::initWithResult(storeApp(
        7, "Odd", {{"trackName", 12}, {"averageUserRating", "five"}, {"genres", "Games"}}));
    ASSERT_TRUE(odd);
    // A numeric trackName reads as an empty name, a string rating reads as 0, and a genres member
    // that is a string and not an array leaves genre unset.
    EXPECT_EQ(odd->name(), "");
    EXPECT_EQ(odd->userRating(), 0);
    EXPECT_FALSE(odd->genre());
}

// Equality and hash go by the store identifier alone: 5 with two names is equal and hashes alike,
// while the same name under 6 is not equal.
TEST_F(MAAppObjectTest, EqualByStoreIdentifier) {
    auto a = MAAppObject::initWithResult(storeApp(5, "One"));
    auto b = MAAppObject::initWithResult(storeApp(5, "Other name"));
    auto c = MAAppObject::initWithResult(storeApp(6, "One"));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));
}

// Each case sets the idiom and pins the system to 10.3.3 on the shared current device, because
// that object is global and would carry one case's settings into the next.
TEST_F(MAAppObjectTest, CompatibilityWithTheDevice) {
    const nlohmann::json none = nlohmann::json::array();
    const nlohmann::json shots = {"https://example.invalid/s.png"};
    struct Case {
        const char* name;
        UIUserInterfaceIdiom idiom;
        nlohmann::json changes;
        bool compatible;
    };
    // On a phone the phone screenshots are needed; on a tablet either list will do; "iosUniversal"
    // waives screenshots but not the minimum system; an unspecified idiom skips the screenshot
    // check. "10.10" against 10.3.3 is incompatible, so versions compare part by part as numbers
    // (10 above 3), not as text, where "10.10" would sort first.
    const Case cases[] = {
        {"phone app on a phone", UIUserInterfaceIdiom::Phone, nlohmann::json::object(), true},
        {"tablet app on a phone",
         UIUserInterfaceIdiom::Phone,
         {{"screenshotUrls", none}, {"ipadScreenshotUrls", shots}},
         false},
        {"phone app on a tablet", UIUserInterfaceIdiom::Pad, nlohmann::json::object(), true},
        {"tablet app on a tablet",
         UIUserInterfaceIdiom::Pad,
         {{"screenshotUrls", none}, {"ipadScreenshotUrls", shots}},
         true},
        {"no screenshots on a tablet",
         UIUserInterfaceIdiom::Pad,
         {{"screenshotUrls", none}},
         false},
        {"universal without screenshots",
         UIUserInterfaceIdiom::Phone,
         {{"screenshotUrls", none}, {"features", {"iosUniversal"}}},
         true},
        {"needs a newer system",
         UIUserInterfaceIdiom::Phone,
         {{"minimumOsVersion", "10.10"}},
         false},
        {"same system", UIUserInterfaceIdiom::Phone, {{"minimumOsVersion", "10.3.3"}}, true},
        {"no minimum", UIUserInterfaceIdiom::Phone, {{"minimumOsVersion", nullptr}}, true},
        {"universal needing a newer system",
         UIUserInterfaceIdiom::Pad,
         {{"minimumOsVersion", "11"}, {"features", {"iosUniversal"}}},
         false},
        {"another idiom", UIUserInterfaceIdiom::Unspecified, {{"screenshotUrls", none}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIDevice::currentDevice()->setUserInterfaceIdiom(c.idiom);
        UIDevice::currentDevice()->setSystemVersion("10.3.3");
        auto app = MAAppObject::initWithResult(storeApp(1, "App", c.changes));
        ASSERT_TRUE(app);
        EXPECT_EQ(app->isCompatible(), c.compatible);
    }
}

} // namespace
