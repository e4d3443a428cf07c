// The own network's adapter over the engine's real banner and interstitial, their slots
// waiting on a scripted core page: made by a connector that writes down every call it
// hears, the adapter is driven as the delegate of its banner and interstitial (and of its
// ad loader), and the table says which connector calls each callback becomes; likewise
// for the reward ad's waterfall, through a real reward connector whose events are written
// down. Also: the mediated banner's slot never reloads by itself, a stopped adapter hears
// its banner no more, the native request needs a native connector, and errors pass
// through unchanged.
#include "ads/adapters/ZADMAdapterZividoVaZerAds.h"
#include "ads/adapters/ZADMNestingLimit.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/native/ZADMAdNetworkConnectorNativeExpressAd.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeExpressAdView.h"
#include "ads/formats/public/ZADRewardBasedVideoAd.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "ads/mediation/ZADMRewardBasedVideoAdConnectorDelegate.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkConnector.h"
#include "ads/render/public/ZADAdReward.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/adapters/RecordingConnector.h"
#include "tests/support/ads/mediation/MediationAnswer.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A waterfall entry of the own network on that unit.
PlistValue::Dictionary ownNetworkEntry(const std::string& publisherID) {
    return {{"id", PlistValue("own")},
            {"adapters", PlistValue(PlistValue::Array{PlistValue("ZADMAdapterZividoVaZerAds")})},
            {"data", PlistValue(PlistValue::Dictionary{{"pubid", PlistValue(publisherID)}})}};
}

using OwnConnector = RecordingConnector<ZADMAdNetworkConnector>;
using OwnNativeConnector = RecordingConnector<ZADMAdNetworkConnectorNativeAd>;

// The core page the own objects' slots ask, scripted: it never answers, so each object
// waits for the callbacks a test drives.
class ScriptedCorePageTest : public ::testing::Test {
protected:
    // Opens the scripted core page before anything else. Every slot the fixtures' objects create
    // asks this page, and it never answers, so each load stays pending until a test calls a
    // delegate method by hand.
    void SetUp() override {
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
    }
    // The null check covers a SetUp whose ASSERT failed before open returned a page: nothing was
    // opened, so nothing is ended.
    void TearDown() override {
        if (corePage) {
            ScriptedCorePage::end(*corePage, environment);
        }
    }

    // Members are built in declaration order and destroyed in reverse, so the task environment is
    // made first and outlives the home and the page pointer.
    TaskEnvironment environment;
    TestHome home;
    // The fixture never deletes this pointer; TearDown hands it to ScriptedCorePage::end instead.
    FakeWebViewEngine* corePage = nullptr;
};

class OwnNetworkAdapterTest : public ScriptedCorePageTest {
protected:
    // Every derived SetUp calls the base first, because the core page must exist before any banner
    // or slot is made.
    void SetUp() override {
        ScriptedCorePageTest::SetUp();
        // An ASSERT inside the base SetUp returns only from that function. This check stops the
        // derived SetUp as well, so it never builds views on a page that failed to open.
        ASSERT_FALSE(HasFatalFailure());
        // The connector serves the waterfall of an application's banner, whose screen
        // presents the network's. Made on the scripted engine, as every view here.
        hostBanner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
        // The adapter's own banner and ad loader are later expected to carry this same root
        // controller. They can reach it through the manager built on this banner's slot below.
        hostBanner->setRootViewController(hostRoot);
        // The manager listens to the mediation events of the host banner's whole slot. Setting it
        // on the connector is what ties the connector, and so its adapter, to that host.
        manager = ZADMAdManager::initWithSlot(hostBanner->slot()->wholeSlot()->mediationEvents());
        connector->setAdManager(manager);
        adapter = std::dynamic_pointer_cast<ZADMAdapterZividoVaZerAds>(connector->adapter());
        ASSERT_TRUE(adapter) << "the connector makes the registered class";
    }

    std::shared_ptr<ZADBannerView> hostBanner;
    // Default member initializers run when the fixture is constructed, before SetUp. So hostRoot
    // and the connector, with its adapter, exist before the core page is opened.
    std::shared_ptr<UIViewController> hostRoot = UIViewController::init();
    std::shared_ptr<ZADMAdManager> manager;
    std::shared_ptr<OwnConnector> connector =
        OwnConnector::initWithEntry(ownNetworkEntry("unit-own"));
    // Filled in SetUp by casting the connector's adapter. A null there means the entry's class
    // name did not yield this adapter type.
    std::shared_ptr<ZADMAdapterZividoVaZerAds> adapter;
};

