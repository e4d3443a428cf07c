// The ad URL adapter alone, its connector recording, the core page scripted (it never
// answers by itself): the parameters it hands the core controller (the smart-size keys'
// rule, a standardised frame), what each of the controller's answers becomes, a late ready
// ad after stopBeingDelegate, the second request refused, and the banner's and the
// interstitial's events mapped to the connector.
#include "ads/adapters/ZADMAdURLAdapter.h"
#include "ads/adapters/ZADMNestingLimit.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADInterstitialAd.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/interstitial/ZADInterstitialViewController.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADSDKCoreRectDictionary.h"
#include "platform/base/NSThread.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/adapters/RecordingConnector.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using AdURLConnector = RecordingConnector<ZADMAdNetworkConnector>;

const PlistValue::Dictionary kAdURLEntry{
    {"id", "ad-url-7"},
    {"adapters", PlistValue::Array{"ZADMAdURLAdapter"}},
    {"data", PlistValue::Dictionary{{"pubid", "pub-7"}, {"gwhirl_share_location", "1"}}}};

class AdURLAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        connector = AdURLConnector::initWithEntry(kAdURLEntry);
        ASSERT_NE(connector, nullptr);
        adapter = std::dynamic_pointer_cast<ZADMAdURLAdapter>(connector->adapter());
        ASSERT_NE(adapter, nullptr);
    }
    void TearDown() override {
        if (corePage) {
            ScriptedCorePage::end(*corePage, environment);
        }
    }

    static std::shared_ptr<ZADAd> readyAd() {
        return ZADBannerAd::initWithDictionary(
            {{"ad_html", "<html><body>ready</body></html>"}, {"ad_base_url", "https://ads.test/"}});
    }

    TaskEnvironment environment;
    TestHome home;
    FakeWebViewEngine* corePage = nullptr;
    std::shared_ptr<AdURLConnector> connector;
    std::shared_ptr<ZADMAdURLAdapter> adapter;
};

// Each case builds its own connector and adapter because one adapter serves one ad. smart_w "full"
// is sent only when the size has full width. smart_h "auto" is sent only when it has full width
// and the smart flag together. The last case sets the smart flag on a fixed 320 width, and neither
// key is sent.
TEST_F(AdURLAdapterTest, ABannerSendsSmartWidthWithoutSmartHeightButNeverTheReverse) {
    struct Case {
        const char* name;
        ZADAdSize size;
        bool smartWidth;
        bool smartHeight;
    };
    const Case cases[] = {
        {"standard banner", kZADAdSizeBanner, false, false},
        {"full width, fixed height", ZADAdSizeMakeFullWidth(50), true, false},
        {"smart banner", kZADAdSizeSmartBannerPortrait, true, true},
        {"smart height without full width", ZADAdSize{{320, 50}, kZADAdSizeFlagSmartBanner}, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto caseConnector = AdURLConnector::initWithEntry(kAdURLEntry);
        auto caseAdapter = std::dynamic_pointer_cast<ZADMAdURLAdapter>(caseConnector->adapter());
        caseAdapter->getBannerWithSize(c.size);
        ASSERT_NE(caseAdapter->banner(), nullptr);
        // requestParameters returns an optional; value() throws if it is empty, which fails the
        // case instead of reading nothing.
        const auto parameters = caseAdapter->requestParameters().value();
        const auto* request = parameters.at("request_param").dictionary();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->count("smart_w") == 1, c.smartWidth);
        EXPECT_EQ(request->count("smart_h") == 1, c.smartHeight);
        if (c.smartWidth) {
            EXPECT_EQ(request->at("smart_w"), PlistValue("full"));
        }
        if (c.smartHeight) {
            EXPECT_EQ(request->at("smart_h"), PlistValue("auto"));
        }
        // Building the parameters tells the connector nothing; only an answer of the core page or
        // of the banner does.
        EXPECT_THAT(caseConnector->heard, IsEmpty());
    }
}

