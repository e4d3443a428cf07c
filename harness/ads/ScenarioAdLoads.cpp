/*
 * Turns a scenario's ad-load words into ad loads and keeps an account of which loads have ended.
 * checkArguments and startLoad try the same parsers in the same order (search, native, zez-banner,
 * then the general formats), so words the first accepts are words the second starts. startLoad
 * builds the ad object, makes the shared instance its delegate, records it through started, and
 * then asks for the load. The delegate callbacks call loadEnded and, for some formats, write to
 * the "ad" event log or show the ad. The instance is created lazily and dropped at the harness-ads
 * reset stage; checkEveryLoadEnded names any loads still running.
 */
#include "harness/ads/ScenarioAdLoads.h"

#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADDynamicHeightSearchRequest.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADSearchRequest.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeExpressAdView.h"
#include "ads/formats/public/ZADRewardBasedVideoAd.h"
#include "ads/formats/public/ZADSearchBannerView.h"
#include "ads/render/public/ZADAdReward.h"
#include "harness/ads/HarnessAdsResetStage.h"
#include "harness/ads/ScenarioNativeAdScreen.h"
#include "harness/ads/ScenarioZEZBannerLoads.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/EventLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
    // Splits at the first 'x'. "320x50" gives width 320 and height 50, while "320x50x1" fails
    // because its height part "50x1" does not parse wholly.
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto side = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        // from_chars accepts no '+' and no spaces, and the end check refuses trailing characters.
        // An empty side fails to parse, and a minus sign parses but then fails value < 1.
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

// The top screen of the key window, as an application presents from.
std::shared_ptr<UIViewController> keyWindowTopScreen() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    // Follows the presented chain to the screen currently on top; returns null when there is no
    // key window or no root view controller.
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    return top;
}

// The native ad types of "native UNIT TYPES": "1" content and "2" app-install, separated
// by commas, each once.
ErrorOr<std::vector<std::string>> nativeAdTypes(const std::vector<std::string>& arguments) {
    const auto refusal = refused("native takes the ad unit, then its ad types separated by "
                                 "commas (1 content, 2 app-install)");
    // arguments[0] is not checked here; callers reach this only after matching "native".
    if (arguments.size() != 3 || arguments[2].empty()) {
        return refusal;
    }
    std::vector<std::string> types;
    std::string_view rest(arguments[2]);
    while (true) {
        const auto comma = rest.find(',');
        // Each item runs up to the next comma. A list of both types gives two entries, the same
        // type twice is refused, and a trailing comma is refused because its last item is empty.
        const std::string type(rest.substr(0, comma));
        if ((type != ZADAdLoader::kAdLoaderAdTypeNativeContent &&
             type != ZADAdLoader::kAdLoaderAdTypeNativeAppInstall) ||
            std::find(types.begin(), types.end(), type) != types.end()) {
            return refusal;
        }
        types.push_back(type);
        if (comma == std::string_view::npos) {
            return types;
        }
        rest.remove_prefix(comma + 1);
    }
}

// A banner's, a native express ad's, an interstitial's or a rewarded video ad's load: its
// format, the banner's or the native express ad's size and the ad unit.
struct FormatLoad {
    enum Format { Banner, NativeExpress, Interstitial, Reward } format;
    CGSize size;
    std::string adUnit;
};

ErrorOr<FormatLoad> parse(const std::vector<std::string>& arguments) {
    // Interstitial and reward take only the ad unit; banner and native-express take a size and
    // then the unit. Any other word count or format falls to the general refusal.
    if (arguments.size() == 2 && arguments[0] == "interstitial") {
        return FormatLoad{FormatLoad::Interstitial, CGSizeZero, arguments[1]};
    }
    if (arguments.size() == 2 && arguments[0] == "reward") {
        return FormatLoad{FormatLoad::Reward, CGSizeZero, arguments[1]};
    }
    if (arguments.size() == 3 && (arguments[0] == "banner" || arguments[0] == "native-express")) {
        const bool banner = arguments[0] == "banner";
        if (const auto size = bannerSize(arguments[1])) {
            return FormatLoad{banner ? FormatLoad::Banner : FormatLoad::NativeExpress, *size,
                              arguments[2]};
        }
        return refused("'" + arguments[1] + "' is not a " +
                       (banner ? "banner" : "native express ad") + " size WxH (sides of 1 to " +
                       std::to_string(kLongestSide) + " points)");
    }
    return refused(
        "the format is \"banner WxH\", \"native-express WxH\", \"interstitial\" or "
        "\"reward\", then the ad unit; or \"search WxH|fluid\", the ad unit and the query (for "
        "fluid, then the number of ads if wanted); or "
        "\"native\", the ad unit and its ad types");
}

