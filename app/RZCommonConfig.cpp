/*
 * A process-wide configuration object, built on first use under a mutex, that hands rating
 * questions and actions to the shared RatePrompt and interstitial-ad questions to the shared
 * CVAdvertiseController. initRateAppConfig gives the prompt its store ID, delegate and thresholds.
 * initAdvertise starts the ad controller and listens for the app becoming active, so an
 * interstitial can be shown on return to the foreground. A positive "current version online"
 * answer is kept in user defaults, and resetForTesting drops the instance at the app reset stage
 * so the next shareInstance builds a fresh one.
 */
#include "app/RZCommonConfig.h"

#include "app/widgets/OVProgressHUD+CZ.h"

#include "app/AppResetStage.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/WeakAction.h"
#include "services/advertise/CVAdvertiseController.h"
#include "services/rateprompt/RatePrompt.h"

namespace {
struct SharedConfig {
    std::mutex mutex;
    std::shared_ptr<RZCommonConfig> instance;
};

// A function-local static, so the mutex and the slot exist before any caller uses them, whatever
// order the globals are initialised in.
SharedConfig& sharedConfig() {
    static SharedConfig shared;
    return shared;
}
} // namespace

std::shared_ptr<RZCommonConfig> RZCommonConfig::shareInstance() {
    SharedConfig& shared = sharedConfig();
    std::lock_guard lock(shared.mutex);
    if (!shared.instance) {
        shared.instance = make<RZCommonConfig>();
    }
    return shared.instance;
}

void RZCommonConfig::resetForTesting() {
    // Declared before the lock, so the old instance is destroyed after the mutex is released
    // rather than while it is held.
    std::shared_ptr<RZCommonConfig> dropped;
    SharedConfig& shared = sharedConfig();
    std::lock_guard lock(shared.mutex);
    dropped.swap(shared.instance);
}

namespace {
// Registered during static initialisation, so each reset of the app stage clears the shared
// instance.
const ProcessResets::Registration kRZCommonConfigReset(kAppResetStage,
                                                       &RZCommonConfig::resetForTesting);
} // namespace

void RZCommonConfig::initRateAppConfig() {
    auto prompt = RatePrompt::sharedInstance();
    // With no lite ID, the prompt keeps whatever store ID it already had.
    if (!liteAppId_.empty()) {
        prompt->setAppStoreID(static_cast<uint64_t>(NSString::integerValue(liteAppId_)));
    }
    prompt->setDelegate(self<RZCommonConfig>());
    // The prompt can only come after this many counted events and two uses, with no waiting in
    // days.
    prompt->setEventsUntilPrompt(static_cast<uint64_t>(viewAppearUntilPromptRate_));
    prompt->setDaysUntilPrompt(0.0f);
    prompt->setUsesUntilPrompt(2);
    prompt->setPromptAtLaunch(false);
    prompt->setRemindButtonLabel("");
}

void RZCommonConfig::initAdvertise() {
    CVAdvertiseController::shareInstance()->initAdvertise();
    const auto config = self<RZCommonConfig>();
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        config, weakAction(config, &RZCommonConfig::onAppDidBecomeActiveNotification),
        UIApplicationDidBecomeActiveNotification, nullptr);
}

void RZCommonConfig::setRatedStateForThisVersion(bool rated) {
    RatePrompt::sharedInstance()->setRatedThisVersion(rated);
}

void RZCommonConfig::openRatingsPageInAppStore() {
    RatePrompt::sharedInstance()->openRatingsPageInAppStore();
    setRatedStateForThisVersion(true);
}

bool RZCommonConfig::isThisVersionRated() const {
    return RatePrompt::sharedInstance()->ratedThisVersion();
}

bool RZCommonConfig::isAnyVersionRated() const {
    return RatePrompt::sharedInstance()->ratedAnyVersion();
}

void RZCommonConfig::promptForRating() {
    RatePrompt::sharedInstance()->promptForRating();
}

std::string RZCommonConfig::currentAppID() const {
    return NSString::stringWithFormat("%lu", RatePrompt::sharedInstance()->appStoreID());
}

std::string RZCommonConfig::appStoreTrackName() const {
    return RatePrompt::sharedInstance()->appStoreTrackName().value_or("");
}

std::string RZCommonConfig::applicationName() const {
    return RatePrompt::sharedInstance()->applicationName();
}

bool RZCommonConfig::isCurrentVersionOnline() const {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Once the flag is stored, the answer stays true without asking the prompt again.
    if (defaults->boolForKey(kCurrVersionShangXianKey)) {
        return true;
    }
    auto prompt = RatePrompt::sharedInstance();
    const auto& latest = prompt->latestVersion();
    // No known or empty latest version counts as not online.
    if (!latest || latest->empty()) {
        return false;
    }
    // The versions are compared numerically: with app 1.10 and latest 1.9 the app is newer, so the
    // result is false. With app 2.1 and latest 2.1 the flag is stored and the result is true.
    if (NSString::compareOptions(prompt->applicationVersion(), *latest, NSNumericSearch) ==
        NSOrderedDescending) {
        return false;
    }
    defaults->setBoolForKey(true, kCurrVersionShangXianKey);
    defaults->synchronize();
    return true;
}

void RZCommonConfig::showInterstitialAdInViewController(
    const std::shared_ptr<UIViewController>& controller) {
    auto advertise = CVAdvertiseController::shareInstance();
    // Nothing is shown unless the ad controller reports an interstitial ready.
    if (advertise->showInterstitialLoadingState()) {
        advertise->showInterstitial(controller);
    }
}

bool RZCommonConfig::isInterstitialAdReady() const {
    return CVAdvertiseController::shareInstance()->showInterstitialLoadingState();
}

void RZCommonConfig::gotoBuyProVersion() {
    // The pro ID is put in place of %@ after the store link prefix.
    UIApplication::sharedApplication()->openURL(NSString::stringWithFormat(
        std::string(RatePrompt::kStoreLinkPrefix) + "/app/id%@", proAppId_));
}

void RZCommonConfig::showTipViewWithMessage(const std::string& message) {
    // With no presented controller on the window, no tip is shown.
    if (auto top = UIViewController::topMostPresentedInApplicationWindow()) {
        CZ::showTipToView(message, top->view());
    }
}

void RZCommonConfig::onAppDidBecomeActiveNotification(const NSNotification&) {
    if (shouldShowFullscreenAdFromBackgroundToForeground_) {
        showInterstitialAdInViewController(nullptr);
    }
}

void RZCommonConfig::RatePromptUserDidDeclineToRateApp() {
    auto prompt = RatePrompt::sharedInstance();
    // Declining zeroes both counters and clears the declined flag, so counting toward the next
    // prompt starts over.
    prompt->setEventCount(0);
    prompt->setUsesCount(0);
    prompt->setDeclinedThisVersion(false);
}