// The scripted page never answers, so these requests only create the own objects; none of them
// reports anything yet.
TEST_F(OwnNetworkAdapterTest, LoadsTheEnginesOwnObjectsOnThePublisherIDAndListensToThem) {
    adapter->getBannerWithSize(kZADAdSizeBanner);
    adapter->getInterstitial();
    environment.runUntilIdle();
    // The banner's unit is the entry's "pubid", unit-own, not the unit of the host banner that
    // serves the waterfall.
    ASSERT_TRUE(adapter->bannerView());
    EXPECT_EQ(adapter->bannerView()->adUnitID(), "unit-own");
    EXPECT_EQ(adapter->bannerView()->rootViewController(), hostRoot);
    EXPECT_TRUE(ZADAdSizeIsEqual(adapter->bannerView()->adSize(), kZADAdSizeBanner));
    // The delegate is compared through the ZADBannerViewDelegate base, so the pointer matches the
    // adapter object as the banner holds it.
    EXPECT_EQ(adapter->bannerView()->delegate().get(),
              static_cast<ZADBannerViewDelegate*>(adapter.get()));
    ASSERT_TRUE(adapter->interstitial());
    EXPECT_EQ(adapter->interstitial()->adUnitID(), "unit-own");
    EXPECT_EQ(adapter->interstitial()->delegate().get(),
              static_cast<ZADInterstitialDelegate*>(adapter.get()));
    // A non-null slot is asked for here; the message states which slot it must be.
    EXPECT_TRUE(adapter->interstitial()->slot()) << "its own slot, never a pooled one";

    // A second request replaces the object of the first, which tells the adapter no more.
    const auto firstBanner = adapter->bannerView();
    // The second request uses a different size, and the adapter must swap the whole banner object
    // rather than resize the first one.
    adapter->getBannerWithSize(kZADAdSizeLargeBanner);
    EXPECT_NE(adapter->bannerView(), firstBanner);
    // Clearing the old banner's delegate keeps any late callback from the first banner away from
    // the connector.
    EXPECT_EQ(firstBanner->delegate(), nullptr);
    // Empty because nothing was ever answered: neither request, nor the replacement, told the
    // connector anything.
    EXPECT_THAT(connector->heard, IsEmpty());
}

// One row of the mapping table: a trace name, a call of one delegate method on the adapter, and
// the exact connector calls it must produce, in order.
struct CallbackCase {
    const char* name;
    std::function<void(ZADMAdapterZividoVaZerAds&)> callback;
    std::vector<std::string> connectorCalls;
};

// The publisher id is the server's text and becomes the ad unit the ad lines name: it
// reaches the own objects on one line, without escapes, and bounded.
TEST_F(ScriptedCorePageTest, AHostilePublisherIDBecomesAnAdUnitOnOneLine) {
    // Each case pairs a raw publisher id with the ad unit the banner and the interstitial must
    // both end up with.
    struct Case {
        const char* name;
        std::string publisherID;
        std::string adUnit;
    };
    // Line breaks, carriage returns, tabs and the escape character each become one space. For
    // example "unit\r\tx" gives "unit" plus two spaces plus "x". A 5000-character id is cut to its
    // first 128 characters followed by one ellipsis character.
    const Case cases[] = {
        {"forged lines", "forge\nad: impression FORGED banner\nscreen: FORGED\x1b[31m",
         "forge ad: impression FORGED banner screen: FORGED [31m"},
        {"a carriage return and a tab", "unit\r\tx", "unit  x"},
        {"a plain unit", "unit-own", "unit-own"},
        {"a long unit", std::string(5000, 'u'), std::string(128, 'u') + "\u2026"},
    };
    // Each case builds a fresh connector with no manager set. The ad unit is fixed when the
    // objects are made, so no host is needed for this check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto connector = OwnConnector::initWithEntry(ownNetworkEntry(c.publisherID));
        const auto adapter =
            std::dynamic_pointer_cast<ZADMAdapterZividoVaZerAds>(connector->adapter());
        ASSERT_TRUE(adapter);
        adapter->getBannerWithSize(kZADAdSizeBanner);
        adapter->getInterstitial();
        environment.runUntilIdle();
        ASSERT_TRUE(adapter->bannerView());
        ASSERT_TRUE(adapter->interstitial());
        EXPECT_EQ(adapter->bannerView()->adUnitID(), c.adUnit);
        EXPECT_EQ(adapter->interstitial()->adUnitID(), c.adUnit);
        // Detaches the adapter from its banner and interstitial before the connector and adapter
        // go out of scope at the end of the iteration.
        adapter->stopBeingDelegate();
    }
}