// The frame is given a negative width so the standardised frame can be checked. An origin x of 330
// with width -320 becomes x 10 (330 - 320) and width 320, and y 20 with height 50 is left as it
// is.
TEST_F(AdURLAdapterTest, TheParametersCarryTheNetworkTheMarkAndAStandardisedFrame) {
    adapter->getBannerWithSize(kZADAdSizeBanner);
    adapter->banner()->setFrame(CGRectMake(330, 20, -320, 50));
    adapter->setRequestID("12");
    // The request ID is set before the parameters are built, since request_id is read from the
    // adapter when they are made.
    const auto parameters = adapter->requestParameters().value();
    auto device = ZADDevice::sharedInstance();
    EXPECT_EQ(parameters.at("zivido-ad-url-mediation"), PlistValue("1"));
    EXPECT_EQ(parameters.at("request_id"), PlistValue("12"));
    EXPECT_EQ(parameters.at("network_id"), PlistValue("ad-url-7"));
    // The location switch never reaches the network.
    EXPECT_EQ(parameters.at("data"), PlistValue(PlistValue::Dictionary{{"pubid", "pub-7"}}));
    EXPECT_EQ(parameters.at("lat"), PlistValue(device->limitAdTrackingString()));
    EXPECT_EQ(parameters.at("adid"), PlistValue(device->rawDeviceIdentifier()));
    // Seven keys in all: the mediation mark, request_id, network_id, data, lat, adid and
    // request_param; anything else the adapter adds fails here.
    EXPECT_EQ(parameters.size(), 7u);
    const auto& request = *parameters.at("request_param").dictionary();
    EXPECT_EQ(request.at("format"), PlistValue("banner"));
    EXPECT_EQ(request.at("ad_frame"),
              PlistValue(ZADActiveViewRectDictionary(CGRectMake(10, 20, 320, 50))));
    EXPECT_EQ(request.at("ad_frame").dictionary()->at("w"), PlistValue(320.0));
    // The bounds go through the same rect dictionary as the frame, so both keys share one shape.
    EXPECT_EQ(request.at("ad_bounds"),
              PlistValue(ZADActiveViewRectDictionary(adapter->banner()->bounds())));
    EXPECT_EQ(adapter->requestedAdType(), ZADSDKCoreControllerDelegate::kBannerAd);

    auto interstitialConnector = AdURLConnector::initWithEntry(kAdURLEntry);
    auto interstitialAdapter =
        std::dynamic_pointer_cast<ZADMAdURLAdapter>(interstitialConnector->adapter());
    // Before any get call the adapter asks for a plain ad; the get call alone decides banner or
    // interstitial.
    EXPECT_EQ(interstitialAdapter->requestedAdType(), ZADSDKCoreControllerDelegate::kPlainAd);
    interstitialAdapter->getInterstitial();
    EXPECT_EQ(interstitialAdapter->requestedAdType(),
              ZADSDKCoreControllerDelegate::kInterstitialAd);
    const auto interstitialRequest =
        *interstitialAdapter->requestParameters().value().at("request_param").dictionary();
    EXPECT_EQ(interstitialRequest.at("format"), PlistValue("interstitial_mb"));
    // An interstitial has no frame of its own, so its request_param carries the format only.
    EXPECT_EQ(interstitialRequest.count("ad_frame"), 0u);
}

