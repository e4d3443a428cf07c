#include "ads/signals/ZADLocation.h"

#include <gtest/gtest.h>

namespace {

TEST(ZADLocationTest, TheRequestFormOfAPosition) {
    // "uule": 1e-7 degrees truncated toward zero, the radius in millimetres.
    const struct {
        double latitude, longitude, accuracy;
        int64_t lat, lon;
        double radius;
    } cases[] = {
        {37.5, -122.25, 65, 375000000, -1222500000, 65000},
        {48.5, 2.25, 10, 485000000, 22500000, 10000},
        {-33.86785, 151.20732, 0.5, -338678500, 1512073200, 500},
        {90, 180, 1, 900000000, 1800000000, 1000},
        {1e-6, -1e-6, 3, 10, -10, 3000},
        {12.34567891, -0.00000019, 7.25, 123456789, -1, 7250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latitude);
        auto location =
            ZADLocation::initWithLatitudeLongitudeAccuracy(c.latitude, c.longitude, c.accuracy);
        ASSERT_TRUE(location);
        location->setTimestamp(1500000000.25);
        auto form = location->dictionaryRepresentation();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->at("lat"), PlistValue(c.lat));
        EXPECT_EQ(form->at("long"), PlistValue(c.lon));
        EXPECT_EQ(form->at("radius").doubleValue(), c.radius);
        EXPECT_EQ(form->at("time").doubleValue(), 1500000000.25 * 1'000'000);
    }
}

TEST(ZADLocationTest, PositionsOffTheRangeOrOnTheZeroLinesAreNotMade) {
    for (auto [latitude, longitude] : {std::pair{0.0, 10.0},
                                       {10.0, 0.0},
                                       {91.0, 10.0},
                                       {-90.5, 10.0},
                                       {10.0, 180.5},
                                       {1e-8, 10.0}}) {
        EXPECT_FALSE(ZADLocation::initWithLatitudeLongitudeAccuracy(latitude, longitude, 5))
            << latitude << "," << longitude;
    }
    EXPECT_FALSE(ZADLocation::initWithLocationDescription(""));
}

TEST(ZADLocationTest, EqualityAndCopies) {
    auto position = ZADLocation::initWithLatitudeLongitudeAccuracy(37.5, -122.25, 65);
    auto near = ZADLocation::initWithLatitudeLongitudeAccuracy(37.5 + 1e-8, -122.25, 65);
    auto apart = ZADLocation::initWithLatitudeLongitudeAccuracy(37.5 + 1e-6, -122.25, 65);
    auto wider = ZADLocation::initWithLatitudeLongitudeAccuracy(37.5, -122.25, 66);
    auto text = ZADLocation::initWithLocationDescription("37.500000,-122.250000");
    auto sameText = ZADLocation::initWithLocationDescription("37.500000,-122.250000");
    ASSERT_TRUE(position && near && apart && wider && text && sameText);
    EXPECT_TRUE(position->isEqual(*near));
    EXPECT_FALSE(position->isEqual(*apart));
    EXPECT_FALSE(position->isEqual(*wider));
    // The same text, but one is a position and the other a description.
    EXPECT_EQ(position->locationDescription(), text->locationDescription());
    EXPECT_FALSE(position->isEqual(*text));
    EXPECT_FALSE(text->isEqual(*position));
    EXPECT_TRUE(text->isEqual(*sameText));
    EXPECT_FALSE(text->isEqual(NSObject()));

    for (const auto& original : {position, text}) {
        original->setTimestamp(42);
        auto copy = original->copy();
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), original.get());
        EXPECT_TRUE(copy->isEqual(*original));
        EXPECT_EQ(copy->timestamp(), 42);
        EXPECT_EQ(copy->dictionaryRepresentation(), original->dictionaryRepresentation());
    }
}

} // namespace
