#include "services/advertise/ScenarioAdLoads.h"

#include "ads/core/ZADAdType.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADSlot.h"
#include "ads/formats/ZADRewardBasedVideoAd.h"
#include "ads/render/ZADAdReward.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/EventLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "services/advertise/ScenarioZEZBannerLoads.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

namespace {
std::shared_ptr<ScenarioAdLoads>& installedLoads() {
    static std::shared_ptr<ScenarioAdLoads> loads;
    return loads;
}

constexpr int kLongestSide = 10000;

std::shared_ptr<NSError> refused(const std::string& why) {
    return makeError(ScenarioAdLoadsErrorDomain, 1, why);
}

// "WxH" with whole sides of 1 to kLongestSide points.
std::optional<CGSize> bannerSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto side = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || value < 1 ||
            value > kLongestSide) {
            return std::nullopt;
        }
        return value;
    };
    const std::string_view all(text);
    const auto width = side(all.substr(0, x));
    const auto height = side(all.substr(x + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return CGSizeMake(*width, *height);
}

// The ad type the words ask for (none for a rewarded video ad, which has no slot) and the
// ad unit after them.
ErrorOr<std::pair<std::shared_ptr<ZADAdType>, std::string>>
parse(const std::vector<std::string>& arguments) {
    if (arguments.size() == 2 && arguments[0] == "interstitial") {
        return std::pair{ZADAdType::interstitialAdType(), arguments[1]};
    }
    if (arguments.size() == 2 && arguments[0] == "reward") {
        return std::pair{std::shared_ptr<ZADAdType>(), arguments[1]};
    }
    if (arguments.size() == 3 && arguments[0] == "banner") {
        if (const auto size = bannerSize(arguments[1])) {
            return std::pair{ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(*size)),
                             arguments[2]};
        }
        return refused("'" + arguments[1] + "' is not a banner size WxH (sides of 1 to " +
                       std::to_string(kLongestSide) + " points)");
    }
    return refused(
        "the format is \"banner WxH\", \"interstitial\" or \"reward\", then the ad unit");
}

constexpr size_t kMostZEZSizes = 8;

// "zez-banner W1xH1,W2xH2,... UNIT": the sizes a ZEZ banner offers, the first its own.
ErrorOr<std::vector<CGSize>> zezBannerSizes(const std::vector<std::string>& arguments) {
    std::vector<CGSize> sizes;
    std::stringstream list(arguments[1]);
    for (std::string item; std::getline(list, item, ',');) {
        const auto size = bannerSize(item);
        if (!size || sizes.size() == kMostZEZSizes) {
            return refused("'" + arguments[1] + "' is not a list of up to " +
                           std::to_string(kMostZEZSizes) + " banner sizes WxH,WxH");
        }
        sizes.push_back(*size);
    }
    if (sizes.empty()) {
        return refused("a ZEZ banner needs at least one size");
    }
    return sizes;
}

bool isZEZBanner(const std::vector<std::string>& arguments) {
    return arguments.size() == 3 && arguments[0] == "zez-banner";
}
} // namespace

std::shared_ptr<ScenarioAdLoads> ScenarioAdLoads::sharedInstance() {
    auto& loads = installedLoads();
    if (!loads) {
        loads = make<ScenarioAdLoads>();
    }
    return loads;
}

void ScenarioAdLoads::resetForTesting() {
    installedLoads().reset();
}

namespace {
const ProcessResets::Registration kScenarioAdLoadsReset(ProcessResets::Stage::Services,
                                                     &ScenarioAdLoads::resetForTesting);
} // namespace

ErrorOr<void> ScenarioAdLoads::checkArguments(const std::vector<std::string>& arguments) {
    if (isZEZBanner(arguments)) {
        if (auto sizes = zezBannerSizes(arguments); sizes.hasError()) {
            return sizes.error();
        }
        return {};
    }
    if (auto parsed = parse(arguments); parsed.hasError()) {
        return parsed.error();
    }
    return {};
}

ErrorOr<void> ScenarioAdLoads::startLoad(const std::vector<std::string>& arguments) {
    if (isZEZBanner(arguments)) {
        auto sizes = zezBannerSizes(arguments);
        if (sizes.hasError()) {
            return sizes.error();
        }
        ScenarioZEZBannerLoads::sharedInstance()->startLoad(sizes.value(), arguments[2]);
        return {};
    }
    auto parsed = parse(arguments);
    if (parsed.hasError()) {
        return parsed.error();
    }
    const auto& [adType, adUnit] = parsed.value();
    if (!adType) {
        auto ad = ZADRewardBasedVideoAd::init();
        ad->setDelegate(std::static_pointer_cast<ZADRewardBasedVideoAdDelegate>(
            self<ScenarioAdLoads>()));
        rewardAds_.push_back(ad);
        running_.push_back(ad.get());
        ad->loadRequestWithAdUnitID(ZADRequest::request(), adUnit);
        return {};
    }
    auto slot = ZADSlot::init();
    slot->setAdUnitID(adUnit);
    slot->setAdTypeAndReloadRequest(adType, false);
    slot->setAdLoadDelegate(self<ScenarioAdLoads>());
    slots_.push_back(slot);
    running_.push_back(slot.get());
    slot->loadRequest(ZADRequest::request());
    return {};
}

ErrorOr<void> ScenarioAdLoads::checkEveryLoadEnded() const {
    if (running_.empty()) {
        return {};
    }
    std::string loads;
    for (const NSObject* load : running_) {
        const auto* slot = dynamic_cast<const ZADSlot*>(load);
        const auto* reward = dynamic_cast<const ZADRewardBasedVideoAd*>(load);
        loads += (loads.empty() ? "" : ", ") +
                 (slot ? slot->adUnitID() + " (" + slot->adTypeLogName() + ")"
                       : (reward ? reward->adUnitID() : std::string()) + " (reward)");
    }
    return refused("ad loads that have not ended: " + loads);
}

void ScenarioAdLoads::slotFinishedLoadingAdContent(ZADSlot& slot) {
    loadEnded(slot);
}

void ScenarioAdLoads::slotDidFailToLoadAdContentWithError(ZADSlot& slot,
                                                          const std::shared_ptr<NSError>&) {
    loadEnded(slot);
}

void ScenarioAdLoads::loadEnded(ZADSlot& slot) {
    std::erase(running_, &slot);
}

void ScenarioAdLoads::rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd& ad) {
    std::erase(running_, &ad);
    EventLog::record("ad", "received " + ad.adUnitID() + " reward");
    // Shown as an application shows it once it is ready: over the screen on top.
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    if (top) {
        ad.presentFromRootViewController(top);
    }
}

void ScenarioAdLoads::rewardBasedVideoAdDidFailToLoadWithError(
    ZADRewardBasedVideoAd& ad, const std::shared_ptr<NSError>& error) {
    std::erase(running_, &ad);
    EventLog::record("ad", "failed " + ad.adUnitID() + " reward: error " +
                               std::to_string(error ? error->code() : 0) + " " +
                               (error ? error->localizedDescription() : std::string()));
}

void ScenarioAdLoads::rewardBasedVideoAdDidRewardUserWithReward(
    ZADRewardBasedVideoAd& ad, const std::shared_ptr<ZADAdReward>& reward) {
    std::ostringstream amount;
    amount << reward->amount();
    EventLog::record("ad", "reward " + ad.adUnitID() + ": " + amount.str() + " " + reward->type());
}
