// The banner view over a real slot on the scripted web-view engine: its size rules (when a
// new size reloads the ad, sizes set through the frame, fluid sizes growing with their
// content), when it lets its slot refresh the ad, the checks before a load and how their
// failures reach the delegate, main-thread delivery of the slot's events, the alpha rule,
// autoload, and the view-hierarchy record sent with each request. The slot's calls are
// made here as the slot makes them.
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "platform/base/NSThread.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes down every callback, with whether it came on the main thread.
class RecordingBannerDelegate : public ZADBannerViewDelegate, public ZADAdSizeDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { note("received"); }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>& failure) override {
        error = failure;
        note("failed " + std::to_string(failure->code()));
    }
    void adViewWillPresentScreen(ZADBannerView&) override { note("will present"); }
    void adViewWillDismissScreen(ZADBannerView&) override { note("will dismiss"); }
    void adViewDidDismissScreen(ZADBannerView&) override { note("did dismiss"); }
    void adViewWillLeaveApplication(ZADBannerView&) override { note("will leave"); }
    void adViewWillChangeAdSizeTo(ZADBannerView& banner, ZADAdSize size) override {
        note("size " + ZADAdSizeDescription(size) + " from " +
             ZADAdSizeDescription(banner.adSize()));
    }

    std::vector<std::string> heard;
    std::shared_ptr<NSError> error;
    int heardOffMainThread = 0;

private:
    void note(std::string what) {
        if (!NSThread::isMainThread()) {
            ++heardOffMainThread;
        }
        heard.push_back(std::move(what));
    }
};

class BannerActiveApplication : public UIApplicationDelegate {};

class BannerViewTest : public ::testing::Test {
public:
    void SetUp() override {
        FakeWebViewEngine::install();
        UIApplication::sharedApplication()->launch(std::make_shared<BannerActiveApplication>());
        banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
        banner->setDelegate(delegate);
        banner->setAdSizeDelegate(delegate);
        environment.runUntilIdle();
    }

    // Loads an ad whose active view the server wants measured, to its impression: the
    // reporting borrows a core page, loaded here. That page's engine.
    FakeWebViewEngine* showAdReportedToABorrowedCorePage() {
        FakeWebViewEngine* adPage = FakeWebViewEngine::latest();
        ZADSDKCoreController::sharedInstance();
        corePage = FakeWebViewEngine::latest();
        const auto controller = UIViewController::init();
        banner->setRootViewController(controller);
        banner->loadRequest(nullptr);
        environment.runUntilIdle();
        auto ad = ZADBannerAd::init();
        ad->setAdHTML("<p>ad</p>");
        ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/ad"));
        ad->setActiveViewConfigurations(PlistValue::Dictionary{{"rate", PlistValue(1)}});
        banner->slot()->wholeSlot()->loadAdHeaders(ad, {});
        environment.runUntilIdle();
        adPage->finishLoad();
        environment.runUntilIdle();
        EXPECT_TRUE(banner->slot()->wholeSlot()->activeViewMonitor())
            << "reporting starts at the impression";
        EXPECT_TRUE(banner->slot()->wholeSlot()->SDKCoreWebView());
        FakeWebViewEngine* lentPage = FakeWebViewEngine::latest();
        lentPage->finishLoad();
        environment.runUntilIdle();
        return lentPage;
    }

    // The shared core page never loads here; ending its load lets a slot waiting on it go.
    void endCorePageLoad() {
        corePage->failLoad(NSURLErrorWithCode(NSURLErrorCannotConnectToHost,
                                              ZADSDKCoreWebView::SDKCoreURLString()));
        environment.runUntilIdle();
    }

