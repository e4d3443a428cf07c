// mixphotos: starts the collage app headless on a home folder and a photo library, plays
// a scenario (the bundled demo by default) and exits when it ends.
#include "app/AppClasses.h"
#include "app/RZCommonConfig.h"
#include "app/categories/UIView+UIViewx.h"
#include "cli/ProgramOptions.h"
#include "harness/ScenarioRunner.h"
#include "harness/ads/ScenarioAdContainer.h"
#include "harness/ads/ScenarioAdLoads.h"
#include "harness/ads/ScenarioPaintedBanner.h"
#include "harness/ads/ScenarioPlayingVideo.h"
#include "harness/ads/ScenarioPurchases.h"
#include "harness/ads/ScenarioZEZBannerLoads.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessEnvironment.h"
#include "platform/base/TerminationSignals.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/WebKitHomeContext.h"
#include "platform/webkit/WebKitStorageBudget.h"
#include "services/advertise/AdServerHost.h"
#include "services/rateprompt/RatePrompt.h"
#include "services/storelookup/StoreLookupService.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
int badInvocation(const std::string& message) {
    std::fprintf(stderr, "mixphotos: %s\nTry 'mixphotos --help' for more information.\n",
                 message.c_str());
    return ScenarioRunner::kExitBadScenario;
}

// The app's version, as its bundle gives it.
std::string bundleVersion() {
    const auto version =
        NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString");
    return version.string() ? *version.string() : "(no version: the app bundle is missing)";
}

std::filesystem::path programDirectory() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

void printConfiguration() {
    auto config = RZCommonConfig::shareInstance();
    std::string devices;
    for (const auto& device : config->adTestDevices()) {
        devices += (devices.empty() ? "" : ", ") + device;
    }
    const std::pair<const char*, std::string> lines[] = {
        {"liteAppId", config->liteAppId()},
        {"proAppId", config->proAppId()},
        {"fadebackEmail", config->fadebackEmail()},
        {"artistId", config->artistId()},
        {"adTestDevices", devices},
        {"shouldShowMoreAppsInSettings", config->shouldShowMoreAppsInSettings() ? "YES" : "NO"},
        {"shouldShowFullscreenAdFromBackgroundToForeground",
         config->shouldShowFullscreenAdFromBackgroundToForeground() ? "YES" : "NO"},
        {"enableBannerViewAnimation", config->enableBannerViewAnimation() ? "YES" : "NO"},
        {"viewAppearUntilPromptRate", std::to_string(config->viewAppearUntilPromptRate())},
        {"viewAppearUntilShowInterstitialAd",
         std::to_string(config->viewAppearUntilShowInterstitialAd())},
        {"vazerBannerAdID", config->vazerBannerAdID()},
        {"vazerInterstitialAdID", config->vazerInterstitialAdID()},
        {"vazerNativeExpressAdID", config->vazerNativeExpressAdID()},
    };
    for (const auto& [name, value] : lines) {
        std::printf("config %s = %s\n", name, value.c_str());
    }
    std::fflush(stdout);
}

