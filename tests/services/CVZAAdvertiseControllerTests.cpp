// The placement controller over the engine: the ads it makes and when, how arrivals reach
// the screens that asked, the interstitial's notification, showing it and its retry (the
// formats' own loading has tests of its own; here the engine's page never answers: arrivals
// are told as the formats tell them, or come from requests that carry their ad).
#include "services/advertise/CVAdvertiseViewController.h"
#include "services/advertise/CVZAAdvertiseController.h"
#include "services/housebanner/CVProVersionBanner.h"

#include "ads/core/public/ZADAdSize.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADNativeExpressAdView.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/formats/AdEngineProbe.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gtest/gtest.h>

namespace {

// The application whose window shows `root`.
class ActiveApplication : public UIApplicationDelegate {
public:
    explicit ActiveApplication(std::shared_ptr<UIWindow> window) : window_(std::move(window)) {}
    std::shared_ptr<UIWindow> window() const override { return window_; }

private:
    std::shared_ptr<UIWindow> window_;
};

// The controller whose ads are ready at once: each request carries its ad, no server asked,
// with a refresh interval for the banner.
class ControllerWithReadyAds : public CVZAAdvertiseController {
    NS_OBJECT(ControllerWithReadyAds)
public:
    static std::shared_ptr<ControllerWithReadyAds> init() { return make<ControllerWithReadyAds>(); }
    void loadNextInterstitial() { loadInterstitial(); }

protected:
    std::shared_ptr<ZADRequest> request() const override {
        auto request = FullScreenStage::readyAdRequest();
        auto extras =
            std::dynamic_pointer_cast<ZADExtras>(request->adNetworkExtrasFor("ZADExtras"));
        auto parameters = extras->additionalParameters().value_or(PlistValue::Dictionary{});
        parameters["_adHeaders"] =
            PlistValue(PlistValue::Dictionary{{"x-rozu-refresh-rate", PlistValue("30")}});
        extras->setAdditionalParameters(std::move(parameters));
        return request;
    }
};

class AdvertiseControllerTest : public ::testing::Test {
public:
    void SetUp() override {
        FakeWebViewEngine::install();
        UIApplication::sharedApplication()->launch(std::make_shared<ActiveApplication>(window));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        AdEngineProbe::startCorePage();
        corePage = FakeWebViewEngine::latest();
    }
    // The core page never loads here; ending its load lets the waiting ads go. An ad asked
    // for while it failed loads it again, and that load is ended too: a page still loading
    // and the engine waiting for it would hold each other past the test. An interstitial's
    // screen left up goes as the application would take it down.
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(postedObserver);
        if (AdEngineProbe::takeDownAdScreenOver(root)) {
            environment.fastForwardBy(1);
        }
        for (int attempt = 0; attempt < 3 && (attempt == 0 || corePage->isLoading()); ++attempt) {
            corePage->failLoad(
                NSURLErrorWithCode(NSURLErrorCannotConnectToHost, AdEngineProbe::corePageURL()));
            environment.runUntilIdle();
        }
        EXPECT_FALSE(corePage->isLoading());
    }

    std::shared_ptr<CVZAAdvertiseController> makeController() {
        CVAdvertiseController::configure({[this] {
                                              ++unitReads;
                                              return unit;
                                          },
                                          [this] { return interstitialUnit; },
                                          [this] { return nativeUnit; }, [] { return "555"; },
                                          [] {}});
        return CVZAAdvertiseController::init();
    }
    std::shared_ptr<ControllerWithReadyAds> makeControllerWithReadyAds() {
        makeController();
        return ControllerWithReadyAds::init();
    }
    // The controller's next interstitial, its page loaded: ready.
    void loadReadyInterstitial(ControllerWithReadyAds& controller) {
        controller.loadNextInterstitial();
        finishLatestPage();
        ASSERT_TRUE(controller.showInterstitialLoadingState());
    }
    // The page of the ad view made last finishes loading.
    void finishLatestPage() {
        environment.runUntilIdle();
        FakeWebViewEngine::latest()->finishLoad();
        environment.runUntilIdle();
    }
    // What the interstitial notification carried, in order.
    std::vector<bool> posted;
    // The house banner's picture as an earlier launch left it, for a phone's banner.
    static void cacheHouseBannerPicture() {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(320, 50), true, 2);
        auto picture = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_TRUE(NSData::writeToFileAtomically(
            *UIImageJPEGRepresentation(picture, 0.7),
            CVProVersionBanner::filePathInLibrary(CVProVersionBanner::kCacheFileName)));
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<NSObject> postedObserver =
        NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kAdvertiseZividoInterstitialNotification, nullptr, nullptr,
            [this](const NSNotification& note) {
                auto number = std::dynamic_pointer_cast<NSNumber>(note.object());
                ASSERT_NE(number, nullptr);
                posted.push_back(number->boolValue());
            });
    FakeWebViewEngine* corePage = nullptr;
    std::string unit = "pub-1/2";
    std::string interstitialUnit = "pub-1/3";
    std::string nativeUnit = "pub-1/4";
    int unitReads = 0;
};