// Each answer of the core page other than a ready ad becomes one failure, coded and worded as in
// the table, through the banner's or the interstitial's road.
TEST_F(AdURLAdapterTest, EachAnswerOfTheCorePageThatIsNoAdFailsWithItsCode) {
    struct Case {
        const char* name;
        std::function<void(ZADMAdURLAdapter&)> answer;
        const char* failure;
    };
    const Case cases[] = {
        {"an ad URL",
         [](ZADMAdURLAdapter& a) {
             a.loadAdURLWithParameters({{"url", "https://ads.test/"}});
         },
         "1 Adapter can't load ad URL."},
        {"no ad", [](ZADMAdURLAdapter& a) { a.loadAdHeaders(nullptr, {}); },
         "3 Received empty ad."},
        {"an invalid request", [](ZADMAdURLAdapter& a) { a.invalidJavaScriptRequest(); },
         "4 Failed to load ad. Check network connection."},
        {"no core page", [](ZADMAdURLAdapter& a) { a.failedJavaScriptFile(); },
         "5 Failed to load ad. Check network connection."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh connector per case, since an adapter that has failed once may not be asked
        // again.
        auto bannerConnector = AdURLConnector::initWithEntry(kAdURLEntry);
        auto bannerAdapter =
            std::dynamic_pointer_cast<ZADMAdURLAdapter>(bannerConnector->adapter());
        // Before any request there is nobody to fail.
        c.answer(*bannerAdapter);
        EXPECT_THAT(bannerConnector->heard, IsEmpty());
        // Only after the get call is there a request, and so someone to tell of the failure.
        bannerAdapter->getBannerWithSize(kZADAdSizeBanner);
        c.answer(*bannerAdapter);
        EXPECT_THAT(bannerConnector->heard, ElementsAre(std::string("didFailAd ") + c.failure));
        // The failure's error domain names the adapter's class, not the core page or the
        // connector.
        EXPECT_EQ(bannerConnector->lastDomain(), "com.zivido.ads.ZADMAdURLAdapter");

        auto interstitialConnector = AdURLConnector::initWithEntry(kAdURLEntry);
        auto interstitialAdapter =
            std::dynamic_pointer_cast<ZADMAdURLAdapter>(interstitialConnector->adapter());
        interstitialAdapter->getInterstitial();
        c.answer(*interstitialAdapter);
        EXPECT_THAT(interstitialConnector->heard,
                    ElementsAre(std::string("didFailInterstitial ") + c.failure));

        // Once told to stop, the adapter hears the core page no more.
        bannerAdapter->stopBeingDelegate();
        c.answer(*bannerAdapter);
        // The count stays at the one failure heard before the stop, so an answer after
        // stopBeingDelegate is dropped.
        EXPECT_EQ(bannerConnector->heard.size(), 1u);
    }
}

// A ready ad goes into the banner's slot as its loading request. An adapter that was told to stop
// loads nothing and tells nobody.
TEST_F(AdURLAdapterTest, AReadyAdLoadsIntoTheBannerButALateOneAfterStopBeingDelegateDoesNot) {
    // The connector alone has no slot to lend a root view controller.
    const auto root = UIViewController::init();
    // The root view controller is set after getBannerWithSize because the banner only exists from
    // then on.
    adapter->getBannerWithSize(kZADAdSizeBanner);
    adapter->banner()->setRootViewController(root);
    const auto slot = adapter->banner()->slot();
    // The tracking header rides along with the ready ad; only the load into the slot is checked
    // here.
    adapter->loadAdHeaders(readyAd(), {{"x-rozu-tracking-urls", "https://ads.test/imp"}});
    ASSERT_NE(slot->loadingRequest(), nullptr);
    // loadingAd may be null, so the check compares an empty string instead of dereferencing it; a
    // missing ad then fails the expectation rather than crashing.
    EXPECT_EQ(slot->wholeSlot()->loadingAd() ? slot->wholeSlot()->loadingAd()->adHTML() : "",
              "<html><body>ready</body></html>");
    // Running the queued work lets the load end before the second adapter is made, so the two do
    // not share a running load.
    environment.runUntilIdle();

    auto lateConnector = AdURLConnector::initWithEntry(kAdURLEntry);
    auto lateAdapter = std::dynamic_pointer_cast<ZADMAdURLAdapter>(lateConnector->adapter());
    lateAdapter->getBannerWithSize(kZADAdSizeBanner);
    lateAdapter->banner()->setRootViewController(root);
    // The stop comes before the ad arrives, so the banner's delegate is already cleared when
    // loadAdHeaders is called.
    lateAdapter->stopBeingDelegate();
    EXPECT_EQ(lateAdapter->banner()->delegate(), nullptr);
    lateAdapter->loadAdHeaders(readyAd(), {});
    environment.runUntilIdle();
    // No loading request means the late ad never reached the slot, even after all queued work has
    // run.
    EXPECT_EQ(lateAdapter->banner()->slot()->loadingRequest(), nullptr);
    EXPECT_THAT(lateConnector->heard, IsEmpty());
}

// A view in the adapter's banner that notes on which thread it ends: with the banner, its
// ad view and its web view, which only the main thread may end.
class ReleaseNotingView : public UIView {
    NS_OBJECT(ReleaseNotingView)
public:
    explicit ReleaseNotingView(std::shared_ptr<std::optional<bool>> releasedOnMainThread)
        : releasedOnMainThread_(std::move(releasedOnMainThread)) {}
    // The destructor records the thread it runs on; the view ends only when the banner holding it
    // as a subview ends.
    ~ReleaseNotingView() override { *releasedOnMainThread_ = NSThread::isMainThread(); }

private:
    // Shared with the test so the result outlives the view itself.
    std::shared_ptr<std::optional<bool>> releasedOnMainThread_;
};

// Its owners let go of an adapter while the core page has not answered; the core
// controller's own time-out then drops the last reference to the adapter, its banner and
// the banner's web view, which end on the main thread.
TEST_F(AdURLAdapterTest, AnAdapterLetGoWhileTheCorePageIsSilentEndsOnTheMainThread) {
    // The queued work runs after the get call so the request to the core controller is under way
    // before anything is released.
    adapter->getBannerWithSize(kZADAdSizeBanner);
    environment.runUntilIdle();
    // A weak pointer watches the banner without keeping it alive, so its expiry shows when the
    // last owner let go.
    std::weak_ptr<ZADBannerView> banner = adapter->banner();
    ASSERT_FALSE(banner.expired());
    auto releasedOnMainThread = std::make_shared<std::optional<bool>>();
    // The view is added as a subview, so the banner holds it and ends it together with itself.
    adapter->banner()->addSubview(std::make_shared<ReleaseNotingView>(releasedOnMainThread));
    environment.fastForwardBy(2);
    // Both of the test's own references are dropped. After this only what the core controller
    // holds keeps the adapter and its banner.
    adapter.reset();
    connector.reset();
    EXPECT_FALSE(banner.expired()) << "the core controller keeps the adapter while it asks";
    // Only the core controller's own time-out releases the request, and with it the adapter and
    // its banner.
    environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout);
    EXPECT_TRUE(banner.expired());
    // A value of true means the view ended and did so on the main thread; an empty optional would
    // mean it never ended.
    EXPECT_EQ(*releasedOnMainThread, std::optional<bool>(true));
}