    // As the slot reports an ad shown: its page has loaded, so its ad view shows.
    void reportLoadedAd() {
        banner->adView()->setHidden(false);
        banner->slot()->wholeSlot()->adLoadDelegate()->slotFinishedLoadingAdContent(
            *banner->slot());
        environment.runUntilIdle();
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<RecordingBannerDelegate> delegate = std::make_shared<RecordingBannerDelegate>();
    std::shared_ptr<ZADBannerView> banner;
    FakeWebViewEngine* corePage = nullptr;
};

TEST_F(BannerViewTest, StartsWithItsSizeAsFrameAndTheSlotsAdViewInside) {
    EXPECT_EQ(banner->frame(), CGRectMake(0, 0, 320, 50));
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeBanner));
    EXPECT_FALSE(banner->slot()->adType()->isInterstitial());
    EXPECT_EQ(banner->rootAdView(), banner->adView());
    EXPECT_EQ(banner->adView()->superview(), banner);
    EXPECT_EQ(banner->slot()->placement(), banner);
    EXPECT_TRUE(banner->slot()->reloadable());
    EXPECT_TRUE(banner->clipsToBounds());
    // The ad view, made before the banner had a size, takes the banner's whole area.
    banner->setAdSize(kZADAdSizeMediumRectangle);
    banner->layoutIfNeeded();
    EXPECT_EQ(banner->adView()->frame(), CGRectMake(0, 0, 300, 250));

    const auto placed = ZADBannerView::initWithAdSizeOrigin(kZADAdSizeMediumRectangle, {10, 20});
    EXPECT_EQ(placed->frame(), CGRectMake(10, 20, 300, 250));
    // A frame of a standard size gives that size, any other a custom one.
    EXPECT_TRUE(ZADAdSizeIsEqual(ZADBannerView::initWithFrame(CGRectMake(5, 5, 320, 50))->adSize(),
                                 kZADAdSizeBanner));
    EXPECT_EQ(ZADBannerView::initWithFrame(CGRectMake(0, 0, 200, 70))->adSize().flags,
              kZADAdSizeFlagCustom);
}

// When a new ad size reloads the ad: a real change of a fixed size does; a fluid size, or
// one of the same rounded sides, only when it switches flags on a size with a zero side.
TEST(BannerViewSizeRule, WhichSizeChangesReloadTheAd) {
    struct Case {
        const char* name;
        ZADAdSize from;
        ZADAdSize to;
        bool reloads;
    };
    const ZADAdSize custom = ZADAdSizeMakeFromSize(CGSizeMake(320.4, 49.6));
    const Case cases[] = {
        {"the same size", kZADAdSizeBanner, kZADAdSizeBanner, false},
        {"less than half a point off", kZADAdSizeBanner, custom, false},
        {"a half rounds up", kZADAdSizeBanner, ZADAdSizeMakeFromSize(CGSizeMake(320.5, 50)), true},
        {"another fixed size", kZADAdSizeBanner, kZADAdSizeMediumRectangle, true},
        {"fluid content grows", ZADAdSizeMakeFluid(320, 50), ZADAdSizeMakeFluid(320, 120), false},
        {"to fluid of other sides", kZADAdSizeBanner, kZADAdSizeFluid, true},
        {"fixed to fluid of the same sides", kZADAdSizeBanner, ZADAdSizeMakeFluid(320, 50), false},
        {"smart portrait to landscape", kZADAdSizeSmartBannerPortrait,
         kZADAdSizeSmartBannerLandscape, true},
        {"fluid to smart, both zero", kZADAdSizeFluid, kZADAdSizeSmartBannerPortrait, true},
        {"full width of a new height", ZADAdSizeMakeFullWidth(50), ZADAdSizeMakeFullWidth(90),
         true},
        {"fluid gets a width", kZADAdSizeFluid, ZADAdSizeMakeFluid(320, 0), false},
        {"fluid width to another fluid kind",
         ZADAdSizeMakeFluid(320, 0),
         {CGSizeMake(300, 0), kZADAdSizeFlagFluid | kZADAdSizeFlagCustom},
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZADBannerView::adSizeChangeReloads(c.from, c.to), c.reloads) << c.name;
    }
}