TEST_F(AdvertiseControllerTest, TheSharedControllerIsTheEngineOneWithOurTestDevices) {
    CVAdvertiseController::resetForTesting();
    auto shared =
        std::dynamic_pointer_cast<CVZAAdvertiseController>(CVAdvertiseController::shareInstance());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(CVAdvertiseController::shareInstance(), shared);
    EXPECT_EQ(shared->testDevices(),
              (std::vector<std::string>{CVZAAdvertiseController::kTestDeviceID, "Simulator"}));
    EXPECT_EQ(shared->bannerView(), nullptr) << "nothing loads before it is asked";
    EXPECT_EQ(shared->interstitial(), nullptr);
}

TEST_F(AdvertiseControllerTest, TheBannerIsOneSmartBannerWithTheUnitConfiguredWhenItLoads) {
    UIScreen::configureMainScreen(CGSizeMake(375, 667), 2);
    auto controller = makeController();
    unit = "pub-1/9";
    controller->achieveBannerView([](const auto&) {});
    environment.runUntilIdle();
    const auto banner = controller->bannerView();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeSmartBannerPortrait));
    EXPECT_EQ(banner->adUnitID(), unit);
    EXPECT_EQ(banner->rootViewController(),
              std::static_pointer_cast<UIViewController>(controller->viewController()));
    EXPECT_EQ(banner->delegate(), controller);
    // Another screen asking and a new start keep the one banner.
    controller->achieveBannerView([](const auto&) {});
    controller->initAdvertise();
    EXPECT_EQ(controller->bannerView(), banner);
    EXPECT_EQ(unitReads, 1);
}