// A waterfall of many ad-URL networks on short time-outs lets each adapter go in turn: each
// takes its ask back, so the core controller keeps neither the calls nor the adapters
// (and their banners) until its own time-out, and a late answer reaches nobody.
TEST_F(AdURLAdapterTest, AdaptersTheWaterfallLetsGoLeaveNoAsksWaitingInTheCoreController) {
    // The core controller is shared by every adapter in the loop, so its pending IDs show what all
    // of them left behind.
    const auto controller = ZADSDKCoreController::sharedInstance();
    // Fifty networks, alternating banner (even i) and interstitial (odd i), so 25 banners are
    // watched.
    constexpr size_t kNetworks = 50;
    std::vector<std::weak_ptr<ZADBannerView>> banners;
    size_t mostPending = 0;
    for (size_t i = 0; i < kNetworks; ++i) {
        auto networkConnector = AdURLConnector::initWithEntry(kAdURLEntry);
        auto networkAdapter =
            std::dynamic_pointer_cast<ZADMAdURLAdapter>(networkConnector->adapter());
        if (i % 2) {
            networkAdapter->getInterstitial();
        } else {
            networkAdapter->getBannerWithSize(kZADAdSizeBanner);
            // Only banners are watched; an interstitial has no banner to expire.
            banners.push_back(networkAdapter->banner());
        }
        environment.runUntilIdle();
        // The core page is finished once, on the first network; later asks find it already loaded
        // and send their calls at once.
        if (i == 0) {
            // The first ask loads the page; the calls are sent from then on.
            corePage->finishLoad();
            environment.runUntilIdle();
        }
        // The largest pending count is taken after each ask and before its stop, which is the
        // moment most asks could be waiting.
        mostPending = std::max(mostPending, controller->pendingBuildAdURLRequestIDs().size());
        // As the manager does at the network's time-out.
        networkConnector->askAdapterToStopBeingDelegate();
        environment.runUntilIdle();
    }
    // A count of 1 shows each stop removed its ask before the next network asked; without the
    // take-back the count would grow with each network.
    EXPECT_EQ(mostPending, 1u) << "the call of the running attempt alone";
    EXPECT_THAT(controller->pendingBuildAdURLRequestIDs(), IsEmpty());
    for (const auto& banner : banners) {
        EXPECT_TRUE(banner.expired()) << "kept by the core controller";
    }
    // A late answer for a taken-back ask changes nothing.
    controller->sdkCoreZMSGHandlerLoadAdURLWithRequestIDParameters("1", {{"url", "https://a/"}});
    environment.fastForwardBy(ZADSDKCoreController::kAdURLRequestTimeout);
    EXPECT_THAT(controller->pendingBuildAdURLRequestIDs(), IsEmpty());
}