TEST_F(BannerViewTest, ANewSizeResizesTheFrameAndTheSlotsAdTypeAndAnInvalidOneIsIgnored) {
    CapturedLog log;
    banner->setFrame(CGRectMake(7, 9, 320, 50));
    banner->setAdSize(kZADAdSizeMediumRectangle);
    EXPECT_EQ(banner->frame(), CGRectMake(7, 9, 300, 250));
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->slot()->adType()->adSize(), kZADAdSizeMediumRectangle));

    banner->setAdSize(ZADAdSizeMakeFromSize(CGSizeMake(2000, 50)));
    banner->setAdSize(kZADAdSizeInvalid);
    environment.runUntilIdle();
    EXPECT_EQ(banner->frame(), CGRectMake(7, 9, 300, 250));
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeMediumRectangle));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_THAT(log.lines()[0], ::testing::StartsWith("<Zivido> Unable to set adSize property. "
                                                      "Not enough space to show ad"));
    EXPECT_EQ(log.lines()[1], "<Zivido> Unable to set adSize property. Invalid ad size.");
}

// A frame or bounds set from outside becomes the ad size; one that matches what the ad
// size resolves to keeps it (a smart banner stays smart), and a fluid banner keeps its
// height, which its content decides.
TEST_F(BannerViewTest, AFrameSetFromOutsideBecomesTheAdSize) {
    banner->setFrame(CGRectMake(0, 0, 300, 250));
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeMediumRectangle));
    banner->setBounds(CGRectMake(0, 0, 200, 70));
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), ZADAdSizeMakeFromSize(CGSizeMake(200, 70))));

    banner->setAdSize(kZADAdSizeSmartBannerPortrait);
    const CGSize smart = ZADAdSizeGetCGSize(kZADAdSizeSmartBannerPortrait);
    banner->setFrame(CGRectMake(0, 100, smart.width, smart.height));
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeSmartBannerPortrait));
    EXPECT_EQ(banner->frame().origin.y, 100);
    // So does a move through the plain view's frame setter, which reaches the banner's
    // bounds with the size it has.
    static_cast<UIView&>(*banner).setFrame(CGRectMake(10, 120, smart.width, smart.height));
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeSmartBannerPortrait));

    banner->setAdSize(ZADAdSizeMakeFluid(320, 80));
    banner->setFrame(CGRectMake(0, 0, 250, 40));
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), ZADAdSizeMakeFluid(250, 80)));
    EXPECT_EQ(banner->intrinsicContentSize().width, UIViewNoIntrinsicMetric);
    EXPECT_EQ(banner->intrinsicContentSize().height, 80);
}

TEST_F(BannerViewTest, AFluidBannerTakesItsContentsSizeAfterTellingTheSizeDelegate) {
    banner->setAdSize(ZADAdSizeMakeFluid(320, 50));
    banner->slot()->wholeSlot()->slotDelegate()->slotContentSizeDidChange(*banner->slot(),
                                                                          CGSizeMake(320, 140));
    EXPECT_THAT(delegate->heard, ElementsAre("size Fluid ZADAdSize: {320, 140} from Fluid "
                                             "ZADAdSize: {320, 50}"));
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), ZADAdSizeMakeFluid(320, 140)));
    EXPECT_EQ(banner->frame().size.height, 140);

    // A fixed size does not follow its content.
    delegate->heard.clear();
    banner->setAdSize(kZADAdSizeBanner);
    banner->slot()->wholeSlot()->slotDelegate()->slotContentSizeDidChange(*banner->slot(),
                                                                          CGSizeMake(320, 140));
    EXPECT_THAT(delegate->heard, IsEmpty());
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeBanner));
}