TEST_F(AdvertiseControllerTest, EachArrivalGoesToTheScreenThatAskedLast) {
    UIScreen::configureMainScreen(CGSizeMake(375, 667), 2);
    auto controller = makeController();
    std::vector<std::string> heard;
    std::shared_ptr<UIView> lastContainer;
    const auto screen = [&](std::string name) {
        return [&, name](const std::shared_ptr<UIView>& container) {
            heard.push_back(name);
            lastContainer = container;
        };
    };
    controller->achieveBannerView(screen("menu"));
    controller->achieveBannerView(screen("picker"));
    environment.runUntilIdle();
    EXPECT_TRUE(heard.empty()) << "no banner has arrived yet";

    const auto banner = controller->bannerView();
    banner->setFrame(CGRectMake(0, 7, 320, 50));
    controller->adViewDidReceiveAd(*banner);
    ASSERT_EQ(heard, std::vector<std::string>{"picker"});
    // A container as wide as the screen and as high as the banner, the banner centred
    // across it and kept where it was down it.
    EXPECT_EQ(lastContainer->frame(), CGRectMake(0, 0, 375, 50));
    EXPECT_EQ(banner->superview(), lastContainer);
    EXPECT_EQ(banner->frame(), CGRectMake(27.5, 7, 320, 50));
    EXPECT_EQ(banner->autoresizingMask(),
              UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    EXPECT_TRUE(controller->isBannerViewLoaded());

    // Once a banner is there, a screen that asks gets it at once; a refresh builds a new
    // container for it.
    controller->achieveBannerView(screen("menu"));
    EXPECT_EQ(lastContainer, controller->showBannerView());
    const auto first = lastContainer;
    controller->adViewDidReceiveAd(*banner);
    EXPECT_EQ(heard, (std::vector<std::string>{"picker", "menu", "menu"}));
    EXPECT_NE(lastContainer, first);
    EXPECT_EQ(banner->superview(), lastContainer);

    // A failure after a banner has loaded hands nothing and keeps the banner.
    controller->adViewDidFailToReceiveAdWithError(
        *banner, NSURLErrorWithCode(NSURLErrorTimedOut, "http://127.0.0.1/"));
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_TRUE(controller->isBannerViewLoaded());
}

TEST_F(AdvertiseControllerTest, ABannerFailureBeforeAnyBannerHandsOverTheHouseBannerIfItIsReady) {
    UIScreen::configureMainScreen(CGSizeMake(375, 667), 2);
    auto controller = makeController();
    std::vector<std::shared_ptr<UIView>> handed;
    const auto screen = [&](const std::shared_ptr<UIView>& container) {
        handed.push_back(container);
    };
    controller->achieveBannerView(screen);
    const auto banner = controller->bannerView();
    const auto error = NSURLErrorWithCode(NSURLErrorTimedOut, "http://127.0.0.1/");
    controller->adViewDidFailToReceiveAdWithError(*banner, error);
    EXPECT_TRUE(handed.empty()) << "no house banner picture yet";

    // With the picture an earlier launch cached, the start makes it ready without a lookup.
    cacheHouseBannerPicture();
    controller->initAdvertise();
    ASSERT_NE(controller->proVersionBanner()->proVersionImage(), nullptr);
    controller->adViewDidFailToReceiveAdWithError(*banner, error);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], controller->proVersionBanner()->proVersionBannerSuperView());
    EXPECT_EQ(controller->proVersionBanner()->upgradeProVersionView()->frame().size,
              CGSizeMake(320, 50));
    // A screen asking later gets it at once, until a banner has arrived.
    controller->achieveBannerView(screen);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1], handed[0]);
    controller->adViewDidReceiveAd(*banner);
    controller->adViewDidFailToReceiveAdWithError(*banner, error);
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[2], controller->showBannerView());
}

TEST_F(AdvertiseControllerTest, EveryStartReplacesTheInterstitialReadyOrNot) {
    auto controller = makeController();
    controller->initAdvertise();
    const auto first = controller->interstitial();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->adUnitID(), interstitialUnit);
    EXPECT_EQ(first->delegate(), controller);
    EXPECT_FALSE(controller->showInterstitialLoadingState()) << "its page never answered";
    controller->initAdvertise();
    EXPECT_NE(controller->interstitial(), first);
}

TEST_F(AdvertiseControllerTest, AShownInterstitialIsPostedAsNotReadyAndTheNextIsAskedForAtOnce) {
    auto controller = makeControllerWithReadyAds();
    loadReadyInterstitial(*controller);
    EXPECT_EQ(posted, std::vector<bool>{true});
    const auto shown = controller->interstitial();

    controller->showInterstitial(root);
    const auto shownOnScreen = AdEngineProbe::interstitialShownBy(root->presentedViewController());
    ASSERT_NE(shownOnScreen, nullptr);
    EXPECT_EQ(shownOnScreen, shown);
    EXPECT_TRUE(shown->hasBeenUsed());
    EXPECT_EQ(posted, (std::vector<bool>{true, false}));
    // The next one is asked for in the same step, while the shown one is up; its YES follows
    // when it loads.
    ASSERT_NE(controller->interstitial(), nullptr);
    EXPECT_NE(controller->interstitial(), shown);
    finishLatestPage();
    EXPECT_TRUE(controller->showInterstitialLoadingState());
    EXPECT_EQ(posted, (std::vector<bool>{true, false, true}));
}

