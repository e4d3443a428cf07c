// The correlator: its values stay between 2 and 2^32 - 2, a reset never keeps the value
// (even when the draw repeats it), and options copied for another loader share it.
#include "ads/core/public/ZADCorrelator.h"
#include "ads/core/public/ZADCorrelatorAdLoaderOptions.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

// Hands out the scripted draws in turn, and records each bound asked with.
ZADCorrelator::RandomBelow scriptedDraws(std::deque<uint32_t> draws,
                                         std::vector<uint32_t>* bounds = nullptr) {
    return [draws = std::move(draws), bounds](uint32_t bound) mutable {
        if (bounds) {
            bounds->push_back(bound);
        }
        const uint32_t draw = draws.front();
        draws.pop_front();
        return draw;
    };
}

TEST(CorrelatorTest, ValuesAreADrawPlusTwoBelowTheBound) {
    TaskEnvironment environment;
    std::vector<uint32_t> bounds;
    EXPECT_EQ(ZADCorrelator::initWithRandom(scriptedDraws({0}, &bounds))->correlationID(), 2u);
    EXPECT_EQ(ZADCorrelator::initWithRandom(scriptedDraws({UINT32_MAX - 3}))->correlationID(),
              UINT32_MAX - 1);
    EXPECT_EQ(bounds, std::vector<uint32_t>{UINT32_MAX - 2});
    for (int i = 0; i < 100; ++i) {
        EXPECT_GE(ZADCorrelator::init()->correlationID(), 2u);
    }
}

// The draw that repeats the current value must not keep it: a new page view under the
// old number would be joined to the last one.
TEST(CorrelatorTest, AResetAlwaysChangesTheValue) {
    struct Case {
        std::string name;
        uint32_t first;
        uint32_t redraw;
        uint32_t expected;
    };
    const Case cases[] = {
        {"another draw", 5, 9, 11},
        {"the same draw takes the next value", 5, 5, 8},
        {"the draw one below the value", 5, 4, 6},
        {"the same draw at the largest value wraps to 2", UINT32_MAX - 3, UINT32_MAX - 3, 2},
        {"the same draw at the smallest value", 0, 0, 3},
    };
    TaskEnvironment environment;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto correlator = ZADCorrelator::initWithRandom(scriptedDraws({c.first, c.redraw}));
        const uint32_t before = correlator->correlationID();
        correlator->reset();
        // A read after a reset on the same thread sees the new value.
        EXPECT_EQ(correlator->correlationID(), c.expected);
        EXPECT_NE(correlator->correlationID(), before);
    }
}

TEST(CorrelatorTest, CopiedLoaderOptionsShareTheCorrelator) {
    TaskEnvironment environment;
    auto options = ZADCorrelatorAdLoaderOptions::init();
    options->setCorrelator(ZADCorrelator::initWithRandom(scriptedDraws({10, 20})));
    auto copy = std::dynamic_pointer_cast<ZADCorrelatorAdLoaderOptions>(options->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->correlator(), options->correlator());
    copy->correlator()->reset();
    EXPECT_EQ(options->correlator()->correlationID(), 22u);
}

} // namespace