// The objects are made first, so each row can call the adapter's delegate methods with the real
// banner and interstitial as the sender.
TEST_F(OwnNetworkAdapterTest, EachCallbackBecomesItsConnectorCallsInOrder) {
    adapter->getBannerWithSize(kZADAdSizeBanner);
    adapter->getInterstitial();
    environment.runUntilIdle();
    ZADBannerView& banner = *adapter->bannerView();
    ZADInterstitial& interstitial = *adapter->interstitial();
    // The loader has no root controller and asks only for app-install ads. It serves only as the
    // sender argument of the two ad loader rows.
    auto loader = ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions(
        "unit-own", nullptr, {ZADAdLoader::kAdLoaderAdTypeNativeAppInstall}, {});
    // Code 1 in the failure text is NoFill's code, as "failed 1" in the reward test also shows.
    // The text after the code is the error's localized description, passed through unchanged.
    const auto noFill = ZADRequestError::errorWithCode(ZADRequestError::NoFill);
    const std::string noFillText = "didFailAd 1 " + noFill->localizedDescription();

    const std::vector<CallbackCase> cases = {
        {"banner received", [&](auto& a) { a.adViewDidReceiveAd(banner); }, {"didReceiveAdView"}},
        {"banner failed",
         [&](auto& a) { a.adViewDidFailToReceiveAdWithError(banner, noFill); },
         {noFillText}},
        // The banner has no click callback: its screen and its leaving are the clicks.
        {"banner will present",
         [&](auto& a) { a.adViewWillPresentScreen(banner); },
         {"didGetAdClick", "willPresentFullScreenModal"}},
        {"banner will dismiss",
         [&](auto& a) { a.adViewWillDismissScreen(banner); },
         {"willDismissFullScreenModal"}},
        {"banner did dismiss",
         [&](auto& a) { a.adViewDidDismissScreen(banner); },
         {"didDismissFullScreenModal"}},
        {"banner will leave",
         [&](auto& a) { a.adViewWillLeaveApplication(banner); },
         {"didGetAdClick", "willLeaveApplication"}},
        {"interstitial received",
         [&](auto& a) { a.interstitialDidReceiveAd(interstitial); },
         {"didReceiveInterstitial"}},
        {"interstitial failed",
         [&](auto& a) { a.interstitialDidFailToReceiveAdWithError(interstitial, noFill); },
         {noFillText}},
        {"interstitial will present",
         [&](auto& a) { a.interstitialWillPresentScreen(interstitial); },
         {"willPresentInterstitial"}},
        {"interstitial will dismiss",
         [&](auto& a) { a.interstitialWillDismissScreen(interstitial); },
         {"willDismissInterstitial"}},
        {"interstitial did dismiss",
         [&](auto& a) { a.interstitialDidDismissScreen(interstitial); },
         {"didDismissInterstitial"}},
        // Its click has a callback of its own: leaving is no click.
        {"interstitial will leave",
         [&](auto& a) { a.interstitialWillLeaveApplication(interstitial); },
         {"willLeaveApplication"}},
        {"interstitial click",
         [&](auto& a) { a.interstitialDidReceiveAdClick(interstitial); },
         {"didGetAdClick"}},
        {"ad loader failed",
         [&](auto& a) { a.adLoaderDidFailToReceiveAdWithError(*loader, noFill); },
         {noFillText}},
        // Only a native connector takes a native ad; this one is not.
        {"native ad on a connector that is not native",
         [&](auto& a) { a.adLoaderDidReceiveNativeAppInstallAd(*loader, nullptr); },
         {"didFailAd 11 Invalid connector used for handling native ad."}},
    };
    // The heard list is cleared per row, so ElementsAreArray compares exactly what that one
    // callback produced, in count and in order.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        connector->heard.clear();
        row.callback(*adapter);
        EXPECT_THAT(connector->heard, ElementsAreArray(row.connectorCalls));
    }
    // Every failure keeps the engine's own error domain.
    for (const auto& error : connector->errors) {
        EXPECT_EQ(error->domain(), noFill->domain());
    }
    // The first entry in views comes from the "banner received" row. Comparing addresses shows the
    // adapter hands over its banner object, not a wrapper.
    ASSERT_FALSE(connector->views.empty());
    EXPECT_EQ(connector->views.front().get(), &banner) << "the banner view itself is the ad";
}