// Commands that read the app's own state, beside the harness's built-in ones.
void addAppCommands(ScenarioRunner& runner) {
    runner.addCommand("config", {0, 0, "config", [](const auto&, ScenarioRunner::Next next, auto) {
                                     printConfiguration();
                                     next();
                                 }});
    // A significant event of the rating prompt, as a base screen's appearance logs it.
    runner.addCommand("event", {0, 0, "event", [](const auto&, ScenarioRunner::Next next, auto) {
                                    RatePrompt::sharedInstance()->logEvent(false);
                                    next();
                                }});
    runner.addCommand(
        "tip", {1, 1, "tip TEXT", [](const auto& arguments, ScenarioRunner::Next next, auto) {
                    RZCommonConfig::shareInstance()->showTipViewWithMessage(arguments[0]);
                    next();
                }});
    // One ad load through a slot of its own; the scenario goes on while it runs, and fails
    // at its end if the load has not ended by then.
    runner.addCommand(
        "ad-load", {2, 5, ScenarioAdLoads::kUsage,
                    [](const auto& arguments, ScenarioRunner::Next next, auto fail) {
                        if (auto started = ScenarioAdLoads::sharedInstance()->startLoad(arguments);
                            started.hasError()) {
                            fail(started.error()->localizedDescription());
                            return;
                        }
                        next();
                    },
                    &ScenarioAdLoads::checkArguments});
    runner.addEndCheck([] { return ScenarioAdLoads::sharedInstance()->checkEveryLoadEnded(); });
    runner.addEndCheck(
        [] { return ScenarioZEZBannerLoads::sharedInstance()->checkEveryLoadEnded(); });
    // A banner container around a plain test screen, over the screen on top.
    runner.addCommand("ad-container",
                      {3, 3, ScenarioAdContainer::kUsage,
                       [](const auto& arguments, ScenarioRunner::Next next, auto fail) {
                           if (auto shown = ScenarioAdContainer::show(arguments);
                               shown.hasError()) {
                               fail(shown.error()->localizedDescription());
                               return;
                           }
                           next();
                       },
                       &ScenarioAdContainer::checkArguments});
    // A banner's impression may be counted before its page is painted: a shot of it waits
    // for the picture.
    runner.addWaitForCommand("wait-for-painted-banner", ScenarioPaintedBanner::kUsage,
                             &ScenarioPaintedBanner::isOnScreen, ScenarioPaintedBanner::kAwaited);
    // A shot of a screen whose banner may not come (no ad server) waits for one that did.
    runner.addWaitForCommand(
        "wait-for-painted-banner-if-shown", ScenarioPaintedBanner::kIfShownUsage,
        &ScenarioPaintedBanner::isOnScreenOrAbsent, ScenarioPaintedBanner::kIfShownAwaited);
    // Likewise a native ad's overlay, shown when its ad's page asks.
    runner.addWaitForCommand(
        "wait-for-painted-native-page", ScenarioPaintedBanner::kNativePageUsage,
        &ScenarioPaintedBanner::isNativePageOnScreen, ScenarioPaintedBanner::kNativePageAwaited);
    // Likewise a page on the screen on top: an expanded ad, a landing page.
    runner.addWaitForCommand("wait-for-painted-page", ScenarioPaintedBanner::kPageUsage,
                             &ScenarioPaintedBanner::isPageOnTopScreen,
                             ScenarioPaintedBanner::kPageAwaited);
    // A video ad's impression may come before or after its clip starts: a shot of the clip
    // playing waits for it, one of an ad without a video does not.
    runner.addWaitForCommand("wait-for-playing-video-if-shown", ScenarioPlayingVideo::kIfShownUsage,
                             &ScenarioPlayingVideo::isOnTopScreenOrAbsent,
                             ScenarioPlayingVideo::kIfShownAwaited);
    // The engine's default purchase flow, with the scenario delivering what is bought.
    runner.addCommand("purchase-flow", {1, 1, ScenarioPurchases::kUsage,
                                        [](const auto&, ScenarioRunner::Next next, auto) {
                                            ScenarioPurchases::enableDefaultPurchaseFlow();
                                            next();
                                        },
                                        &ScenarioPurchases::checkArguments});
    runner.addCommand("tree", {0, 0, "tree", [](const auto&, ScenarioRunner::Next next, auto fail) {
                                   auto window = UIApplication::sharedApplication()->keyWindow();
                                   if (!window) {
                                       fail("there is no key window");
                                       return;
                                   }
                                   std::fputs(UIViewx::recursiveDescription(*window).c_str(),
                                              stdout);
                                   std::fflush(stdout);
                                   next();
                               }});
}
} // namespace

