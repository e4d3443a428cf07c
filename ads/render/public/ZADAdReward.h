// What a rewarded ad grants the user: a kind of reward and how much of it. The amount is a
// decimal number kept as a double (the amounts ads grant are small counts). A reward no one
// can count is never made: each factory answers null without a kind, with an empty one,
// or with an amount that is missing, not finite or negative.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>

class ZADAdReward : public NSObject {
    NS_OBJECT(ZADAdReward)
public:
    static std::shared_ptr<ZADAdReward>
    initWithRewardTypeRewardAmount(const std::optional<std::string>& type,
                                   std::optional<double> amount);
    // The kind from "rb_type" when it is text, the amount from "rb_amount" when it is a
    // number (text that reads as one is no number here).
    static std::shared_ptr<ZADAdReward>
    initWithRewardDictionary(const std::optional<PlistValue::Dictionary>& dictionary);
    // No reward: null.
    static std::shared_ptr<ZADAdReward> init() { return initWithRewardDictionary(std::nullopt); }

    const std::string& type() const { return type_; }
    double amount() const { return amount_; }

private:
    ZADAdReward(std::string type, double amount) : type_(std::move(type)), amount_(amount) {}

    std::string type_;
    double amount_;
};