// This path does not call the adapter's delegate method directly. It starts at the banner's slot,
// so the error crosses slot, banner and adapter before it reaches the connector.
TEST_F(OwnNetworkAdapterTest, TheOwnObjectsErrorsReachTheConnectorUnchanged) {
    adapter->getBannerWithSize(kZADAdSizeBanner);
    environment.runUntilIdle();
    ZADSlot& slot = *adapter->bannerView()->slot()->wholeSlot();
    // Through the banner's own road, as its slot reports a load that found nothing.
    const auto noFill = ZADRequestError::errorWithCode(ZADRequestError::NoFill);
    // The load delegate is asked for at call time from the slot itself, the same object the slot
    // would report to.
    slot.adLoadDelegate()->slotDidFailToLoadAdContentWithError(slot, noFill);
    environment.runUntilIdle();
    // Exactly one error is expected, so the single slot failure produces exactly one connector
    // failure along the way.
    ASSERT_EQ(connector->errors.size(), 1u);
    EXPECT_EQ(connector->errors.front()->domain(), noFill->domain());
    EXPECT_EQ(connector->errors.front()->code(), ZADRequestError::NoFill);
    // Domain, code and description are each compared with the original, so neither a rewrap nor a
    // changed message would pass.
    EXPECT_EQ(connector->errors.front()->localizedDescription(), noFill->localizedDescription());
}

// A unit whose waterfall names the own network on itself would load inside its own load
// without end: each level's request is one deeper, and one too deep is refused at once.
TEST_F(OwnNetworkAdapterTest, ARequestTooDeepInMediationIsRefusedAtOnceAndLoggedOnce) {
    // The captured log collects lines until the test ends, so the count at the bottom spans all
    // four cases.
    CapturedLog log;
    struct Case {
        int depth; // of the request the waterfall serves
        bool refused;
    };
    const int maximum = ZADMNestingLimit::kMaximumMediationDepth;
    // Depths 0 and maximum-1 are served, and maximum and maximum+5 are refused. A request at
    // maximum-1 yields a banner request at depth maximum, the deepest that still loads.
    const Case cases[] = {{0, false}, {maximum - 1, false}, {maximum, true}, {maximum + 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // Each case gets a fresh served request, so no depth carries over from the previous case.
        connector->servedRequest = ZADRequest::request();
        connector->servedRequest->setMediationDepth(c.depth);
        connector->heard.clear();
        // Kept so a refused case can show that no new banner replaced the earlier one.
        const auto earlierBanner = adapter->bannerView();
        adapter->getBannerWithSize(kZADAdSizeBanner);
        adapter->getInterstitial();
        environment.runUntilIdle();
        // A refused case fails both requests with code 9, banner first and then interstitial,
        // without waiting on the page.
        if (c.refused) {
            const std::string failure =
                "didFailAd 9 " + std::string(ZADMNestingLimit::kTooDeepMessage);
            EXPECT_THAT(connector->heard, ElementsAre(failure, failure));
            EXPECT_EQ(adapter->bannerView(), earlierBanner) << "no banner is made to load";
        } else {
            EXPECT_THAT(connector->heard, IsEmpty());
            ASSERT_NE(adapter->bannerView(), earlierBanner);
            // The adapter's banner carries its own request. For example, a served depth of 0 gives
            // 1 here, and maximum-1 gives maximum.
            const auto request = adapter->bannerView()->slot()->wholeSlot()->loadingRequest();
            ASSERT_TRUE(request);
            EXPECT_EQ(request->mediationDepth(), c.depth + 1);
        }
    }
    // The two refused cases make four refusals between them, yet the message must appear in
    // exactly one log line.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) {
                                return line.find(ZADMNestingLimit::kTooDeepMessage) !=
                                       std::string::npos;
                            }),
              1);
}