// A search banner's load. adSize is kZADAdSizeFluid or one made from a WxH size.
struct SearchLoad {
    ZADAdSize adSize;
    std::string adUnit;
    std::string query;
    // How many ads a fluid banner's page asks for; the page's own number when none.
    std::optional<long> numberOfAds;
};

constexpr long kMostSearchAds = 10;

// "search", a banner size or "fluid", the ad unit and the query, and for "fluid" the number
// of ads if given; nothing for other words.
std::optional<ErrorOr<SearchLoad>> parseSearch(const std::vector<std::string>& arguments) {
    // Anything not shaped like a search command gives nullopt so the caller tries the other forms.
    // "search" with three or six words therefore ends up in parse and gets its general refusal.
    if ((arguments.size() != 4 && arguments.size() != 5) || arguments[0] != "search") {
        return std::nullopt;
    }
    if (arguments[1] == "fluid") {
        SearchLoad load{kZADAdSizeFluid, arguments[2], arguments[3], std::nullopt};
        if (arguments.size() == 5) {
            long number = 0;
            const std::string& text = arguments[4];
            // For example "5" asks for five ads, while "0", "11" and "5a" are refused.
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), number);
            if (error != std::errc() || end != text.data() + text.size() || number < 1 ||
                number > kMostSearchAds) {
                return refused("'" + text + "' is not a number of ads from 1 to " +
                               std::to_string(kMostSearchAds));
            }
            load.numberOfAds = number;
        }
        return load;
    }
    // A fixed-size search banner takes exactly four words.
    if (arguments.size() == 5) {
        return refused("only a fluid search banner takes a number of ads");
    }
    if (const auto size = bannerSize(arguments[1])) {
        return SearchLoad{ZADAdSizeMakeFromSize(*size), arguments[2], arguments[3], std::nullopt};
    }
    return refused("'" + arguments[1] + "' is not a search banner size WxH (sides of 1 to " +
                   std::to_string(kLongestSide) + " points) or fluid");
}

constexpr size_t kMostZEZSizes = 8;

// "zez-banner W1xH1,W2xH2,... UNIT": the sizes a ZEZ banner offers, the first its own.
ErrorOr<std::vector<CGSize>> zezBannerSizes(const std::vector<std::string>& arguments) {
    std::vector<CGSize> sizes;
    // getline splits on commas, so "320x50,300x250" gives two sizes. A ninth item is refused once
    // eight are in. An empty item from a leading or doubled comma fails bannerSize, while a
    // trailing comma yields no item at all.
    std::stringstream list(arguments[1]);
    for (std::string item; std::getline(list, item, ',');) {
        const auto size = bannerSize(item);
        if (!size || sizes.size() == kMostZEZSizes) {
            return refused("'" + arguments[1] + "' is not a list of up to " +
                           std::to_string(kMostZEZSizes) + " banner sizes WxH,WxH");
        }
        sizes.push_back(*size);
    }
    // An empty list yields no item, so it lands here.
    if (sizes.empty()) {
        return refused("a ZEZ banner needs at least one size");
    }
    return sizes;
}

bool isZEZBanner(const std::vector<std::string>& arguments) {
    // Only the three-word form is recognised; other word counts fall through to parse's general
    // refusal.
    return arguments.size() == 3 && arguments[0] == "zez-banner";
}
} // namespace

std::shared_ptr<ScenarioAdLoads> ScenarioAdLoads::sharedInstance() {
    auto& loads = installedLoads();
    if (!loads) {
        // Created on first use. After resetForTesting, the next call makes a fresh instance with
        // no loads on record.
        loads = make<ScenarioAdLoads>();
    }
    return loads;
}

void ScenarioAdLoads::resetForTesting() {
    installedLoads().reset();
}

namespace {
// A search page may resize its ads as often as it likes; the account takes so many of one
// banner's heights.
constexpr int kSearchHeightLinesPerBanner = 20;

const ProcessResets::Registration kScenarioAdLoadsReset(kHarnessAdsResetStage,
                                                        &ScenarioAdLoads::resetForTesting);
} // namespace