int main(int argc, char** argv) {
    // The signals that end the program are handled before any thread starts (each inherits
    // the mask), and one a relaunch held across its exec comes in here.
    TerminationSignals::install();
    // The main run loop is made here, before any other thread starts: the thread that makes
    // it is the main one, and a worker posting to it first (the ad server's host looked up
    // on the pool) would otherwise take that place.
    NSRunLoop::mainRunLoop();
    // The app's bundle lies beside the program, under the name the build gave it.
    NSBundle::setDefaultMainBundlePath((programDirectory() / MP_BUNDLE_NAME).string());
    // The variables the frameworks' starts would write while threads run, written now.
    ProcessEnvironment::prepare();
    auto parsed = ProgramOptions::parse(argc, argv, bundleVersion());
    if (parsed.hasError()) {
        return badInvocation(parsed.error()->localizedDescription());
    }
    if (!parsed.value().answer.empty()) {
        std::fputs(parsed.value().answer.c_str(), stdout);
        return 0;
    }
    const auto options = std::make_shared<const ProgramOptions>(std::move(parsed).value());
    std::string scriptPath = options->script.empty()
                                 ? (programDirectory() / "demo" / "main.scenario").string()
                                 : options->script;
    auto script = ScenarioScript::load(scriptPath);
    if (script.hasError()) {
        return badInvocation(script.error()->localizedDescription());
    }
    ScenarioRunner runner(
        {options->shots, options->resumeAtLine, [options](int line) { options->relaunch(line); }});
    addAppCommands(runner);
    if (auto valid = runner.validate(script.value()); valid.hasError()) {
        return badInvocation(scriptPath + ": " + valid.error()->localizedDescription());
    }

    std::error_code ec;
    std::filesystem::create_directories(options->home, ec);
    if (!std::filesystem::is_directory(options->home, ec)) {
        return badInvocation("cannot use " + options->home + " as the home folder");
    }
    NSSetHomeDirectory(options->home);
    // GStreamer's cache of its plugins, remade when missing, would go to the user's own
    // folders; in the home's caches it is the program's and its web processes' (they
    // inherit it), like every other file they write. Set before the threads below start.
    const std::string gstreamerRegistry = stringByAppendingPathComponent(
        NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true).front(),
        "gstreamer-registry.bin");
    setenv("GST_REGISTRY", gstreamerRegistry.c_str(), 0);
    // So would WebKit's processes' temporary files (a page's Blobs) go to the user's
    // temporary folder, outside every bound: they go to the home's, counted in its web
    // storage budget (WebKit's processes take TMPDIR as they start).
    WebKitStorageBudget::useTemporaryFolder(
        stringByAppendingPathComponent(NSTemporaryDirectory(), WebKitHomeContext::kFolderName));
    // The user defaults are read off the main thread while the app starts up: the first
    // screen does not wait for a large preferences file (a first use meanwhile waits for
    // this read rather than making its own).
    // The look at what the home's web pages left, before the first web view needs it.
    WebKitHomeContext::prepareAhead();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [] { NSUserDefaults::standardUserDefaults(); });
    PHPhotoLibrary::configure(options->library, options->photosAccess);
    UIScreen::configureMainScreen(options->screen.size, options->screen.scale);
    if (!options->storeURL.empty()) {
        // Every store-side service asks this one; the rating prompt may exist already.
        StoreLookupService::setBaseURL(options->storeURL);
        SKProductsRequest::setStoreURL(options->storeURL);
        RatePrompt::sharedInstance()->storeLookup()->setBaseURL(options->storeURL);
    }
    auto adServer = AdServerHost::sharedInstance();
    if (!options->adServerURL.empty()) {
        adServer->setBaseURL(options->adServerURL);
    }
    adServer->checkOnce([](const std::string& message) {
        std::fprintf(stderr, "mixphotos: %s\n", message.c_str());
    });
    registerAppClasses();
    runner.startAfterLaunch(std::move(script).value());
    // Naming the delegate's class sets the app's configuration up; the banner's and the
    // interstitial's units are replaced after that, before the first screen asks for an ad.
    const std::string delegateClass = NSStringFromClass("AppDelegate");
    if (!options->bannerUnit.empty()) {
        RZCommonConfig::shareInstance()->setVazerBannerAdID(options->bannerUnit);
    }
    if (!options->interstitialUnit.empty()) {
        RZCommonConfig::shareInstance()->setVazerInterstitialAdID(options->interstitialUnit);
    }
    return UIApplicationMain(argc, argv, "", delegateClass);
}