// The banner's slot must not be reloadable. Even a complete answer, which would schedule a plain
// banner's reload, must leave no timer.
TEST_F(OwnNetworkAdapterTest, AMediatedBannerNeverRefreshesByItself) {
    adapter->getBannerWithSize(kZADAdSizeBanner);
    environment.runUntilIdle();
    ZADSlot& slot = *adapter->bannerView()->slot()->wholeSlot();
    EXPECT_FALSE(slot.reloadable());

    // A standard answer would start a plain banner's refresh timer.
    auto ad = ZADBannerAd::init();
    // HTML and a base URL make this a standard banner answer, the kind that would normally start
    // the refresh timer.
    ad->setAdHTML("<p>own</p>");
    ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/own"));
    slot.loadAdHeaders(ad, {});
    environment.runUntilIdle();
    EXPECT_FALSE(slot.isReloadTimerScheduled());
    // Waiting two full default intervals would let a scheduled reload fire at least once, had one
    // been scheduled.
    environment.fastForwardBy(2 * ZADSlot::kDefaultReloadInterval);
    EXPECT_FALSE(adapter->bannerView()->hasAutoRefreshed());
}

TEST_F(OwnNetworkAdapterTest, AfterStopBeingDelegateALateBannerCallbackReachesNothing) {
    adapter->getBannerWithSize(kZADAdSizeBanner);
    adapter->getInterstitial();
    environment.runUntilIdle();
    // Both slot delegates are taken before stopBeingDelegate. Later calls therefore go to the very
    // objects the slot held while the adapter still listened.
    ZADSlot& slot = *adapter->bannerView()->slot()->wholeSlot();
    // The banner's slot callbacks, reached as the slot reaches them.
    const auto events = slot.adEventDelegate();
    const auto loads = slot.adLoadDelegate();
    events->slotWillLeaveApplication(slot);
    environment.runUntilIdle();
    // A banner leaving the application counts as a click and a leave, as the mapping table also
    // shows.
    ASSERT_THAT(connector->heard, ElementsAre("didGetAdClick", "willLeaveApplication"));

    // After the stop, the interstitial's delegate is cleared too, not only the banner's link.
    adapter->stopBeingDelegate();
    EXPECT_EQ(adapter->interstitial()->delegate(), nullptr);
    events->slotWillLeaveApplication(slot);
    loads->slotDidFailToLoadAdContentWithError(
        slot, ZADRequestError::errorWithCode(ZADRequestError::NoFill));
    environment.runUntilIdle();
    // Both a late leave and a late load failure are dropped, so the list still holds only the two
    // calls from before the stop.
    EXPECT_THAT(connector->heard, ElementsAre("didGetAdClick", "willLeaveApplication"));
}

// The request fails at once with code 11 and makes no ad loader. The message names the connector's
// class as it stands.
TEST_F(OwnNetworkAdapterTest, ANativeRequestOnAConnectorThatIsNotNativeFailsAtOnce) {
    adapter->getNativeAdWithAdTypesOptions({ZADAdLoader::kAdLoaderAdTypeNativeAppInstall}, {});
    EXPECT_EQ(adapter->adLoader(), nullptr);
    // This error is built only to read the InternalError domain the failure must carry.
    const auto error = ZADRequestError::errorWithCode(ZADRequestError::InternalError);
    EXPECT_THAT(connector->heard,
                ElementsAre("didFailAd 11 Connector used RecordingConnector isn't a valid "
                            "connector for requesting native ad"));
    EXPECT_EQ(connector->lastDomain(), error->domain());
}