ErrorOr<void> ScenarioAdLoads::checkArguments(const std::vector<std::string>& arguments) {
    // Each form is only validated here and nothing is created, so words can be vetted before
    // startLoad runs them.
    if (auto search = parseSearch(arguments)) {
        if (search->hasError()) {
            return search->error();
        }
        return {};
    }
    if (!arguments.empty() && arguments[0] == "native") {
        if (auto types = nativeAdTypes(arguments); types.hasError()) {
            return types.error();
        }
        return {};
    }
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
    // startSearchLoad parses again and relies on this check having returned a value.
    if (parseSearch(arguments)) {
        return startSearchLoad(arguments);
    }
    if (!arguments.empty() && arguments[0] == "native") {
        auto types = nativeAdTypes(arguments);
        if (types.hasError()) {
            return types.error();
        }
        startNativeLoad(arguments[1], types.value());
        return {};
    }
    if (isZEZBanner(arguments)) {
        auto sizes = zezBannerSizes(arguments);
        if (sizes.hasError()) {
            return sizes.error();
        }
        // ZEZ banners go to their own shared loader and are not recorded in this account.
        ScenarioZEZBannerLoads::sharedInstance()->startLoad(sizes.value(), arguments[2]);
        return {};
    }
    auto parsed = parse(arguments);
    if (parsed.hasError()) {
        return parsed.error();
    }
    const auto& [format, size, adUnit] = parsed.value();
    if (format == FormatLoad::NativeExpress) {
        return startNativeExpressLoad(size, adUnit);
    }
    // The shared_ptr to this object becomes each ad's delegate, cast to the delegate type that ad
    // expects.
    const auto loads = self<ScenarioAdLoads>();
    if (format == FormatLoad::Reward) {
        auto ad = ZADRewardBasedVideoAd::init();
        ad->setDelegate(std::static_pointer_cast<ZADRewardBasedVideoAdDelegate>(loads));
        // Recorded before the load is asked for, so a callback that arrives during the load call
        // finds its entry. In the other order, loadEnded would erase nothing and the entry would
        // stay running.
        started(ad, adUnit + " (reward)");
        ad->loadRequestWithAdUnitID(ZADRequest::request(), adUnit);
        return {};
    }
    if (format == FormatLoad::Interstitial) {
        auto interstitial = ZADInterstitial::initWithAdUnitID(adUnit);
        interstitial->setDelegate(std::static_pointer_cast<ZADInterstitialDelegate>(loads));
        started(interstitial, adUnit + " (interstitial)");
        interstitial->loadRequest(ZADRequest::request());
        return {};
    }
    // Off screen, as an application loads a banner before it places it; its root screen is
    // the one it would be shown on.
    auto banner = ZADBannerView::initWithAdSize(ZADAdSizeMakeFromSize(size));
    banner->setDelegate(std::static_pointer_cast<ZADBannerViewDelegate>(loads));
    banner->setRootViewController(keyWindowTopScreen());
    banner->setAdUnitID(adUnit);
    // Names such as "unit (banner 320x50)" are what checkEveryLoadEnded reports.
    started(banner, adUnit + " (banner " + std::to_string(std::lround(size.width)) + "x" +
                        std::to_string(std::lround(size.height)) + ")");
    banner->loadRequest(ZADRequest::request());
    return {};
}

void ScenarioAdLoads::started(std::shared_ptr<NSObject> load, std::string name) {
    // running_ matches callbacks by raw address. loads_ holds the shared_ptr, so every started ad
    // object stays alive, even after its load ended, for as long as this instance keeps it.
    running_.emplace_back(load.get(), std::move(name));
    loads_.push_back(std::move(load));
}

void ScenarioAdLoads::loadEnded(const NSObject& load) {
    // Removes every entry for that object; an unknown object, or a second callback for the same
    // one, changes nothing.
    std::erase_if(running_, [&load](const auto& running) { return running.first == &load; });
}

ErrorOr<void> ScenarioAdLoads::checkEveryLoadEnded() const {
    if (running_.empty()) {
        return {};
    }
    std::string loads;
    for (const auto& running : running_) {
        // For example, two running loads give "ad loads that have not ended: u1 (reward), u2
        // (banner 320x50)".
        loads += (loads.empty() ? "" : ", ") + running.second;
    }
    return refused("ad loads that have not ended: " + loads);
}

void ScenarioAdLoads::interstitialDidReceiveAd(ZADInterstitial& interstitial) {
    loadEnded(interstitial);
}

void ScenarioAdLoads::interstitialDidFailToReceiveAdWithError(ZADInterstitial& interstitial,
                                                              const std::shared_ptr<NSError>&) {
    loadEnded(interstitial);
}