// Whether the slot may refresh the ad now: always before the first ad; afterwards only
// while the application is active (or may reload in the background) and the banner is in a
// window under no hidden view (its ad view, hidden when its page went, is no such view).
TEST_F(BannerViewTest, TheRefreshRule) {
    enum class Place { NoWindow, InWindow, UnderHiddenView };
    struct Case {
        const char* name;
        bool loaded;
        Place place;
        bool background;
        bool backgroundReloading;
        bool refreshes;
        bool pageGone = false;
    };
    const Case cases[] = {
        {"never loaded, nowhere", false, Place::NoWindow, false, false, true},
        {"never loaded, in the background", false, Place::NoWindow, true, false, true},
        {"loaded, not in a window", true, Place::NoWindow, false, false, false},
        {"loaded, in a window", true, Place::InWindow, false, false, true},
        {"loaded, under a hidden view", true, Place::UnderHiddenView, false, false, false},
        {"loaded, application in the background", true, Place::InWindow, true, false, false},
        {"loaded, background reloading on", true, Place::InWindow, true, true, true},
        // Its page went: the empty ad view is hidden, and the next ad takes its place.
        {"loaded, its page gone", true, Place::InWindow, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIApplication::resetForTesting();
        ZADApplication::resetForTesting();
        UIApplication::sharedApplication()->launch(std::make_shared<BannerActiveApplication>());
        auto subject = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
        auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
        auto container = UIView::initWithFrame(CGRectMake(0, 0, 375, 100));
        window->addSubview(container);
        if (c.place != Place::NoWindow) {
            container->addSubview(subject);
        }
        container->setHidden(c.place == Place::UnderHiddenView);
        if (c.loaded) {
            subject->adView()->setHidden(false);
            subject->slot()->wholeSlot()->adLoadDelegate()->slotFinishedLoadingAdContent(
                *subject->slot());
            subject->adView()->setHidden(c.pageGone);
        }
        if (c.background) {
            ZADApplication::sharedInstance()->appDidFinishLaunching();
            UIApplication::sharedApplication()->enterBackground();
        }
        if (c.backgroundReloading) {
            ZADApplication::sharedInstance()->enableBackgroundAdLoading();
            NSUserDefaults::standardUserDefaults()->setBoolForKey(true,
                                                                  "/zivido/ads/bg_reload_enabled");
        }
        EXPECT_EQ(subject->slot()->wholeSlot()->slotDelegate()->slotShouldReloadCurrentRequest(
                      *subject->slot()),
                  c.refreshes);
    }
}

TEST_F(BannerViewTest, LoadingWithoutARootViewControllerFailsAsAnInvalidRequest) {
    CapturedLog log;
    banner->loadRequest(nullptr);
    environment.runUntilIdle();
    const std::string message = "You must set the rootViewController property of " +
                                banner->description() + " before loading a request.";
    EXPECT_THAT(delegate->heard, ElementsAre("failed 0"));
    EXPECT_EQ(delegate->heardOffMainThread, 0);
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->domain(), ZADRequestError::kDomain);
    EXPECT_EQ(delegate->error->localizedDescription(), message);
    EXPECT_THAT(log.lines(), ElementsAre("<Zivido> " + message));
    // A failed banner tries again on its refresh interval.
    EXPECT_TRUE(banner->slot()->wholeSlot()->isReloadTimerScheduled());
    environment.fastForwardBy(ZADSlot::kDefaultReloadInterval);
    EXPECT_THAT(delegate->heard, ElementsAre("failed 0", "failed 0"));
}

// A banner loads before the application places it: the request describes it by its size
// all the same, also after a change of size.
TEST_F(BannerViewTest, ABannerOutsideAWindowIsDescribedByItsSize) {
    for (const ZADAdSize size : {kZADAdSizeBanner, kZADAdSizeMediumRectangle}) {
        banner->setAdSize(size);
        environment.runUntilIdle();
        const auto parameters = banner->slot()->wholeSlot()->requestParameters().value();
        const CGSize expected = ZADAdSizeGetCGSize(size);
        for (const char* key : {"ad_frame", "ad_bounds"}) {
            const PlistValue& rectangle = parameters.at(key);
            EXPECT_EQ(rectangle["w"], PlistValue(expected.width)) << key;
            EXPECT_EQ(rectangle["h"], PlistValue(expected.height)) << key;
        }
    }
}

