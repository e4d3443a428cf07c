// What a rewarded ad grants the user: a kind of reward and how much of it.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <string>

class ZADAdReward : public NSObject {
    NS_OBJECT(ZADAdReward)
public:
    static std::shared_ptr<ZADAdReward> initWithRewardTypeRewardAmount(std::string type,
                                                                       double amount) {
        return make<ZADAdReward>(std::move(type), amount);
    }

    const std::string& type() const { return type_; }
    double amount() const { return amount_; }

private:
    ZADAdReward(std::string type, double amount) : type_(std::move(type)), amount_(amount) {}

    std::string type_;
    double amount_;
};
