/*
 * Handles the page's "reward" messages: the action table sends each one to
 * adViewDidReceiveRewardNotification, which reads "action" and either tells the ad view's delegate
 * that the video started or hands the message to grantRewardWithParameters. A grant passes four
 * checks in order: a non-empty "type", an "amount" that parses as a finite decimal of at least 0,
 * a delegate on the ad view, and a notification not sent before the ad was on screen. Each refusal
 * returns at once and writes a log line only when logLimiter admits it; only a grant passing all
 * four builds a ZADAdReward.
 */
#include "ads/render/video/ZADRewardBasedVideoAdZMSGHandler.h"

#include "ads/base/ZADFiniteDecimalNumberFromString.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/public/ZADAdReward.h"
#include "ads/render/video/ZADRewardBasedVideoAdZMSGHandlerDelegate.h"
#include "platform/foundation/NSLog.h"

const ZADZMSGHandler::ActionTable& ZADRewardBasedVideoAdZMSGHandler::actionBlockDictionary() const {
    // Built once, on the first call, and shared by every instance; "reward" is its only key.
    static const ActionTable table = {
        {"reward", action(&ZADRewardBasedVideoAdZMSGHandler::adViewDidReceiveRewardNotification)},
    };
    return table;
}

void ZADRewardBasedVideoAdZMSGHandler::adViewDidReceiveRewardNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    // A message without "action" is dropped with no log line, unlike a refused grant.
    const std::string* action = valueForKey(parameters, "action");
    if (!action) {
        return;
    }
    if (*action == "video_start") {
        // With no ad view or no delegate, the start notice is dropped without a log line.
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
    // A missing "amount" and a text that does not parse both give nullopt, so both are refused
    // below.
    const auto amount = amountText ? ZADFiniteDecimalNumberFromString(*amountText) : std::nullopt;
    // Zero passes: an "amount" of "0" grants a reward of 0, while "-2" is refused.
    if (!amount || *amount < 0) {
        if (logLimiter().admit()) {
            NSLog("ZADRewardBasedVideoAdZMSGHandler: a grant without a finite amount of at "
                  "least 0 grants nothing");
        }
        return;
    }
    auto delegate = adView ? adView->rewardBasedVideoAdZMSGHandlerDelegate() : nullptr;
    if (!delegate) {
        // The user's reward is lost: worth a line, not one per message of the page.
        if (logLimiter().admit()) {
            NSLog("ZADRewardBasedVideoAdZMSGHandler: a grant no one counts is dropped");
        }
        return;
    }
    // Runs after the delegate check, so a grant that is both early and has no delegate logs only
    // the delegate line; with no handled notification, this check is skipped and the grant goes
    // through.
    if (handledNotification() && handledNotification()->sentBeforeAdWasOnScreen()) {
        // Nobody has watched anything yet, however late the message is handled.
        if (logLimiter().admit()) {
            NSLog("ZADRewardBasedVideoAdZMSGHandler: a grant sent before the ad was on screen "
                  "grants nothing");
        }
        return;
    }
    delegate->rewardBasedVideoAdZMSGHandlerDidReceiveRewardNotificationWithRewardItem(
        *this, ZADAdReward::initWithRewardTypeRewardAmount(*type, *amount));
}