// A core page's answer that is a waterfall again loads inside the waterfall the adapter
// serves: each level's request is one deeper, so a cycle of units and answers naming the
// ad-URL adapter (or the own network) ends at the limit instead of nesting without end.
TEST_F(AdURLAdapterTest, ACycleThroughTheCorePageNestsOneLevelDeeperUntilTheLimit) {
    CapturedLog log;
    const auto root = UIViewController::init();
    // A factory rather than one shared ad, so each level loads an ad of its own.
    const auto mediationAd = [] {
        auto ad = ZADBannerAd::initWithDictionary({{"ad_json", "{}"}});
        ad->setResponseType(ZADAd::Mediation);
        return ad;
    };
    const int maximum = ZADMNestingLimit::kMaximumMediationDepth;
    struct Case {
        int depth; // of the request the waterfall serves
        bool refused;
    };
    // The four depths cover the first level, the last allowed, the limit itself and one well past
    // it.
    const Case cases[] = {{0, false}, {maximum - 1, false}, {maximum, true}, {maximum + 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        for (const bool interstitial : {false, true}) {
            auto levelConnector = AdURLConnector::initWithEntry(kAdURLEntry);
            // The request the connector serves carries the depth; the adapter's nested request is
            // built from it.
            levelConnector->servedRequest = ZADRequest::request();
            levelConnector->servedRequest->setMediationDepth(c.depth);
            auto levelAdapter =
                std::dynamic_pointer_cast<ZADMAdURLAdapter>(levelConnector->adapter());
            if (interstitial) {
                levelAdapter->getInterstitial();
            } else {
                levelAdapter->getBannerWithSize(kZADAdSizeBanner);
            }
            // A refusal happens inside the get call itself: the connector has already heard it,
            // and the rest of the iteration is skipped.
            if (c.refused) {
                const std::string failure =
                    std::string(interstitial ? "didFailInterstitial 9 " : "didFailAd 9 ") +
                    ZADMNestingLimit::kTooDeepMessage;
                EXPECT_THAT(levelConnector->heard, ElementsAre(failure));
                EXPECT_EQ(levelAdapter->banner(), nullptr);
                EXPECT_EQ(levelAdapter->interstitial(), nullptr);
                continue;
            }
            EXPECT_THAT(levelConnector->heard, IsEmpty());
            if (!interstitial) {
                levelAdapter->banner()->setRootViewController(root);
            }
            // The mediation header marks the answer as a waterfall again, so the slot loads a
            // nested request whose depth is checked below.
            levelAdapter->loadAdHeaders(mediationAd(), {{"x-rozu-mediation", PlistValue("1")}});
            // An interstitial makes its slot as its load starts.
            environment.runUntilIdle();
            const auto slot = interstitial ? levelAdapter->interstitial()->slot()
                                           : levelAdapter->banner()->slot();
            ASSERT_NE(slot, nullptr);
            ASSERT_NE(slot->loadingRequest(), nullptr);
            EXPECT_EQ(slot->loadingRequest()->mediationDepth(), c.depth + 1);
            // The adapter is stopped and the queue drained so the nested load from this level
            // reports to nobody while the next level runs.
            levelAdapter->stopBeingDelegate();
            environment.runUntilIdle();
        }
    }
    // The logger writes on its own queue.
    environment.runUntilIdle();
    // Four refusals (two depths times two formats) happen under one captured log, yet the too-deep
    // message must appear exactly once.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) {
                                return line.find(ZADMNestingLimit::kTooDeepMessage) !=
                                       std::string::npos;
                            }),
              1);
}

