/*
 * Starts ad loads described by word lists and tracks which of them have not yet ended.
 * checkArguments validates the words without loading anything. startLoad sends four-word "search"
 * commands to startSearchLoad, and otherwise builds a reward-based video ad or a slot for a banner
 * or interstitial type. Every started load is kept alive in rewardAds_, slots_ or searchBanners_
 * and listed by raw address in running_; each success or failure callback erases that address, so
 * checkEveryLoadEnded can name what is still pending. Reward and search outcomes are written to
 * the event log.
 */
#include "services/advertise/ScenarioAdLoads.h"

#include "ads/core/ZADAdType.h"
#include "ads/core/ZADDynamicHeightSearchRequest.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADSearchRequest.h"
#include "ads/core/ZADSlot.h"
#include "ads/formats/ZADRewardBasedVideoAd.h"
#include "ads/formats/ZADSearchBannerView.h"
#include "ads/render/ZADAdReward.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/EventLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

namespace {
// A function-local static, so the instance is created on first use and can be cleared by
// resetForTesting.
std::shared_ptr<ScenarioAdLoads>& installedLoads() {
    static std::shared_ptr<ScenarioAdLoads> loads;
    return loads;
}

// The largest accepted side, in points, for banner and search sizes.
constexpr int kLongestSide = 10000;

std::shared_ptr<NSError> refused(const std::string& why) {
    // Every refusal uses code 1 of this domain; only the message tells them apart.
    return makeError(ScenarioAdLoadsErrorDomain, 1, why);
}

// "WxH" with whole sides of 1 to kLongestSide points.
std::optional<CGSize> bannerSize(const std::string& text) {
    // Splits at the first lowercase 'x': '320x50x2' then fails, because the height part '50x2' has
    // characters left over after the number.
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto side = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        // from_chars must consume the whole part: ' 5', '+5' and '5pt' fail, '-5' and '0' parse
        // but are below 1, and a number too large for int gives an error code.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || value < 1 ||
            value > kLongestSide) {
            return std::nullopt;
        }
        return value;
    };
    const std::string_view all(text);
    const auto width = side(all.substr(0, x));
    // '320x' leaves an empty height, which from_chars rejects.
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
    // Word counts must match exactly; a command with extra or missing words falls through to the
    // final refusal.
    if (arguments.size() == 2 && arguments[0] == "interstitial") {
        return std::pair{ZADAdType::interstitialAdType(), arguments[1]};
    }
    if (arguments.size() == 2 && arguments[0] == "reward") {
        // A null type marks the reward case for startLoad.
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
    // A 'search' command reaches this refusal only with the wrong word count, because callers try
    // parseSearch on four-word commands first.
    return refused("the format is \"banner WxH\", \"interstitial\" or \"reward\", then the ad "
                   "unit; or \"search WxH|fluid\", the ad unit and the query");
}

// One search banner load: its size (possibly fluid), and the ad unit and query for the request.
struct SearchLoad {
    ZADAdSize adSize;
    std::string adUnit;
    std::string query;
};

// "search", a banner size or "fluid", the ad unit and the query; nothing for other words.
std::optional<ErrorOr<SearchLoad>> parseSearch(const std::vector<std::string>& arguments) {
    // nullopt means "not a search command" and lets callers fall back to parse; a held error means
    // the command was a search command but malformed.
    if (arguments.size() != 4 || arguments[0] != "search") {
        return std::nullopt;
    }
    if (arguments[1] == "fluid") {
        return SearchLoad{kZADAdSizeFluid, arguments[2], arguments[3]};
    }
    if (const auto size = bannerSize(arguments[1])) {
        return SearchLoad{ZADAdSizeMakeFromSize(*size), arguments[2], arguments[3]};
    }
    return refused("'" + arguments[1] + "' is not a search banner size WxH (sides of 1 to " +
                   std::to_string(kLongestSide) + " points) or fluid");
}