void ScenarioAdLoads::rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd& ad) {
    loadEnded(ad);
    // The ad is logged and then presented over the top screen; with no top screen it is received
    // but not shown.
    EventLog::record("ad", "received " + ad.adUnitID() + " reward");
    // Shown as an application shows it once it is ready: over the screen on top.
    if (auto top = keyWindowTopScreen()) {
        ad.presentFromRootViewController(top);
    }
}

void ScenarioAdLoads::rewardBasedVideoAdDidFailToLoadWithError(
    ZADRewardBasedVideoAd& ad, const std::shared_ptr<NSError>& error) {
    loadEnded(ad);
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
    // Callers pass only words that parseSearch recognised, so the optional holds a value here.
    auto parsed = *parseSearch(arguments);
    if (parsed.hasError()) {
        return parsed.error();
    }
    const auto& [adSize, adUnit, query, numberOfAds] = parsed.value();
    const auto top = keyWindowTopScreen();
    if (!top) {
        return refused("there is no screen to place the search banner on");
    }
    // Across the top of the screen, below the status bar; a fluid banner starts one point
    // tall (with no area its ads would be hidden) and grows with them.
    const CGRect area = top->view()->bounds();
    const CGFloat statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
    // With a 20-point status bar, a fluid banner starts at (0, 20), the screen's width wide and
    // one point tall. A fixed size keeps the frame its ad size gives.
    auto banner = ZADSearchBannerView::initWithAdSizeOrigin(adSize, CGPointMake(0, statusBar));
    const bool fluid = ZADAdSizeIsEqual(adSize, kZADAdSizeFluid);
    if (fluid) {
        banner->setFrame(CGRectMake(0, statusBar, area.size.width, 1));
    }
    banner->setDelegate(std::static_pointer_cast<ZADBannerViewDelegate>(self<ScenarioAdLoads>()));
    // Only search banners get the size delegate, so adViewWillChangeAdSizeTo sees only them.
    banner->setAdSizeDelegate(std::static_pointer_cast<ZADAdSizeDelegate>(self<ScenarioAdLoads>()));
    banner->setRootViewController(top);
    banner->setAdUnitID(adUnit);
    // Placed on screen before loading, unlike plain banners, which load off screen.
    top->view()->addSubview(banner);
    started(banner, adUnit + " (search)");
    if (fluid) {
        auto request = ZADDynamicHeightSearchRequest::request();
        request->setQuery(query);
        if (numberOfAds) {
            request->setNumberOfAds(*numberOfAds);
        }
        banner->loadRequest(request);
    } else {
        auto request = ZADSearchRequest::request();
        request->setQuery(query);
        banner->loadRequest(request);
    }
    return {};
}

ErrorOr<void> ScenarioAdLoads::startNativeExpressLoad(CGSize size, const std::string& adUnit) {
    const auto top = keyWindowTopScreen();
    if (!top) {
        return refused("there is no screen to place the native express ad on");
    }
    // Centred across the top of the screen, below the status bar, as an application places
    // one in its content.
    const CGFloat statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
    // A 375-point screen and a 320-point ad give a left edge of 27.5; an ad wider than the screen
    // starts at 0.
    const CGFloat left = std::max<CGFloat>(0, (top->view()->bounds().size.width - size.width) / 2);
    auto view = ZADNativeExpressAdView::initWithAdSizeOrigin(ZADAdSizeMakeFromSize(size),
                                                             CGPointMake(left, statusBar));
    view->setDelegate(
        std::static_pointer_cast<ZADNativeExpressAdViewDelegate>(self<ScenarioAdLoads>()));
    view->setRootViewController(top);
    view->setAdUnitID(adUnit);
    top->view()->addSubview(view);
    started(view, adUnit + " (native express " + std::to_string(std::lround(size.width)) + "x" +
                      std::to_string(std::lround(size.height)) + ")");
    view->loadRequest(ZADRequest::request());
    return {};
}

void ScenarioAdLoads::nativeExpressAdViewDidReceiveAd(ZADNativeExpressAdView& adView) {
    loadEnded(adView);
}

void ScenarioAdLoads::nativeExpressAdViewDidFailToReceiveAdWithError(
    ZADNativeExpressAdView& adView, const std::shared_ptr<NSError>&) {
    loadEnded(adView);
}

void ScenarioAdLoads::adViewDidReceiveAd(ZADBannerView& bannerView) {
    loadEnded(bannerView);
    // Only search banners are logged when their ad arrives; plain banners just end their load.
    if (dynamic_cast<ZADSearchBannerView*>(&bannerView)) {
        EventLog::record("ad", "received " + bannerView.adUnitID() + " search");
    }
}