// The slot asks the banner where it sits at the start of a load and sends it with the
// request, with where its ad stands on the screen.
TEST_F(BannerViewTest, ALoadSendsWhereTheBannerSits) {
    CapturedLog log;
    ZADSDKCoreController::sharedInstance();
    corePage = FakeWebViewEngine::latest();
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    window->addSubview(UIView::initWithFrame(CGRectZero));
    window->addSubview(banner);
    banner->setFrame(CGRectMake(10, 100, 320, 50));
    // Held weakly: the application keeps its controller.
    const auto controller = UIViewController::init();
    banner->setRootViewController(controller);
    banner->loadRequest(nullptr);
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, IsEmpty());
    EXPECT_EQ(banner->slot()->state(), ZADSlot::RequestingAdURL);
    const auto parameters = banner->slot()->wholeSlot()->requestParameters();
    ASSERT_TRUE(parameters && parameters->contains("view_hierarchy"));
    const PlistValue expected(PlistValue::Dictionary{
        {"creator_class", PlistValue("ZADBannerView")},
        {"parents", PlistValue(PlistValue::Array{PlistValue(PlistValue::Dictionary{
                        {"type", PlistValue("UIWindow")},
                        {"index_of_child", PlistValue(1)},
                        {"is_hidden", PlistValue(false)},
                        {"clips_to_bounds", PlistValue(false)}})})}});
    EXPECT_EQ(parameters->at("view_hierarchy"), expected);
    // And where its ad stands on the screen.
    EXPECT_EQ(parameters->at("ad_pos"),
              PlistValue(PlistValue::Dictionary{{"x", PlistValue(10.0)},
                                                {"y", PlistValue(100.0)},
                                                {"width", PlistValue(320.0)},
                                                {"height", PlistValue(50.0)},
                                                {"visible", PlistValue(false)}}))
        << "the ad view stays hidden until its first ad";
    endCorePageLoad();
}

// A banner that goes away while its ad's active view is reported ends that reporting: the
// core page it borrowed hears the ad's last (unloaded) state.
TEST_F(BannerViewTest, ABannerGoingAwaySendsItsAdsLastActiveViewState) {
    CapturedLog log;
    FakeWebViewEngine* lentPage = showAdReportedToABorrowedCorePage();
    const auto unloadedStates = [&] {
        return std::count_if(
            lentPage->scripts.begin(), lentPage->scripts.end(), [](const std::string& script) {
                return script.find("ROZU_updateActiveView(") != std::string::npos &&
                       script.find(R"("doneReasonCode": "u")") != std::string::npos;
            });
    };
    EXPECT_EQ(unloadedStates(), 0);

    banner.reset();
    environment.runUntilIdle();
    EXPECT_EQ(unloadedStates(), 1);
    endCorePageLoad();
}

// As at the process's exit: the core controller that lent the page is gone before the
// banner; the page is not given back to a new one made for the purpose.
TEST_F(BannerViewTest, ABannerOutlivingTheCoreControllerMakesNoNewOne) {
    CapturedLog log;
    showAdReportedToABorrowedCorePage();
    endCorePageLoad();
    ZADSDKCoreController::resetForTesting();
    environment.runUntilIdle();
    FakeWebViewEngine::install();
    banner.reset();
    environment.runUntilIdle();
    EXPECT_EQ(FakeWebViewEngine::latest(), nullptr) << "a new controller makes its core page";
}

TEST_F(BannerViewTest, LoadingWithAnInvalidAdSizeFailsWithTheSizeMessage) {
    CapturedLog log;
    auto invalid = ZADBannerView::initWithAdSize(kZADAdSizeInvalid);
    invalid->setDelegate(delegate);
    const auto controller = UIViewController::init();
    invalid->setRootViewController(controller);
    invalid->loadRequest(nullptr);
    environment.runUntilIdle();
    const std::string message =
        "You must set a valid ad size for the banner before loading a request. Invalid ad size.";
    EXPECT_THAT(delegate->heard, ElementsAre("failed 0"));
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->localizedDescription(), message);
    EXPECT_THAT(log.lines(), ElementsAre("<Zivido> " + message));
}

TEST_F(BannerViewTest, TheSlotsEventsReachTheDelegateOnTheMainThreadFromAnyThread) {
    auto& slot = *banner->slot();
    const auto events = slot.wholeSlot()->adEventDelegate();
    const auto loads = slot.wholeSlot()->adLoadDelegate();
    std::thread elsewhere([&] {
        events->slotWillPresentScreen(slot);
        events->slotWillDismissScreen(slot);
        events->slotDidDismissScreen(slot);
        events->slotWillLeaveApplication(slot);
        loads->slotFinishedLoadingAdContent(slot);
    });
    elsewhere.join();
    EXPECT_THAT(delegate->heard, IsEmpty());
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("will present", "will dismiss", "did dismiss",
                                             "will leave", "received"));
    EXPECT_EQ(delegate->heardOffMainThread, 0);
}