TEST_F(OwnNetworkAdapterTest, ANativeConnectorGetsTheEnginesOwnNativeAdAsTheMediatedAd) {
    // This connector shares the fixture's manager, so its adapter finds the same root controller
    // as the banner did.
    auto native = OwnNativeConnector::initWithEntry(ownNetworkEntry("unit-native"));
    native->setAdManager(manager);
    auto nativeAdapter = std::dynamic_pointer_cast<ZADMAdapterZividoVaZerAds>(native->adapter());
    ASSERT_TRUE(nativeAdapter);
    nativeAdapter->getNativeAdWithAdTypesOptions({ZADAdLoader::kAdLoaderAdTypeNativeContent}, {});
    environment.runUntilIdle();
    ASSERT_TRUE(nativeAdapter->adLoader());
    EXPECT_EQ(nativeAdapter->adLoader()->adUnitID(), "unit-native");
    EXPECT_EQ(nativeAdapter->adLoader()->rootViewController(), hostRoot);
    // The loader holds an ZADAdLoaderDelegate. The cast goes through
    // ZADNativeContentAdLoaderDelegate to name which base the adapter is seen as.
    EXPECT_EQ(nativeAdapter->adLoader()->delegate().get(),
              static_cast<ZADAdLoaderDelegate*>(
                  static_cast<ZADNativeContentAdLoaderDelegate*>(nativeAdapter.get())));

    auto contentAd = ZADNativeContentAd::initWithDictionaryOptions(
        {{"headline", PlistValue("Quillfern Journal")}, {"body", PlistValue("Three lines a day.")}},
        {});
    ASSERT_TRUE(contentAd);
    auto appInstallAd = ZADNativeAppInstallAd::initWithDictionaryOptions(
        {{"headline", PlistValue("Tidepool")},
         {"call_to_action", PlistValue("Install")},
         {"app_icon",
          PlistValue::Dictionary{{"url", PlistValue("http://icons.test/tidepool.png")}}}},
        {});
    ASSERT_TRUE(appInstallAd);
    struct NativeCase {
        const char* name;
        std::function<void()> deliver;
        std::shared_ptr<NSObject> ad;
    };
    const NativeCase cases[] = {
        {"content ad",
         [&] {
             nativeAdapter->adLoaderDidReceiveNativeContentAd(*nativeAdapter->adLoader(),
                                                              contentAd);
         },
         contentAd},
        {"app-install ad",
         [&] {
             nativeAdapter->adLoaderDidReceiveNativeAppInstallAd(*nativeAdapter->adLoader(),
                                                                 appInstallAd);
         },
         appInstallAd},
    };
    // The native ad list is cleared per case, so each delivery must add exactly one ad and no
    // error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        native->nativeAds.clear();
        c.deliver();
        ASSERT_EQ(native->nativeAds.size(), 1u);
        // Comparing shared pointers checks identity: the connector receives the ad the loader
        // delivered, not a copy.
        EXPECT_EQ(native->nativeAds.front(), c.ad) << "the native ad itself, not a copy";
        EXPECT_THAT(native->errors, IsEmpty());
    }
}