// The screen on top of the key window, as the user sees it.
std::shared_ptr<UIViewController> topScreen() {
    // No key window or no root controller gives null, which callers treat as no screen.
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    // Follows the presentation chain to its end, so a modal screen over the root is used instead
    // of the root behind it.
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    return top;
}
} // namespace

// Created lazily; after resetForTesting, the next call makes a fresh instance, while holders of
// the old one keep it.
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
// This static registration hooks resetForTesting into the Services stage of process resets.
const ProcessResets::Registration kScenarioAdLoadsReset(ProcessResets::Stage::Services,
                                                     &ScenarioAdLoads::resetForTesting);
} // namespace

ErrorOr<void> ScenarioAdLoads::checkArguments(const std::vector<std::string>& arguments) {
    // Search commands are validated only by parseSearch, and all others by parse, whose parsed
    // value is discarded.
    if (auto search = parseSearch(arguments)) {
        if (search->hasError()) {
            return search->error();
        }
        return {};
    }
    if (auto parsed = parse(arguments); parsed.hasError()) {
        return parsed.error();
    }
    return {};
}

ErrorOr<void> ScenarioAdLoads::startLoad(const std::vector<std::string>& arguments) {
    // startSearchLoad parses the words again; this check only picks the route.
    if (parseSearch(arguments)) {
        return startSearchLoad(arguments);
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
        // rewardAds_ owns the ad; running_ holds only its address, for matching in the callbacks.
        rewardAds_.push_back(ad);
        running_.push_back(ad.get());
        // The ad is listed before loading, so an ending reported even during this call is erased.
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

// An empty list means success; otherwise the refusal names each pending load.
ErrorOr<void> ScenarioAdLoads::checkEveryLoadEnded() const {
    if (running_.empty()) {
        return {};
    }
    std::string loads;
    for (const NSObject* load : running_) {
        const auto* slot = dynamic_cast<const ZADSlot*>(load);
        const auto* reward = dynamic_cast<const ZADRewardBasedVideoAd*>(load);
        const auto* search = dynamic_cast<const ZADSearchBannerView*>(load);
        // Each entry is labelled by its type: a slot shows its unit and log name, and a search
        // banner shows its unit with "(search)". Anything else is labelled "(reward)", with an
        // empty unit if it is not a reward ad.
        loads += (loads.empty() ? "" : ", ") +
                 (slot     ? slot->adUnitID() + " (" + slot->adTypeLogName() + ")"
                  : search ? search->adUnitID() + " (search)"
                           : (reward ? reward->adUnitID() : std::string()) + " (reward)");
    }
    return refused("ad loads that have not ended: " + loads);
}

void ScenarioAdLoads::slotFinishedLoadingAdContent(ZADSlot& slot) {
    // Success and failure end a slot load alike; slot outcomes are not logged.
    loadEnded(slot);
}

void ScenarioAdLoads::slotDidFailToLoadAdContentWithError(ZADSlot& slot,
                                                          const std::shared_ptr<NSError>&) {
    loadEnded(slot);
}

void ScenarioAdLoads::loadEnded(ZADSlot& slot) {
    // std::erase removes every entry with this address, and does nothing if the slot was never
    // listed or has already ended.
    std::erase(running_, &slot);
}

void ScenarioAdLoads::rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd& ad) {
    std::erase(running_, &ad);
    EventLog::record("ad", "received " + ad.adUnitID() + " reward");
    // Shown as an application shows it once it is ready: over the screen on top.
    if (auto top = topScreen()) {
        // With no top screen, the ad stays loaded but is not shown.
        ad.presentFromRootViewController(top);
    }
}

void ScenarioAdLoads::rewardBasedVideoAdDidFailToLoadWithError(
    ZADRewardBasedVideoAd& ad, const std::shared_ptr<NSError>& error) {
    std::erase(running_, &ad);
    // A null error logs code 0 and an empty description.
    EventLog::record("ad", "failed " + ad.adUnitID() + " reward: error " +
                               std::to_string(error ? error->code() : 0) + " " +
                               (error ? error->localizedDescription() : std::string()));
}

void ScenarioAdLoads::rewardBasedVideoAdDidStartPlaying(ZADRewardBasedVideoAd& ad) {
    EventLog::record("ad", "started " + ad.adUnitID() + " reward");
}

void ScenarioAdLoads::rewardBasedVideoAdDidRewardUserWithReward(
    ZADRewardBasedVideoAd& ad, const std::shared_ptr<ZADAdReward>& reward) {
    std::ostringstream amount;
    amount << reward->amount();
    EventLog::record("ad", "reward " + ad.adUnitID() + ": " + amount.str() + " " + reward->type());
}

ErrorOr<void> ScenarioAdLoads::startSearchLoad(const std::vector<std::string>& arguments) {
    // startLoad calls this only when parseSearch recognised the words, so the optional holds a
    // value here.
    auto parsed = *parseSearch(arguments);
    if (parsed.hasError()) {
        return parsed.error();
    }
    const auto& [adSize, adUnit, query] = parsed.value();
    const auto top = topScreen();
    if (!top) {
        // When refused, no banner is created or added to running_.
        return refused("there is no screen to place the search banner on");
    }
    // Across the top of the screen, below the status bar; a fluid banner starts one point
    // tall (with no area its ads would be hidden) and grows with them.
    const CGRect area = top->view()->bounds();
    const CGFloat statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
    // The origin is x 0 and y equal to the status bar's height.
    auto banner = ZADSearchBannerView::initWithAdSizeOrigin(adSize, CGPointMake(0, statusBar));
    const bool fluid = ZADAdSizeIsEqual(adSize, kZADAdSizeFluid);
    if (fluid) {
        banner->setFrame(CGRectMake(0, statusBar, area.size.width, 1));
    }
    banner->setDelegate(std::static_pointer_cast<ZADBannerViewDelegate>(self<ScenarioAdLoads>()));
    banner->setAdSizeDelegate(std::static_pointer_cast<ZADAdSizeDelegate>(self<ScenarioAdLoads>()));
    banner->setRootViewController(top);
    banner->setAdUnitID(adUnit);
    // The view keeps the banner on screen, and searchBanners_ keeps it alive even if it is removed
    // from the view.
    top->view()->addSubview(banner);
    searchBanners_.push_back(banner);
    running_.push_back(banner.get());
    // A fluid banner loads with the dynamic-height search request; fixed sizes use the plain
    // search request.
    if (fluid) {
        auto request = ZADDynamicHeightSearchRequest::request();
        request->setQuery(query);
        banner->loadRequest(request);
    } else {
        auto request = ZADSearchRequest::request();
        request->setQuery(query);
        banner->loadRequest(request);
    }
    return {};
}

void ScenarioAdLoads::adViewDidReceiveAd(ZADBannerView& bannerView) {
    // This delegate is set only on search banners in this code, so every banner is logged as
    // "search".
    std::erase(running_, &bannerView);
    EventLog::record("ad", "received " + bannerView.adUnitID() + " search");
}

void ScenarioAdLoads::adViewDidFailToReceiveAdWithError(ZADBannerView& bannerView,
                                                        const std::shared_ptr<NSError>& error) {
    std::erase(running_, &bannerView);
    EventLog::record("ad", "failed " + bannerView.adUnitID() + " search: error " +
                               std::to_string(error ? error->code() : 0) + " " +
                               (error ? error->localizedDescription() : std::string()));
}

void ScenarioAdLoads::adViewWillChangeAdSizeTo(ZADBannerView& bannerView, ZADAdSize size) {
    const CGRect frame = bannerView.frame();
    // Keeps the origin and width and takes the new height, never below 1 point: a change to height
    // 0 gives 1, and a change to 180 gives 180.
    bannerView.setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width,
                                   std::max<CGFloat>(1, size.size.height)));
    std::ostringstream height;
    height << size.size.height;
    EventLog::record("ad", "search " + bannerView.adUnitID() + " height " + height.str());
}