TEST_F(BannerViewTest, ABannerIsShownWholeOrNotAtAll) {
    const std::pair<double, double> cases[] = {{0.5, 1}, {0, 0}, {1, 1}, {0.01, 1}};
    for (const auto& [alpha, shown] : cases) {
        banner->setAlpha(alpha);
        EXPECT_EQ(banner->alpha(), shown) << alpha;
    }
}

TEST_F(BannerViewTest, TurningAutoloadOnQueuesOneLoad) {
    CapturedLog log;
    banner->setAutoloadEnabled(true);
    banner->setAutoloadEnabled(true);
    EXPECT_THAT(delegate->heard, IsEmpty());
    environment.runUntilIdle();
    // Without a root view controller each load fails at once: one failure, one load.
    EXPECT_THAT(delegate->heard, ElementsAre("failed 0"));

    banner->setAutoloadEnabled(false);
    banner->setAutoloadEnabled(true);
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("failed 0", "failed 0"));

    // A banner gone before the queued load runs loads nothing.
    auto brief = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
    brief->setDelegate(delegate);
    brief->setAutoloadEnabled(true);
    brief.reset();
    environment.runUntilIdle();
    EXPECT_EQ(delegate->heard.size(), 2u);
}

// The record of where the banner sits, nearest parent first, as deep as the setting says.
TEST_F(BannerViewTest, TheViewHierarchyRecordFollowsTheParentCountSetting) {
    auto grandparent = UIView::initWithFrame(CGRectMake(0, 0, 400, 400));
    auto parent = UILabel::initWithFrame(CGRectMake(0, 0, 400, 300));
    auto top = UIView::initWithFrame(CGRectMake(0, 0, 400, 400));
    top->addSubview(grandparent);
    grandparent->addSubview(UIView::initWithFrame(CGRectZero));
    grandparent->addSubview(parent);
    parent->addSubview(UIView::initWithFrame(CGRectZero));
    parent->addSubview(UIView::initWithFrame(CGRectZero));
    parent->addSubview(banner);
    parent->setHidden(true);
    parent->setClipsToBounds(true);
    grandparent->setClipsToBounds(true);

    const auto parentsWithLimit = [&](std::optional<PlistValue> limit) {
        auto defaults = NSUserDefaults::standardUserDefaults();
        if (limit) {
            defaults->setObjectForKey(*limit, "/zivido/ads/ad_key_parent_view_count");
        } else {
            defaults->removeObjectForKey("/zivido/ads/ad_key_parent_view_count");
        }
        const auto keys = banner->slot()->wholeSlot()->adKeyDelegate();
        keys->cacheViewHierarchyInformationForSlot(*banner->slot());
        const auto record = keys->viewHierarchyInformationForSlot(*banner->slot());
        EXPECT_EQ(record->at("creator_class"), PlistValue("ZADBannerView"));
        return *record->at("parents").array();
    };
    const PlistValue nearest(PlistValue::Dictionary{{"type", PlistValue("UILabel")},
                                                    {"index_of_child", PlistValue(2)},
                                                    {"is_hidden", PlistValue(true)},
                                                    {"clips_to_bounds", PlistValue(true)}});
    const PlistValue next(PlistValue::Dictionary{{"type", PlistValue("UIView")},
                                                 {"index_of_child", PlistValue(1)},
                                                 {"is_hidden", PlistValue(false)},
                                                 {"clips_to_bounds", PlistValue(true)}});
    EXPECT_THAT(parentsWithLimit(PlistValue(2)), ElementsAre(nearest, next));
    EXPECT_EQ(parentsWithLimit(std::nullopt).size(), 3u);
    EXPECT_EQ(parentsWithLimit(PlistValue("1")).size(), 1u);
    EXPECT_THAT(parentsWithLimit(PlistValue(0)), IsEmpty());
    EXPECT_THAT(parentsWithLimit(PlistValue(-4)), IsEmpty());
}