// A native express view's waterfall on the own network: the adapter's ad loader asks the
// entry's unit for the native ad types its templates take, and the engine's own ad it
// delivers becomes the template's assets, as a network's mediated ad does.
TEST_F(ScriptedCorePageTest, ANativeExpressWaterfallShowsTheEnginesOwnNativeAdInItsTemplate) {
    // Registers the native express connector in the ClassRegistry as a ZADMAdNetworkConnector, so
    // the waterfall answered below can make one by class.
    ClassRegistry::shared().add<ZADMAdNetworkConnectorNativeExpressAd, ZADMAdNetworkConnector>();
    const auto root = UIViewController::init();
    auto view = ZADNativeExpressAdView::initWithAdSize(ZADAdSizeMakeFullWidth(80));
    view->setAdUnitID("unit-express");
    view->setRootViewController(root);
    // The view's own load goes to the scripted page and waits. Running until idle creates the
    // inner banner whose slot is answered next.
    view->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    auto& slot = *view->bannerView()->slot()->wholeSlot();
    // The single entry gives the adapter the unit "unit-native" and the connector template id "2".
    // The adapter's loader must use that unit, not the view's unit-express.
    answerSlotWithMediation(slot, R"({"ad_networks": [{"id": "own",
        "adapters": ["ZADMAdapterZividoVaZerAds"], "data": {"pubid": "unit-native"},
        "template_ids": ["2"], "html_template": "<p>template</p>",
        "ad_base_url": "https://ads.test/"}]})");
    environment.runUntilIdle();
    const auto manager = std::dynamic_pointer_cast<ZADMAdManager>(slot.mediationManager());
    ASSERT_TRUE(manager);
    const auto connector = std::dynamic_pointer_cast<ZADMAdNetworkConnectorNativeExpressAd>(
        manager->requestingConnector());
    ASSERT_TRUE(connector) << "the own network's attempt ended before it asked for an ad: "
                           << ::testing::PrintToString(EventLog::entries());
    const auto adapter = std::dynamic_pointer_cast<ZADMAdapterZividoVaZerAds>(connector->adapter());
    ASSERT_TRUE(adapter);
    ASSERT_TRUE(adapter->adLoader());
    EXPECT_EQ(adapter->adLoader()->adUnitID(), "unit-native");
    EXPECT_EQ(adapter->adLoader()->rootViewController(), root);

    auto appInstallAd = ZADNativeAppInstallAd::initWithDictionaryOptions(
        {{"headline", PlistValue("Tidepool")},
         {"call_to_action", PlistValue("Install")},
         {"store", PlistValue("Store")},
         {"app_icon",
          PlistValue::Dictionary{{"url", PlistValue("http://icons.test/tidepool.png")}}}},
        {});
    ASSERT_TRUE(appInstallAd);
    // Delivering the app-install ad is what makes the connector build template assets and start
    // loading the template.
    adapter->adLoaderDidReceiveNativeAppInstallAd(*adapter->adLoader(), appInstallAd);
    environment.runUntilIdle();
    ASSERT_TRUE(connector->templateAssets()) << "the engine's own ad gave the template nothing";
    EXPECT_TRUE(connector->isLoadingTemplate());
    // The assets are JSON text. Decoding them lets each field be compared as a value rather than
    // as a string.
    const auto decoded = ZADJSONAdditions::zad_decodedJSONObject(*connector->templateAssets());
    ASSERT_FALSE(decoded.hasError());
    const PlistValue& document = decoded.value();
    // The template id arrives as a one-element array, copied from the entry's template_ids.
    EXPECT_EQ(document["template_id"], PlistValue(PlistValue::Array{PlistValue("2")}));
    const PlistValue& assets = document["assets"];
    EXPECT_EQ(assets["headline"], PlistValue("Tidepool"));
    EXPECT_EQ(assets["call_to_action"], PlistValue("Install"));
    EXPECT_EQ(assets["store"], PlistValue("Store"));
    // The icon asset is the app_icon dictionary's url, flattened to a string.
    EXPECT_EQ(assets["icon"], PlistValue("http://icons.test/tidepool.png"));
    // The ad was given no star rating. The adapter treats that 0 as none, so the key must be
    // absent rather than zero.
    EXPECT_FALSE(assets.dictionary()->contains("star_rating")) << "0 is the ad's none";
}

// Writes down what a reward connector tells the reward ad, in order.
class RecordingRewardWaterfall : public ZADMRewardBasedVideoAdConnectorDelegate {
public:
    // Every delegate callback appends one short word, so a test can compare the whole sequence.
    void connectorDidSetUpRewardBasedVideoAd(Connector&) override { heard.push_back("set up"); }
    void connectorDidReceiveRewardBasedVideoAd(Connector&) override { heard.push_back("received"); }
    void connectorDidFailToReceiveRewardBasedVideoAdWithError(
        Connector&, const std::shared_ptr<NSError>& error) override {
        // Failures are recorded by code only; NoFill appears as "failed 1".
        heard.push_back("failed " + std::to_string(error->code()));
    }
    void connectorDidReceiveClick(Connector&) override { heard.push_back("click"); }
    void connectorDidRewardUserWithReward(Connector&,
                                          const std::shared_ptr<ZADAdReward>& reward) override {
        heard.push_back("reward " + reward->type());
    }
    void connectorDidOpenRewardBasedVideoAd(Connector&) override { heard.push_back("open"); }
    void connectorDidStartPlayingRewardBasedVideoAd(Connector&) override {
        heard.push_back("started");
    }
    void connectorDidCloseRewardBasedVideoAd(Connector&) override { heard.push_back("closed"); }
    void connectorWillLeaveApplication(Connector&) override { heard.push_back("will leave"); }
    std::vector<std::string> heard;
};

class OwnNetworkRewardAdapterTest : public ScriptedCorePageTest {
protected:
    void SetUp() override {
        ScriptedCorePageTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The error out-parameter is filled by the config parser and not read. The entry is built
        // here and known to be well formed.
        std::shared_ptr<NSError> error;
        connector->setAdNetworkConfig(
            ZADMAdNetworkConfig::initWithDictionaryError(ownNetworkEntry("reward-own"), &error));
        connector->setRequest(ZADRequest::request());
        // The delegate is set before setUpAdapter, so the "set up" notice the test expects has
        // somewhere to go.
        connector->setDelegate(waterfall);
        connector->setUpAdapter();
        adapter = std::dynamic_pointer_cast<ZADMAdapterZividoVaZerAds>(connector->adapter());
        ASSERT_TRUE(adapter) << "the reward connector makes the registered class";
    }

