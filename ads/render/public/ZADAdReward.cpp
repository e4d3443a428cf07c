/*
 * Builds rewards from a kind and an amount, or from a dictionary whose "rb_type" and "rb_amount"
 * entries go through the same checks.
 */
#include "ads/render/public/ZADAdReward.h"

#include <cmath>

std::shared_ptr<ZADAdReward>
ZADAdReward::initWithRewardTypeRewardAmount(const std::optional<std::string>& type,
                                            std::optional<double> amount) {
    // Any failed check answers null. For example, an amount of NaN, infinity or -1, or a type of
    // "", each gives null, while "coins" with 5 gives a reward.
    if (!type || type->empty() || !amount || !std::isfinite(*amount) || *amount < 0) {
        return nullptr;
    }
    return make<ZADAdReward>(*type, *amount);
}

std::shared_ptr<ZADAdReward>
ZADAdReward::initWithRewardDictionary(const std::optional<PlistValue::Dictionary>& dictionary) {
    if (!dictionary) {
        return nullptr;
    }
    // Looks a key up without inserting it, and answers null when the key is absent.
    const auto entry = [&dictionary](const char* key) -> const PlistValue* {
        const auto found = dictionary->find(key);
        return found == dictionary->end() ? nullptr : &found->second;
    };
    std::optional<std::string> type;
    if (const PlistValue* value = entry("rb_type"); value && value->string()) {
        type = *value->string();
    }
    std::optional<double> amount;
    // An integer is read as a double, so 5 becomes 5.0. A string such as "5" leaves the amount
    // empty, and the reward is then null.
    if (const PlistValue* value = entry("rb_amount");
        value &&
        (value->type() == PlistValue::Type::Integer || value->type() == PlistValue::Type::Real)) {
        amount = value->doubleValue();
    }
    return initWithRewardTypeRewardAmount(type, amount);
}