TEST_F(AdvertiseControllerTest, WithoutAScreenTheInterstitialGoesOverTheTopMostOne) {
    auto controller = makeControllerWithReadyAds();
    auto over = UIViewController::init();
    root->presentViewControllerAnimatedCompletion(over, false, nullptr);
    loadReadyInterstitial(*controller);
    controller->showInterstitial(nullptr);
    EXPECT_TRUE(AdEngineProbe::interstitialShownBy(over->presentedViewController()));
}

// Whoever shows an "Ad" button while an interstitial is ready hears when it is ready no more:
// when a new start replaces it, and when its screen could not go up (the next is asked for).
// The banner's refreshes, stopped while a screen tried to go up, go on.
TEST_F(AdvertiseControllerTest, AReadyInterstitialReplacedOrNotShownIsPostedAsNotReady) {
    auto controller = makeControllerWithReadyAds();
    int banners = 0;
    controller->achieveBannerView([&](const std::shared_ptr<UIView>& container) {
        ++banners;
        root->view()->addSubview(container);
    });
    finishLatestPage();
    ASSERT_EQ(banners, 1);
    const auto bannerSlot = controller->bannerView()->slot();
    FakeWebViewEngine* bannerPage = FakeWebViewEngine::latest();
    ASSERT_TRUE(bannerSlot->wholeSlot()->isReloadTimerScheduled());

    loadReadyInterstitial(*controller);
    EXPECT_EQ(posted, std::vector<bool>{true});
    controller->loadNextInterstitial();
    EXPECT_EQ(posted, (std::vector<bool>{true, false}));

    finishLatestPage();
    ASSERT_TRUE(controller->showInterstitialLoadingState());
    const auto shown = controller->interstitial();
    // A screen that is not on show cannot present it.
    controller->showInterstitial(UIViewController::init());
    environment.runUntilIdle();
    EXPECT_EQ(posted, (std::vector<bool>{true, false, true, false}));
    EXPECT_NE(controller->interstitial(), shown);

    ASSERT_TRUE(bannerSlot->wholeSlot()->isReloadTimerScheduled());
    environment.fastForwardBy(bannerSlot->wholeSlot()->reloadInterval());
    bannerPage->finishLoad();
    environment.runUntilIdle();
    EXPECT_EQ(banners, 2) << "the banner refreshed";
}

TEST_F(AdvertiseControllerTest, AFailedInterstitialIsRequestedAgainOnce60SecondsLater) {
    // The retry's own ad neither fails nor finishes while the test watches it (less than its
    // page's render deadline): nothing else may replace it.
    auto controller = makeControllerWithReadyAds();
    controller->loadNextInterstitial();
    const auto failed = controller->interstitial();
    const auto error = NSURLErrorWithCode(NSURLErrorTimedOut, "http://127.0.0.1/");
    controller->interstitialDidFailToReceiveAdWithError(*failed, error);
    environment.fastForwardBy(30);
    // A second failure while the retry waits replaces the waiting retry: one request follows.
    controller->interstitialDidFailToReceiveAdWithError(*failed, error);
    environment.fastForwardBy(59);
    EXPECT_EQ(controller->interstitial(), failed);
    environment.fastForwardBy(1);
    const auto retried = controller->interstitial();
    EXPECT_NE(retried, failed);
    EXPECT_EQ(controller->interstitialErrorRetryTimer(), nullptr);
    environment.fastForwardBy(AdEngineProbe::renderDeadline() - 1);
    EXPECT_EQ(controller->interstitial(), retried) << "no second request";
}

TEST_F(AdvertiseControllerTest, ANewLoadCancelsAWaitingRetryThatWouldThrowAwayTheReadyOne) {
    auto controller = makeControllerWithReadyAds();
    controller->loadNextInterstitial();
    const auto error = NSURLErrorWithCode(NSURLErrorTimedOut, "http://127.0.0.1/");
    controller->interstitialDidFailToReceiveAdWithError(*controller->interstitial(), error);
    environment.fastForwardBy(30);

    loadReadyInterstitial(*controller);
    const auto ready = controller->interstitial();
    EXPECT_EQ(controller->interstitialErrorRetryTimer(), nullptr);
    environment.fastForwardBy(60);
    EXPECT_EQ(controller->interstitial(), ready);
    EXPECT_TRUE(controller->showInterstitialLoadingState());
}