    std::shared_ptr<RecordingRewardWaterfall> waterfall =
        std::make_shared<RecordingRewardWaterfall>();
    // The reward connector is a real one, made with alloc and configured step by step in SetUp.
    std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector> connector =
        ZADMRewardBasedVideoAdNetworkConnector::alloc();
    std::shared_ptr<ZADMAdapterZividoVaZerAds> adapter;
};

// Setup is reported once, before any ad is requested.
TEST_F(OwnNetworkRewardAdapterTest, IsSetUpAtOnceAndMapsEachRewardCallback) {
    EXPECT_THAT(waterfall->heard, ElementsAre("set up"));
    connector->requestRewardBasedVideoAd();
    environment.runUntilIdle();
    ASSERT_TRUE(adapter->rewardBasedVideoAd());
    // The adapter's reward ad is its own instance, so loading it cannot disturb the application's
    // shared one.
    EXPECT_NE(adapter->rewardBasedVideoAd(), ZADRewardBasedVideoAd::sharedInstance())
        << "the application's own reward ad is never touched";
    EXPECT_EQ(adapter->rewardBasedVideoAd()->adUnitID(), "reward-own");
    // Still in progress, because the scripted page never answers the load.
    EXPECT_TRUE(adapter->rewardBasedVideoAd()->isRequestInProgress());
    ZADRewardBasedVideoAd& ad = *adapter->rewardBasedVideoAd();
    const auto coins = ZADAdReward::initWithRewardTypeRewardAmount("coins", 10);
    ASSERT_TRUE(coins);

    const std::vector<std::pair<std::function<void()>, const char*>> cases = {
        {[&] { adapter->rewardBasedVideoAdDidReceiveAd(ad); }, "received"},
        {[&] {
             adapter->rewardBasedVideoAdDidFailToLoadWithError(
                 ad, ZADRequestError::errorWithCode(ZADRequestError::NoFill));
         },
         "failed 1"},
        {[&] { adapter->rewardBasedVideoAdDidOpen(ad); }, "open"},
        {[&] { adapter->rewardBasedVideoAdDidStartPlaying(ad); }, "started"},
        {[&] { adapter->rewardBasedVideoAdDidClose(ad); }, "closed"},
        {[&] { adapter->rewardBasedVideoAdWillLeaveApplication(ad); }, "will leave"},
        {[&] { adapter->rewardBasedVideoAdDidRewardUserWithReward(ad, coins); }, "reward coins"},
        {[&] { adapter->rewardBasedVideoAdDidReceiveAdClick(ad); }, "click"},
    };
    // Each row clears the list first, so exactly one event must follow from its one callback.
    for (const auto& [callback, event] : cases) {
        SCOPED_TRACE(event);
        waterfall->heard.clear();
        callback();
        EXPECT_THAT(waterfall->heard, ElementsAre(event));
    }
}

TEST_F(OwnNetworkRewardAdapterTest, AfterASecondRequestTheFirstRewardAdNoLongerReports) {
    connector->requestRewardBasedVideoAd();
    environment.runUntilIdle();
    const auto first = adapter->rewardBasedVideoAd();
    connector->requestRewardBasedVideoAd();
    environment.runUntilIdle();
    // The second request replaces the reward ad object rather than reloading the first one.
    ASSERT_NE(adapter->rewardBasedVideoAd(), first);
    EXPECT_EQ(first->delegate(), nullptr);

    // The first load ends late, through the reward ad's own road.
    waterfall->heard.clear();
    // The late failure goes through the first ad's own load path, not a direct adapter call. With
    // its delegate cleared, it reaches nothing.
    first->failedToLoadAdWithError(ZADRequestError::errorWithCode(ZADRequestError::NoFill));
    environment.runUntilIdle();
    EXPECT_THAT(waterfall->heard, IsEmpty());
    // The current reward ad still reports, so the silence above comes from the cleared delegate,
    // not from a broken path.
    adapter->rewardBasedVideoAd()->failedToLoadAdWithError(
        ZADRequestError::errorWithCode(ZADRequestError::NoFill));
    environment.runUntilIdle();
    EXPECT_THAT(waterfall->heard, ElementsAre("failed 1"));
}

} // namespace