TEST_F(BannerViewTest, TheRootViewControllerReachesTheAdViewAndAMediatedBanner) {
    auto controller = UIViewController::init();
    auto mediated = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
    banner->slot()->wholeSlot()->slotDelegate()->slotDidReceiveAdView(*banner->slot(), mediated);
    EXPECT_EQ(banner->rootAdView(), mediated);
    EXPECT_EQ(banner->adView()->superview(), nullptr);
    EXPECT_EQ(mediated->superview(), banner);

    banner->setRootViewController(controller);
    EXPECT_EQ(banner->adView()->viewController(), controller);
    EXPECT_EQ(mediated->rootViewController(), controller);
}

// The banner answers its slot's questions about its owner as itself: a banner view (banner
// records from the core page), standing where the view stands (sent with the request), and
// taking an announced ad size without the reload rule of setAdSize (its frame follows).
TEST_F(BannerViewTest, AsItsSlotsOwnerItAnswersForItselfAndTakesAnAnnouncedSize) {
    ZADSlotDelegate& owner = *banner->slot()->wholeSlot()->slotDelegate();
    EXPECT_EQ(banner->slot()->wholeSlot()->requestedAdType(),
              ZADSDKCoreControllerDelegate::kBannerAd);
    banner->setFrame(CGRectMake(10, 20, 320, 50));
    EXPECT_EQ(owner.frame(), CGRectMake(10, 20, 320, 50));
    EXPECT_EQ(owner.bounds(), CGRectMake(0, 0, 320, 50));
    const auto parameters = banner->slot()->wholeSlot()->requestParameters().value();
    EXPECT_EQ(parameters.at("ad_frame"), PlistValue(PlistValue::Dictionary{
                                             {"x", 10.0}, {"y", 20.0}, {"w", 320.0}, {"h", 50.0}}));

    owner.setAdSizeAndReload(kZADAdSizeMediumRectangle, false);
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeMediumRectangle));
    EXPECT_EQ(banner->frame(), CGRectMake(10, 20, 300, 250));
    EXPECT_EQ(owner.bounds(), CGRectMake(0, 0, 300, 250));
    owner.setAdSizeAndReload(kZADAdSizeInvalid, false);
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeMediumRectangle));
}

// Systems before 8.0 kept a window's coordinates those of the portrait screen: there the
// banner's place in the interface is turned by the status bar's orientation.
TEST_F(BannerViewTest, ItsFrameInTheInterfaceFollowsTheStatusBarOnOlderSystems) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    window->addSubview(banner);
    banner->setFrame(CGRectMake(10, 100, 320, 50));
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::PortraitUpsideDown);
    const CGRect inWindow = banner->convertRectToView(banner->bounds(), nullptr);
    EXPECT_EQ(banner->slot()->wholeSlot()->slotDelegate()->frameInInterface(), inWindow)
        << "turned by the system itself";
    UIDevice::currentDevice()->setSystemVersion("7.1");
    ZADDevice::resetForTesting();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    EXPECT_EQ(banner->slot()->wholeSlot()->slotDelegate()->frameInInterface(),
              CGRectMake(screen.width - CGRectGetMaxX(inWindow),
                         screen.height - CGRectGetMaxY(inWindow), 320, 50));
}

TEST_F(BannerViewTest, LeavingItsWindowIsPostedForTheSlot) {
    int left = 0;
    const auto token =
        NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            ZADSlotDidLeaveWindowNotification, banner->slot()->wholeSlot(), nullptr,
            [&](auto&) { ++left; });
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    window->addSubview(banner);
    EXPECT_EQ(banner->slot()->wholeSlot()->slotDelegate()->frameInInterface(),
              CGRectMake(0, 0, 320, 50));
    EXPECT_EQ(left, 0);
    banner->removeFromSuperview();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(banner->slot()->wholeSlot()->slotDelegate()->frameInInterface(), CGRectZero);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

} // namespace