TEST_F(AdvertiseControllerTest, AMissingNativeExpressUnitIsLoggedOnEveryAskAndNothingIsHanded) {
    nativeUnit.clear();
    auto controller = makeController();
    CapturedLog log;
    bool handed = false;
    controller->achieveNativeExpressView([&](const auto&) { handed = true; });
    controller->achieveNativeExpressView([&](const auto&) { handed = true; });
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"nativeExpressAdId  be nil", "nativeExpressAdId  be nil"}));
    EXPECT_FALSE(handed);
}

// The native placement: one full-width native express view of 80 points, made at the first
// ask with the unit configured then, its request marked native express with our test
// devices; a new start or another screen asking makes no second one.
TEST_F(AdvertiseControllerTest, TheNativeExpressViewIsMadeOnceForTheConfiguredUnit) {
    UIScreen::configureMainScreen(CGSizeMake(375, 667), 2);
    auto controller = makeController();
    nativeUnit = "pub-1/8";
    controller->achieveNativeExpressView([](const auto&) {});
    environment.runUntilIdle();
    const auto adView = controller->nativeExpressView();
    ASSERT_NE(adView, nullptr);
    EXPECT_TRUE(ZADAdSizeIsEqual(adView->adSize(), ZADAdSizeMakeFullWidth(80)));
    EXPECT_EQ(adView->frame().size, CGSizeMake(375, 80));
    EXPECT_EQ(adView->adUnitID(), "pub-1/8");
    EXPECT_EQ(adView->rootViewController(),
              std::static_pointer_cast<UIViewController>(controller->viewController()));
    EXPECT_EQ(adView->delegate(), controller);
    const auto parameters = adView->bannerView()->slot()->wholeSlot()->requestParameters();
    ASSERT_TRUE(parameters.has_value());
    EXPECT_EQ(parameters->at("ene"), PlistValue(1));
    EXPECT_NE(PlistValue(*parameters).description().find(CVZAAdvertiseController::kTestDeviceID),
              std::string::npos);
    controller->achieveNativeExpressView([](const auto&) {});
    controller->initAdvertise();
    EXPECT_EQ(controller->nativeExpressView(), adView);
}

// An arriving native express ad goes, in a clear container of its size, to the screen that
// asked last, and to a screen asking later at once; a failure hands nothing.
TEST_F(AdvertiseControllerTest, AnArrivingNativeExpressAdReachesTheScreenThatAskedLast) {
    UIScreen::configureMainScreen(CGSizeMake(375, 667), 2);
    auto controller = makeControllerWithReadyAds();
    std::vector<std::string> heard;
    std::shared_ptr<UIView> handed;
    const auto screen = [&](std::string name) {
        return [&, name](const std::shared_ptr<UIView>& container) {
            heard.push_back(name);
            handed = container;
        };
    };
    controller->achieveNativeExpressView(screen("menu"));
    controller->achieveNativeExpressView(screen("settings"));
    const auto adView = controller->nativeExpressView();
    ASSERT_NE(adView, nullptr);
    controller->nativeExpressAdViewDidFailToReceiveAdWithError(
        *adView, NSURLErrorWithCode(NSURLErrorTimedOut, "http://127.0.0.1/"));
    EXPECT_TRUE(heard.empty());

    finishLatestPage();
    ASSERT_EQ(heard, std::vector<std::string>{"settings"});
    EXPECT_TRUE(controller->isNativeExpressAdViewLoaded());
    EXPECT_EQ(handed, controller->nativeExpressAdView());
    EXPECT_EQ(handed->frame(), CGRectMake(0, 0, 375, 80));
    EXPECT_EQ(adView->superview(), handed);
    EXPECT_EQ(adView->frame(), CGRectMake(0, 0, 375, 80));
    controller->achieveNativeExpressView(screen("menu"));
    EXPECT_EQ(heard, (std::vector<std::string>{"settings", "menu"}));
    EXPECT_EQ(handed, controller->nativeExpressAdView());
}

} // namespace
