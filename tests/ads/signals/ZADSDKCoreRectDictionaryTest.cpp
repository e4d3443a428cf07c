// Rectangles to and from the dictionaries of the core page and of ad requests: a round
// trip keeps every value, and a dictionary that lacks a value or holds a non-number gives
// the zero rectangle with an error that names it.
#include "ads/signals/ZADSDKCoreRectDictionary.h"

#include "platform/foundation/NSError.h"

#include <gtest/gtest.h>

namespace {

TEST(SDKCoreRectDictionaryTest, ARectangleSurvivesTheRoundTrip) {
    const CGRect rect = CGRectMake(1.5, -2, 320, 50.25);
    const auto dictionary = ZADSDKCoreRectDictionaryFromCGRect(rect);
    EXPECT_EQ(dictionary.size(), 4u);
    std::shared_ptr<NSError> error;
    EXPECT_EQ(ZADCGRectFromSDKCoreRectDictionary(dictionary, &error), rect);
    EXPECT_FALSE(error);
    // Whole numbers count as numbers too.
    EXPECT_EQ(ZADCGRectFromSDKCoreRectDictionary({{"x", PlistValue(1)},
                                                  {"y", PlistValue(2)},
                                                  {"width", PlistValue(3)},
                                                  {"height", PlistValue(4)}}),
              CGRectMake(1, 2, 3, 4));
}

TEST(SDKCoreRectDictionaryTest, AnIncompleteOrMistypedDictionaryIsRefused) {
    const PlistValue::Dictionary cases[] = {
        {{"x", PlistValue(1.0)}, {"y", PlistValue(2.0)}, {"width", PlistValue(3.0)}},
        {{"x", PlistValue("1")},
         {"y", PlistValue(2.0)},
         {"width", PlistValue(3.0)},
         {"height", PlistValue(4.0)}},
        {},
    };
    for (const auto& dictionary : cases) {
        const std::string described = PlistValue(dictionary).description();
        std::shared_ptr<NSError> error;
        EXPECT_EQ(ZADCGRectFromSDKCoreRectDictionary(dictionary, &error), CGRectZero) << described;
        ASSERT_TRUE(error) << described;
        EXPECT_EQ(error->domain(), "cg_rect_conversion");
        EXPECT_EQ(error->code(), 1);
        EXPECT_EQ(error->localizedDescription(), "Invalid SDK Core rectangle " + described + ".");
        // Without a place for the error, only the zero rectangle.
        EXPECT_EQ(ZADCGRectFromSDKCoreRectDictionary(dictionary), CGRectZero);
    }
}

TEST(SDKCoreRectDictionaryTest, TheShortFormIsOfTheStandardizedRectangle) {
    EXPECT_EQ(ZADActiveViewRectDictionary(CGRectMake(10, 20, -4, -6)),
              (PlistValue::Dictionary{{"x", PlistValue(6.0)},
                                      {"y", PlistValue(14.0)},
                                      {"w", PlistValue(4.0)},
                                      {"h", PlistValue(6.0)}}));
}

} // namespace
