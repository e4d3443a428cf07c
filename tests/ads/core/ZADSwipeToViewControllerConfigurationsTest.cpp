// The swipe settings an ad response carries, read as an ad server may send them: numbers
// where text is expected and back, rectangles of every shape, lengths out of range.
#include "ads/core/ZADSwipeToViewControllerConfigurations.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

#include <optional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using Configurations = ZADSwipeToViewControllerConfigurations;

// Builds a rectangle in the form the reader keeps, with every field a real number; rect(0, 0, 320,
// 30) is expected back as CGRectMake(0, 0, 320, 30).
PlistValue::Dictionary rect(double x, double y, double width, double height) {
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// The expectations accept an integer or a whole real as the product and give it as decimal text,
// so 42.0 gives "42"; digits sent as text, a fraction, a negative, a boolean or a dictionary give
// no product.
TEST(SwipeToViewControllerConfigurationsTest, TheProductIsTakenOnlyAsAWholeNumber) {
    struct Case {
        const char* name;
        PlistValue value;
        std::optional<std::string> productID;
    };
    const Case cases[] = {
        {"integer", PlistValue(123456789), "123456789"},
        {"whole real", PlistValue(42.0), "42"},
        {"text", PlistValue("123456789"), std::nullopt},
        {"fraction", PlistValue(1.5), std::nullopt},
        {"negative", PlistValue(-3.0), std::nullopt},
        {"boolean", PlistValue(true), std::nullopt},
        {"dictionary", PlistValue(PlistValue::Dictionary{}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made =
            Configurations::initWithSwipeConfigurations({{"app_store_product_id", c.value}});
        EXPECT_EQ(made->swipeableInAppStoreProductID(), c.productID);
    }
    // A dictionary without the key gives no product either.
    EXPECT_FALSE(Configurations::initWithSwipeConfigurations({})->swipeableInAppStoreProductID());
}

// A missing, zero, negative or text duration gives 1 second; 0.5 and 3 pass through; 1e9 is held
// to kMaximumTransitionDuration.
TEST(SwipeToViewControllerConfigurationsTest, TheDurationFallsBackToOneSecondAndIsBounded) {
    struct Case {
        const char* name;
        std::optional<PlistValue> value;
        double duration;
    };
    const Case cases[] = {
        {"missing", std::nullopt, 1.0},
        {"zero", PlistValue(0), 1.0},
        {"negative", PlistValue(-2.0), 1.0},
        {"text", PlistValue("0.5"), 1.0},
        {"half a second", PlistValue(0.5), 0.5},
        {"whole seconds", PlistValue(3), 3.0},
        {"for ever", PlistValue(1e9), Configurations::kMaximumTransitionDuration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlistValue::Dictionary settings;
        // The key is left out entirely for the missing case, so that case tests an absent key and
        // not some empty value.
        if (c.value) {
            settings["swipe_animation_transition_duration"] = *c.value;
        }
        EXPECT_EQ(Configurations::initWithSwipeConfigurations(settings)
                      ->swipeAnimationTransitionDuration(),
                  c.duration);
    }
}

// Of the five entries, the text string, the dictionary with y as text and the one with only x are
// dropped; the two all-number rectangles stay, in their order.
TEST(SwipeToViewControllerConfigurationsTest, MalformedRectanglesAreSkippedWithOneLogLine) {
    TaskEnvironment environment;
    CapturedLog log;
    auto made = Configurations::initWithSwipeConfigurations(
        {{"swipeable_rectangles",
          PlistValue::Array{
              rect(0, 0, 320, 30), PlistValue("0,0,10,10"),
              PlistValue::Dictionary{{"x", 1.0}, {"y", "2"}, {"width", 3.0}, {"height", 4.0}},
              PlistValue::Dictionary{{"x", 1.0}}, rect(10, 20, 30, 40)}},
         {"swipe_event_creative_metadata", PlistValue::Dictionary{{"creative", "c"}}}});
    // Lets queued work run before the captured log is checked.
    environment.runUntilIdle();
    ASSERT_TRUE(made->swipeableRectangles());
    EXPECT_THAT(*made->swipeableRectangles(),
                ElementsAre(CGRectMake(0, 0, 320, 30), CGRectMake(10, 20, 30, 40)));
    // One line for the three, as for any number of them.
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("Skipping 3 swipeable rectangles")));
    // The creative metadata is read beside the rectangles and comes back as given.
    EXPECT_EQ(made->swipeEventCreativeMetadata(), (PlistValue::Dictionary{{"creative", "c"}}));

    // With none left (or none given, or not a list) there are none at all.
    for (const PlistValue& value :
         {PlistValue(PlistValue::Array{PlistValue(1)}), PlistValue(PlistValue::Array{}),
          PlistValue(rect(0, 0, 1, 1))}) {
        // A list of one number, an empty list and a lone rectangle not in a list each leave the
        // rectangles unset, not an empty list.
        EXPECT_FALSE(Configurations::initWithSwipeConfigurations({{"swipeable_rectangles", value}})
                         ->swipeableRectangles());
    }
}

} // namespace