// A null connector gives no adapter. A second get call of either kind on a used adapter fails with
// code 0, and the first ad stays.
TEST_F(AdURLAdapterTest, OneAdapterServesOneAd) {
    EXPECT_EQ(ZADMAdURLAdapter::initWithZADMAdNetworkConnector(nullptr), nullptr);
    adapter->getBannerWithSize(kZADAdSizeBanner);
    const auto banner = adapter->banner();
    adapter->getBannerWithSize(kZADAdSizeBanner);
    adapter->getInterstitial();
    // The banner is the same object as before, so the refused second call did not replace it.
    EXPECT_EQ(adapter->banner(), banner);
    EXPECT_EQ(adapter->interstitial(), nullptr);
    // A banner adapter fails both through the banner's road; the connector of an
    // interstitial hears the interstitial's.
    EXPECT_THAT(connector->heard,
                ElementsAre("didFailAd 0 Adapter already initialized. Create a new instance.",
                            "didFailAd 0 Adapter already initialized. Create a new instance."));

    // A fresh adapter that started with an interstitial reports its refused second call through
    // the interstitial's road.
    auto interstitialConnector = AdURLConnector::initWithEntry(kAdURLEntry);
    auto interstitialAdapter =
        std::dynamic_pointer_cast<ZADMAdURLAdapter>(interstitialConnector->adapter());
    interstitialAdapter->getInterstitial();
    interstitialAdapter->getInterstitial();
    EXPECT_THAT(
        interstitialConnector->heard,
        ElementsAre("didFailInterstitial 0 Adapter already initialized. Create a new instance."));
}

// Each delegate call of the banner or the interstitial becomes exactly one call on the connector,
// matched by the table.
TEST_F(AdURLAdapterTest, TheBannersAndTheInterstitialsEventsReachTheConnector) {
    adapter->getBannerWithSize(kZADAdSizeBanner);
    auto& banner = *adapter->banner();
    // The error has an empty user info, so its wording is not fixed. The failure cases compare
    // only the prefix "didFailAd 9 ".
    const auto error = NSError::errorWithDomainCodeUserInfo("test", 9, {});
    struct Case {
        std::function<void()> event;
        const char* heard;
    };
    auto interstitialConnector = AdURLConnector::initWithEntry(kAdURLEntry);
    auto interstitialAdapter =
        std::dynamic_pointer_cast<ZADMAdURLAdapter>(interstitialConnector->adapter());
    interstitialAdapter->getInterstitial();
    auto& interstitial = *interstitialAdapter->interstitial();
    const Case bannerCases[] = {
        {[&] { adapter->adViewDidReceiveAd(banner); }, "didReceiveAdView"},
        {[&] { adapter->adViewDidFailToReceiveAdWithError(banner, error); }, "didFailAd 9 "},
        {[&] { adapter->adViewWillPresentScreen(banner); }, "willPresentFullScreenModal"},
        {[&] { adapter->adViewWillDismissScreen(banner); }, "willDismissFullScreenModal"},
        {[&] { adapter->adViewDidDismissScreen(banner); }, "didDismissFullScreenModal"},
        {[&] { adapter->adViewWillLeaveApplication(banner); }, "willLeaveApplication"},
    };
    const Case interstitialCases[] = {
        {[&] { interstitialAdapter->interstitialDidReceiveAd(interstitial); },
         "didReceiveInterstitial"},
        {[&] { interstitialAdapter->interstitialDidFailToReceiveAdWithError(interstitial, error); },
         "didFailAd 9 "},
        {[&] { interstitialAdapter->interstitialWillPresentScreen(interstitial); },
         "willPresentInterstitial"},
        {[&] { interstitialAdapter->interstitialWillDismissScreen(interstitial); },
         "willDismissInterstitial"},
        {[&] { interstitialAdapter->interstitialDidDismissScreen(interstitial); },
         "didDismissInterstitial"},
        {[&] { interstitialAdapter->interstitialWillLeaveApplication(interstitial); },
         "willLeaveApplication"},
        {[&] { interstitialAdapter->interstitialDidReceiveAdClick(interstitial); },
         "didGetAdClick"},
    };
    // Both tables run the same loop. heard points at the matching connector's record and is
    // cleared before each event, so each event must add exactly one line.
    for (const auto& [cases, heard] :
         {std::pair{std::span<const Case>(bannerCases), &connector->heard},
          std::pair{std::span<const Case>(interstitialCases), &interstitialConnector->heard}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.heard);
            heard->clear();
            c.event();
            ASSERT_EQ(heard->size(), 1u);
            // Only the leading part of the line is compared, since a failure line ends with the
            // error's wording.
            EXPECT_EQ(heard->front().substr(0, std::string(c.heard).size()), c.heard);
        }
    }
    // The view the connector received is the adapter's banner itself.
    EXPECT_EQ(connector->lastView(), adapter->banner());
}

