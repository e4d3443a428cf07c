// The words of a scenario's "ad-load" and "ad-container": which formats, sizes and
// placements are taken, and what a refusal says.
#include "services/advertise/ScenarioAdContainer.h"
#include "services/advertise/ScenarioAdLoads.h"

#include <gtest/gtest.h>

namespace {

// Each case feeds a word list to ScenarioAdLoads::checkArguments; an empty problem means the words
// are accepted, otherwise the error's localized description must match exactly. Banner sides run
// from 1 to 10000 inclusive, so 1x10000 passes while 0x50 and 320x10001 fail.
TEST(ScenarioAdLoadsTest, TheFormatIsABannerOfASizeAnInterstitialOrARewardThenTheUnit) {
    struct Case {
        std::vector<std::string> words;
        std::string problem; // empty: taken
    };
    const std::string badFormat =
        "the format is \"banner WxH\", \"interstitial\" or \"reward\", then the ad unit";
    // The refusal quotes the size word back as given, so a capital X, a missing side, a sign, a
    // decimal or an overflowing width such as 99999999999 are all reported as a bad size rather
    // than a bad format.
    const auto badSize = [](const std::string& size) {
        return "'" + size + "' is not a banner size WxH (sides of 1 to 10000 points)";
    };
    // The badFormat cases have the wrong word count for their format: a banner with no size, an
    // interstitial or reward with a size, or an unknown format.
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
        {{"native", "unit"}, badFormat},
        {{"reward", "320x50", "unit"}, badFormat},
    };
    for (const auto& c : cases) {
        const auto checked = ScenarioAdLoads::checkArguments(c.words);
        // The first two words identify a failing case; every case here has at least two words, so
        // c.words[1] is in range.
        EXPECT_EQ(checked.hasError() ? checked.error()->localizedDescription() : "", c.problem)
            << c.words[0] << " " << c.words[1];
    }
}

// A zez-banner's second word is a comma-separated list of sizes that each pass the banner size
// rule.
TEST(ScenarioAdLoadsTest, AZEZBannerTakesAListOfSizesThenTheUnit) {
    struct Case {
        std::vector<std::string> words;
        std::string problem; // empty: taken
    };
    const auto badList = [](const std::string& list) {
        return "'" + list + "' is not a list of up to 8 banner sizes WxH,WxH";
    };
    // An empty item between commas, an item with no height and a ninth size each reject the whole
    // list, while an empty list gets its own message.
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

// An ad-container takes exactly a unit, a place of top or bottom, and a request kind of plain or
// zez.
TEST(ScenarioAdLoadsTest, TheContainerTakesAUnitAPlaceAndARequestKind) {
    struct Case {
        std::vector<std::string> words;
        std::string problem; // empty: taken
    };
    // An empty unit gets the usage line rather than a message about any one word.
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
