/*
 * Handles the "reward" message that an ad page sends. actionBlockDictionary routes it to
 * adViewDidReceiveRewardNotification, which reads the action parameter. That action either tells
 * the ad view's handler delegate the video has started or grants a reward. A grant needs a
 * non-empty type and an amount that parses as a finite decimal of at least zero; otherwise it is
 * dropped with a rate-limited log. When there is no ad view or no delegate, nobody is told.
 */
#include "ads/render/ZADRewardBasedVideoAdZMSGHandler.h"

#include "ads/render/ZADAdReward.h"
#include "ads/render/ZADAdView.h"
#include "ads/render/ZADRewardBasedVideoAdZMSGHandlerDelegate.h"
#include "platform/foundation/NSLog.h"

#include <glib.h>

#include <cmath>

const ZADZMSGHandler::ActionTable& ZADRewardBasedVideoAdZMSGHandler::actionBlockDictionary() const {
    // Built once, on first use, and shared by every instance.
    static const ActionTable table = {
        {"reward", action(&ZADRewardBasedVideoAdZMSGHandler::adViewDidReceiveRewardNotification)},
    };
    return table;
}

std::optional<double>
ZADRewardBasedVideoAdZMSGHandler::finiteDecimalNumberFromString(const std::string& text) {
    // Only the characters of a plain decimal: strtod alone would also read "inf", "nan"
    // and hexadecimal numbers.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && g_ascii_isspace(text[begin])) {
        ++begin;
    }
    while (end > begin && g_ascii_isspace(text[end - 1])) {
        --end;
    }
    // Only surrounding ASCII whitespace is trimmed; a space inside the number fails the character
    // check below.
    const std::string number = text.substr(begin, end - begin);
    bool hasDigit = false;
    for (char c : number) {
        if (g_ascii_isdigit(c)) {
            hasDigit = true;
        } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
            return std::nullopt;
        }
    }
    if (!hasDigit) {
        return std::nullopt;
    }
    char* parsedEnd = nullptr;
    // g_ascii_strtod reads '.' as the decimal point whatever the locale.
    const double value = g_ascii_strtod(number.c_str(), &parsedEnd);
    // The whole trimmed text must be consumed, so "1.2.3" and "5e" fail; the finite check drops
    // overflow such as "1e999".
    if (parsedEnd != number.c_str() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

void ZADRewardBasedVideoAdZMSGHandler::adViewDidReceiveRewardNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    const std::string* action = valueForKey(parameters, "action");
    // A message without an action does nothing, and any action other than the two below is
    // ignored.
    if (!action) {
        return;
    }
    if (*action == "video_start") {
        if (auto delegate = adView ? adView->rewardBasedVideoAdZMSGHandlerDelegate() : nullptr) {
            delegate->rewardBasedVideoAdZMSGHandlerDidReceiveStartVideoNotification(*this);
        }
    } else if (*action == "grant") {
        grantRewardWithParameters(adView, parameters);
    }
}

void ZADRewardBasedVideoAdZMSGHandler::grantRewardWithParameters(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    const std::string* type = valueForKey(parameters, "type");
    if (!type || type->empty()) {
        if (logLimiter().admit()) {
            NSLog("ZADRewardBasedVideoAdZMSGHandler: a grant without a reward type grants "
                  "nothing");
        }
        return;
    }
    const std::string* amountText = valueForKey(parameters, "amount");
    const auto amount = amountText ? finiteDecimalNumberFromString(*amountText) : std::nullopt;
    // Zero is accepted, and "-0" parses to -0.0, which is not below zero, so it is accepted too.
    if (!amount || *amount < 0) {
        if (logLimiter().admit()) {
            NSLog("ZADRewardBasedVideoAdZMSGHandler: a grant without a finite amount of at "
                  "least 0 grants nothing");
        }
        return;
    }
    if (auto delegate = adView ? adView->rewardBasedVideoAdZMSGHandlerDelegate() : nullptr) {
        delegate->rewardBasedVideoAdZMSGHandlerDidReceiveRewardNotificationWithRewardItem(
            *this, ZADAdReward::initWithRewardTypeRewardAmount(*type, *amount));
    }
}