// As the application does: it lets go of its interstitial (and so of the connector and the
// adapter) once told the ad will present; the screen's dismissal is still told, and then
// both go.
TEST_F(AdURLAdapterTest, APresentedInterstitialOutlivesItsOwnersUntilItsScreenHasGone) {
    // A key, visible window with a root controller is needed for the interstitial to present its
    // screen from root.
    const auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    const auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    adapter->getInterstitial();
    adapter->loadAdHeaders(ZADInterstitialAd::initWithDictionary(
                               {{"ad_html", "<p>ad</p>"}, {"ad_base_url", "https://ads.test/"}}),
                           {});
    environment.runUntilIdle();
    // Finishing the ad's web view load is what lets the interstitial report itself received.
    FakeWebViewEngine::latest()->finishLoad();
    environment.runUntilIdle();
    ASSERT_THAT(connector->heard, ElementsAre("didReceiveInterstitial"));

    std::weak_ptr<AdURLConnector> weakConnector = connector;
    std::weak_ptr<ZADMAdURLAdapter> weakAdapter = adapter;
    // The application's part: on will-present, the test drops its own references, leaving the
    // adapter and connector to whatever the presentation holds.
    connector->onWillPresentInterstitial = [this] {
        connector.reset();
        adapter.reset();
    };
    // The adapter is reached through the weak pointer because the callback resets the test's
    // strong pointer during this call.
    weakAdapter.lock()->presentInterstitialFromRootViewController(root);
    environment.fastForwardBy(1);
    ASSERT_FALSE(weakAdapter.expired());
    // One strong reference is taken again only after the presentation, to read what the connector
    // heard.
    const auto kept = weakConnector.lock();
    ASSERT_NE(kept, nullptr);
    // The callback is cleared so it does not run again while the test holds the kept reference.
    kept->onWillPresentInterstitial = nullptr;
    const auto screen =
        std::dynamic_pointer_cast<ZADInterstitialViewController>(root->presentedViewController());
    ASSERT_NE(screen, nullptr);
    // Tapping the close button dismisses the screen, which must still be reported to the
    // connector.
    screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    environment.runUntilIdle();
    environment.fastForwardBy(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_THAT(kept->heard, ElementsAre("didReceiveInterstitial", "willPresentInterstitial",
                                         "willDismissInterstitial", "didDismissInterstitial"));
    // Nothing keeps them once the screen has gone (the test's own hold aside).
    EXPECT_EQ(weakConnector.use_count(), 1);
}

} // namespace
