// A reward read from a mediation response's dictionary or made from a kind and an amount:
// only a kind of text and a finite amount of at least 0, given as a number, make one.
#include "ads/render/public/ZADAdReward.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Text that spells a number ("10") is refused, and so is true, which does not count as the amount
// 1. A kind that is not text or is empty is refused, as are a negative amount, an infinite one and
// a missing dictionary.
TEST(ZADAdRewardTest, ARewardDictionaryGivesAKindAndANumberOrNoReward) {
    struct Case {
        const char* what;
        std::optional<PlistValue::Dictionary> dictionary;
        std::optional<std::string> type; // none: no reward
        // This is compared only when type is set; in the refused cases it stays 0 and is never
        // read.
        double amount = 0;
    };
    const Case cases[] = {
        {"kind and count", PlistValue::Dictionary{{"rb_type", "coins"}, {"rb_amount", 10}}, "coins",
         10},
        {"a decimal amount", PlistValue::Dictionary{{"rb_type", "lives"}, {"rb_amount", 2.5}},
         "lives", 2.5},
        {"the amount as text", PlistValue::Dictionary{{"rb_type", "coins"}, {"rb_amount", "10"}},
         std::nullopt},
        {"the amount as a boolean",
         PlistValue::Dictionary{{"rb_type", "coins"}, {"rb_amount", true}}, std::nullopt},
        {"no amount", PlistValue::Dictionary{{"rb_type", "coins"}}, std::nullopt},
        {"the kind as a number", PlistValue::Dictionary{{"rb_type", 3}, {"rb_amount", 10}},
         std::nullopt},
        {"no kind", PlistValue::Dictionary{{"rb_amount", 10}}, std::nullopt},
        {"an empty kind", PlistValue::Dictionary{{"rb_type", ""}, {"rb_amount", 10}}, std::nullopt},
        {"a negative amount", PlistValue::Dictionary{{"rb_type", "coins"}, {"rb_amount", -1}},
         std::nullopt},
        {"an endless amount",
         PlistValue::Dictionary{{"rb_type", "coins"},
                                {"rb_amount", std::numeric_limits<double>::infinity()}},
         std::nullopt},
        {"no dictionary", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reward = ZADAdReward::initWithRewardDictionary(c.dictionary);
        // ASSERT rather than EXPECT: a mismatch ends the whole test, so the dereferences below
        // never run on an empty reward.
        ASSERT_EQ(static_cast<bool>(reward), c.type.has_value());
        if (reward) {
            EXPECT_EQ(reward->type(), *c.type);
            // EXPECT_DOUBLE_EQ allows a few units of rounding, so the integer 10 read as a double
            // still matches 10.
            EXPECT_DOUBLE_EQ(reward->amount(), c.amount);
        }
    }
    // The plain init gives no reward. A kind alone or an amount alone gives none either, and a NaN
    // amount is refused like the infinite one above.
    EXPECT_FALSE(ZADAdReward::init());
    EXPECT_FALSE(ZADAdReward::initWithRewardTypeRewardAmount("coins", std::nullopt));
    EXPECT_FALSE(ZADAdReward::initWithRewardTypeRewardAmount(std::nullopt, 1.0));
    EXPECT_FALSE(ZADAdReward::initWithRewardTypeRewardAmount(
        "coins", std::numeric_limits<double>::quiet_NaN()));
}

} // namespace