void ScenarioAdLoads::adViewDidFailToReceiveAdWithError(ZADBannerView& bannerView,
                                                        const std::shared_ptr<NSError>& error) {
    loadEnded(bannerView);
    if (!dynamic_cast<ZADSearchBannerView*>(&bannerView)) {
        return;
    }
    EventLog::record("ad", "failed " + bannerView.adUnitID() + " search: error " +
                               std::to_string(error ? error->code() : 0) + " " +
                               (error ? error->localizedDescription() : std::string()));
}

void ScenarioAdLoads::startNativeLoad(const std::string& adUnit,
                                      const std::vector<std::string>& adTypes) {
    auto loader = ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions(
        adUnit, keyWindowTopScreen(), adTypes, {});
    loader->setDelegate(
        std::static_pointer_cast<ZADNativeAppInstallAdLoaderDelegate>(self<ScenarioAdLoads>()));
    // Recorded under the loader, which is the object the loader callbacks pass back to loadEnded.
    started(loader, adUnit + " (native)");
    loader->loadRequest(ZADRequest::request());
}

void ScenarioAdLoads::adLoaderDidFailToReceiveAdWithError(ZADAdLoader& adLoader,
                                                          const std::shared_ptr<NSError>& error) {
    loadEnded(adLoader);
    EventLog::record("ad", "failed " + adLoader.adUnitID() + " native: error " +
                               std::to_string(error ? error->code() : 0) + " " +
                               (error ? error->localizedDescription() : std::string()));
}

void ScenarioAdLoads::adViewWillChangeAdSizeTo(ZADBannerView& bannerView, ZADAdSize size) {
    const CGRect frame = bannerView.frame();
    // The frame keeps its origin and width and takes the new height, never below one point: a
    // height of 0 becomes 1, so the banner keeps an area.
    bannerView.setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width,
                                   std::max<CGFloat>(1, size.size.height)));
    // Heights 50, 50, 80 log two lines, because the repeat is skipped. Each new height counts one
    // line. The 21st change logs the notice instead and sets lines to 21, after which every change
    // returns at once.
    auto& [lastHeight, lines] = searchHeights_[&bannerView];
    if (lastHeight == size.size.height || lines > kSearchHeightLinesPerBanner) {
        return;
    }
    lastHeight = size.size.height;
    if (++lines > kSearchHeightLinesPerBanner) {
        EventLog::record("ad", "search " + bannerView.adUnitID() + " heights: more than " +
                                   std::to_string(kSearchHeightLinesPerBanner) +
                                   ", the rest are not logged");
        return;
    }
    std::ostringstream height;
    height << size.size.height;
    EventLog::record("ad", "search " + bannerView.adUnitID() + " height " + height.str());
}

void ScenarioAdLoads::adLoaderDidReceiveNativeAppInstallAd(
    ZADAdLoader& adLoader, const std::shared_ptr<ZADNativeAppInstallAd>& nativeAd) {
    // The loader's load ends at the first ad. Every ad that arrives is logged and shown on the one
    // native ad screen.
    nativeAdArrived(adLoader, "app-install", nativeAd->headline());
    nativeAdScreen()->showAppInstallAd(nativeAd);
}

void ScenarioAdLoads::adLoaderDidReceiveNativeContentAd(
    ZADAdLoader& adLoader, const std::shared_ptr<ZADNativeContentAd>& nativeAd) {
    nativeAdArrived(adLoader, "content", nativeAd->headline());
    nativeAdScreen()->showContentAd(nativeAd);
}

void ScenarioAdLoads::nativeAdArrived(ZADAdLoader& adLoader, const std::string& kind,
                                      const std::string& headline) {
    loadEnded(adLoader);
    EventLog::record("ad", "received " + adLoader.adUnitID() + " native " + kind + ": " + headline);
}

const std::shared_ptr<ScenarioNativeAdScreen>& ScenarioAdLoads::nativeAdScreen() {
    if (!nativeAdScreen_) {
        // Made and presented once, on the first ad. With no top screen it is still made but never
        // presented, and later calls do not try again.
        nativeAdScreen_ = ScenarioNativeAdScreen::init();
        // Over the screen on top, as an application shows a screen of its own.
        if (auto top = keyWindowTopScreen()) {
            top->presentViewControllerAnimatedCompletion(nativeAdScreen_, false, nullptr);
        }
    }
    return nativeAdScreen_;
}
