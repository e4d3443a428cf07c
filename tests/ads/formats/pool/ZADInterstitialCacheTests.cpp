// The interstitial pool: which requests share a pool (a table of keys), the least recently
// used pool dropped for a fourth key, entries taken and refilled, replaced when they time
// out on the mock clock, requests the pool may not keep, the requests saved for the next
// launch, and an interstitial that takes a pooled ad (loaded or failed) without a request
// of its own, its page's rewards reaching it, its page's own close control hidden from its
// first show, a pooled ad of orientations the application refuses; each entry's one latency
// report; a pooled ad's size. Entries' slots wait for the scripted core page, and the test
// hands them their ads.
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/pool/ZADInterstitialCache.h"
#include "ads/formats/pool/ZADInterstitialCacheEntry.h"
#include "ads/formats/pool/ZADInterstitialCacheRequestKey.h"
#include "ads/formats/pool/ZADInterstitialPool.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/render/screens/ZADViewController.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADNetwork.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/core/AdapterNetworkExtras.h"
#include "tests/support/ads/core/LatencyReportServer.h"
#include "tests/support/ads/formats/PortraitScreen.h"
#include "tests/support/ads/formats/RecordingInterstitialDelegate.h"
#include "tests/support/ads/formats/RecordingRewardInterstitialDelegate.h"
#include "tests/support/ads/render/FullScreenTest.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

std::shared_ptr<ZADRequest> requestWith(std::vector<std::string> keywords,
                                        PlistValue::Dictionary targeting = {}) {
    auto request = ZADRequest::request();
    request->setKeywords(std::move(keywords));
    if (!targeting.empty()) {
        request->setCustomTargeting(std::move(targeting));
    }
    return request;
}

std::shared_ptr<NSUserDefaults> defaults() {
    return NSUserDefaults::standardUserDefaults();
}

PlistValue keyOf(const std::shared_ptr<ZADRequest>& request, const std::string& adUnitID) {
    return ZADInterstitialCacheRequestKey(request, adUnitID).value_or(PlistValue());
}

class InterstitialCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        // Latency reports are not this test's business.
        defaults()->setObjectForKey(PlistValue("0"), "/zivido/ads/csi_reporting_probability");
    }
    void TearDown() override { ScriptedCorePage::end(*corePage, environment); }

    static void setDepth(long depth) {
        defaults()->setObjectForKey(PlistValue(depth), ZADInterstitialPool::kMaxPoolDepthKey);
    }
    // A pooled slot takes the ready ad it is waiting for, and its page loads.
    void handAdTo(ZADSlot& slot, FakeWebViewEngine& page) {
        auto ad = ZADBannerAd::init();
        ad->setAdHTML("<p>pooled</p>");
        ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/ad"));
        slot.loadAdHeaders(ad, {});
        environment.runUntilIdle();
        page.finishLoad();
        environment.runUntilIdle();
    }
    std::shared_ptr<ZADInterstitialCacheEntry> take(const std::shared_ptr<ZADRequest>& request,
                                                    const std::string& unit = "unit-1") {
        auto entry =
            ZADInterstitialCache::sharedInstance()->cacheEntryForRequestAdUnitID(request, unit);
        environment.runUntilIdle();
        return entry;
    }

    TaskEnvironment environment;
    TestHome home;
    FakeWebViewEngine* corePage = nullptr;
};

TEST(InterstitialCacheRequestKeyTest, RequestsShareAKeyByUnitAndTheSchemasFields) {
    TaskEnvironment environment;
    TestHome home;
    const auto base = keyOf(requestWith({"a"}, {{"k", "v"}}), "unit-1");
    ASSERT_FALSE(base.isNull());
    struct Case {
        const char* what;
        std::shared_ptr<ZADRequest> request;
        std::string unit;
        bool same;
    };
    const Case cases[] = {
        {"other keywords", requestWith({"b", "c"}, {{"k", "v"}}), "unit-1", true},
        {"other custom targeting", requestWith({"a"}, {{"k", "w"}}), "unit-1", false},
        {"no custom targeting", requestWith({"a"}), "unit-1", false},
        {"other ad unit", requestWith({"a"}, {{"k", "v"}}), "unit-2", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyOf(c.request, c.unit) == base, c.same) << c.what;
    }
    // The last known network type counts: a change gives another key; losing the network
    // keeps the last type, and so the key.
    const auto network = ZADDevice::sharedInstance()->network();
    network->setNetworkType(ZADNetwork::WiFi);
    const auto onWiFi = keyOf(requestWith({"a"}, {{"k", "v"}}), "unit-1");
    network->setNetworkType(ZADNetwork::Cellular);
    const auto onCellular = keyOf(requestWith({"a"}, {{"k", "v"}}), "unit-1");
    EXPECT_NE(onWiFi, onCellular);
    ASSERT_TRUE(onCellular.array());
    EXPECT_EQ(onCellular.array()->at(1)["networkType"].stringValue(), "ed");
    network->setNetworkType(ZADNetwork::NotReachable);
    EXPECT_EQ(keyOf(requestWith({"a"}, {{"k", "v"}}), "unit-1"), onCellular);

    // The server's schema can make keywords count, through the field-name table.
    defaults()->setObjectForKey(PlistValue(PlistValue::Array{"keywords"}),
                                "/zivido/ads/zads:interstitial_ad_pool:schema");
    EXPECT_NE(keyOf(requestWith({"a"}), "unit-1"), keyOf(requestWith({"b"}), "unit-1"));
    EXPECT_EQ(keyOf(requestWith({"a"}, {{"k", "v"}}), "unit-1"),
              keyOf(requestWith({"a"}, {{"k", "w"}}), "unit-1"));
    // A field the table maps to nothing never counts, whatever the parameters hold.
    defaults()->setObjectForKey(PlistValue(PlistValue::Array{"networkExtras"}),
                                "/zivido/ads/zads:interstitial_ad_pool:schema");
    EXPECT_EQ(keyOf(requestWith({"a"}), "unit-1"),
              PlistValue(PlistValue::Array{"unit-1", PlistValue::Dictionary{}}));

    // No key: no ad unit, no request, an adapter's extras, a ready ad.
    EXPECT_FALSE(ZADInterstitialCacheRequestKey(requestWith({"a"}), std::nullopt));
    EXPECT_FALSE(ZADInterstitialCacheRequestKey(nullptr, "unit-1"));
    auto adapters = requestWith({"a"});
    adapters->registerAdNetworkExtras(std::make_shared<AdapterNetworkExtras>());
    EXPECT_FALSE(ZADInterstitialCacheRequestKey(adapters, "unit-1"));
    auto ready = requestWith({"a"});
    auto extras = ZADExtras::init();
    extras->setAdditionalParameters(PlistValue::Dictionary{{"_ad", PlistValue::Dictionary{}}});
    ready->registerAdNetworkExtras(extras);
    EXPECT_FALSE(ZADInterstitialCacheRequestKey(ready, "unit-1"));
}

TEST_F(InterstitialCacheTest, AFirstRequestFindsNothingButLeavesAPoolThatFillsToItsDepth) {
    auto request = requestWith({"a"});
    EXPECT_FALSE(take(request));
    auto pool = ZADInterstitialCache::sharedInstance()->poolForKey(keyOf(request, "unit-1"));
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->entries().size(), 2u);
    EXPECT_EQ(pool->adUnitID(), "unit-1");
    // Taken, an entry leaves one behind, and the pool loads a second.
    auto entry = take(request);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->slot()->adUnitID(), "unit-1");
    EXPECT_EQ(entry->slot()->loadingRequest()->origin(), "cache");
    EXPECT_FALSE(entry->loaded());
    EXPECT_EQ(pool->entries().size(), 2u);
    EXPECT_NE(take(request), entry);
}

TEST_F(InterstitialCacheTest, AFourthKeyDropsTheLeastRecentlyUsedPool) {
    setDepth(0);
    auto cache = ZADInterstitialCache::sharedInstance();
    const auto a = requestWith({}, {{"k", "a"}});
    const auto b = requestWith({}, {{"k", "b"}});
    const auto c = requestWith({}, {{"k", "c"}});
    const auto d = requestWith({}, {{"k", "d"}});
    for (const auto& request : {a, b, c, a, d}) {
        take(request);
    }
    EXPECT_THAT(cache->recentlyAccessedRequestKeys(),
                ElementsAre(keyOf(c, "unit-1"), keyOf(a, "unit-1"), keyOf(d, "unit-1")));
    EXPECT_FALSE(cache->poolForKey(keyOf(b, "unit-1")));
    EXPECT_TRUE(cache->poolForKey(keyOf(a, "unit-1")));
    // The server can keep fewer.
    defaults()->setObjectForKey(PlistValue(1), ZADInterstitialCache::kMaxPoolsKey);
    take(b);
    EXPECT_THAT(cache->recentlyAccessedRequestKeys(), ElementsAre(keyOf(b, "unit-1")));
}

TEST_F(InterstitialCacheTest, AnUntakenEntryIsReplacedAfterTheTimeLimitUnlessThereIsNone) {
    setDepth(1);
    auto cache = ZADInterstitialCache::sharedInstance();
    auto request = requestWith({"a"});
    take(request);
    auto pool = cache->poolForKey(keyOf(request, "unit-1"));
    ASSERT_EQ(pool->entries().size(), 1u);
    std::weak_ptr<ZADInterstitialCacheEntry> first = pool->entries().front();
    environment.fastForwardBy(1199);
    EXPECT_EQ(pool->entries().front(), first.lock()) << "replaced before its time";
    environment.fastForwardBy(2);
    EXPECT_TRUE(first.expired()) << "not let go after 1200 s";
    ASSERT_EQ(pool->entries().size(), 1u) << "not replaced after 1200 s";

    // With no limit an entry stays.
    defaults()->setObjectForKey(PlistValue(0.0), ZADInterstitialPool::kTimeLimitKey);
    auto other = requestWith({}, {{"k", "v"}});
    take(other);
    auto otherPool = cache->poolForKey(keyOf(other, "unit-1"));
    ASSERT_EQ(otherPool->entries().size(), 1u);
    const auto kept = otherPool->entries().front();
    environment.fastForwardBy(5000);
    EXPECT_EQ(otherPool->entries().front(), kept);
}

// A server's pool settings beyond what the engine can live with are held to its bounds,
// each told once in the log: no pool preloads pages without end, nor replaces its entries
// without end.
TEST_F(InterstitialCacheTest, TheServersPoolSettingsAreHeldToBounds) {
    CapturedLog log;
    const auto told = [&log](const std::string& setting) {
        const auto& lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(setting) != std::string::npos &&
                   line.find("out of bounds") != std::string::npos;
        });
    };
    auto cache = ZADInterstitialCache::sharedInstance();
    setDepth(50);
    auto deep = requestWith({"a"});
    take(deep);
    auto pool = cache->poolForKey(keyOf(deep, "unit-1"));
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->entries().size(), static_cast<size_t>(ZADInterstitialPool::kMaximumPoolDepth));

    setDepth(1);
    defaults()->setObjectForKey(PlistValue(0.01), ZADInterstitialPool::kTimeLimitKey);
    auto brief = requestWith({}, {{"k", "brief"}});
    take(brief);
    auto briefPool = cache->poolForKey(keyOf(brief, "unit-1"));
    ASSERT_TRUE(briefPool);
    ASSERT_EQ(briefPool->entries().size(), 1u);
    const auto first = briefPool->entries().front();
    environment.fastForwardBy(1);
    ASSERT_EQ(briefPool->entries().front(), first) << "replaced after 0.01 s";
    environment.fastForwardBy(ZADInterstitialPool::kMinimumTimeLimit - 2);
    EXPECT_EQ(briefPool->entries().front(), first) << "replaced before the least time limit";
    environment.fastForwardBy(2);
    EXPECT_NE(briefPool->entries().front(), first);
    EXPECT_EQ(told("max_pool_depth"), 1);
    EXPECT_EQ(told("time_limit_sec"), 1);

    setDepth(0);
    defaults()->setObjectForKey(PlistValue(1000), ZADInterstitialCache::kMaxPoolsKey);
    for (int key = 0; key < ZADInterstitialCache::kMaximumPools; ++key) {
        take(requestWith({}, {{"k", std::to_string(key)}}));
    }
    EXPECT_EQ(cache->recentlyAccessedRequestKeys().size(),
              static_cast<size_t>(ZADInterstitialCache::kMaximumPools));
    EXPECT_EQ(told("max_pools"), 1);
}

TEST_F(InterstitialCacheTest, TheNextLaunchRebuildsOnlyTheRequestsThisLaunchSaw) {
    setDepth(0);
    auto a = requestWith({}, {{"k", "a"}});
    auto b = requestWith({}, {{"k", "b"}});
    take(a);
    take(b);
    // The next launch: both pools are back, in the saved order.
    ZADInterstitialCache::resetForTesting();
    auto cache = ZADInterstitialCache::sharedInstance();
    EXPECT_THAT(cache->recentlyAccessedRequestKeys(),
                ElementsAre(keyOf(a, "unit-1"), keyOf(b, "unit-1")));
    auto rebuilt = cache->poolForKey(keyOf(b, "unit-1"));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->request()->customTargeting(), b->customTargeting());
    // This launch sees b only: the launch after it rebuilds b alone.
    take(b);
    ZADInterstitialCache::resetForTesting();
    EXPECT_THAT(ZADInterstitialCache::sharedInstance()->recentlyAccessedRequestKeys(),
                ElementsAre(keyOf(b, "unit-1")));
    // A record this engine cannot read is ignored.
    ZADInterstitialCache::resetForTesting();
    defaults()->setObjectForKey(
        PlistValue(PlistValue::Array{"junk", PlistValue::Dictionary{{"key", 3}}}),
        ZADInterstitialCache::kSavedRequestsKey);
    EXPECT_THAT(ZADInterstitialCache::sharedInstance()->recentlyAccessedRequestKeys(), IsEmpty());
}

class PooledInterstitialTest : public InterstitialCacheTest {
protected:
    void SetUp() override {
        InterstitialCacheTest::SetUp();
        defaults()->setObjectForKey(PlistValue("1"), ZADInterstitialCache::kEnabledKey);
        setDepth(1);
    }
    std::shared_ptr<ZADInterstitial> load(const std::shared_ptr<ZADRequest>& request) {
        auto interstitial = ZADInterstitial::initWithAdUnitID("unit-1");
        interstitial->setDelegate(delegate);
        interstitial->loadRequest(request);
        environment.runUntilIdle();
        return interstitial;
    }
    std::shared_ptr<RecordingInterstitialDelegate> delegate =
        std::make_shared<RecordingInterstitialDelegate>();
};

TEST_F(PooledInterstitialTest, AnInterstitialTakesThePooledAdLoadedFailedOrStillLoading) {
    auto request = requestWith({"a"});
    load(request); // finds nothing: its own slot loads, and the pool fills
    auto pool = ZADInterstitialCache::sharedInstance()->poolForKey(keyOf(request, "unit-1"));
    ASSERT_TRUE(pool);
    const auto pooled = [&] {
        auto entries = pool->entries();
        return entries.size() == 1 ? entries.front() : nullptr;
    };
    auto entry = pooled();
    ASSERT_TRUE(entry);
    handAdTo(*entry->slot()->wholeSlot(), *FakeWebViewEngine::latest());
    ASSERT_TRUE(entry->loaded());
    const auto pooledSlot = entry->slot();

    // Loaded: the next interstitial is ready at once, on the pooled slot.
    CapturedLog log;
    auto second = load(request);
    EXPECT_EQ(second->slot(), pooledSlot);
    EXPECT_TRUE(second->isReady());
    EXPECT_FALSE(entry->slot()) << "the slot belongs to the interstitial now";
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    EXPECT_THAT(log.lines(), Contains("<Zivido> Interstitial taken from the cache."));

    // The pool loaded another, which fails: the interstitial that takes it fails.
    auto refill = pooled();
    ASSERT_TRUE(refill);
    ASSERT_NE(refill, entry);
    refill->slot()->wholeSlot()->adURLRequestDidFailWithError(
        NSError::errorWithDomainCodeUserInfo("test", 1, {}));
    environment.runUntilIdle();
    ASSERT_TRUE(refill->error());
    delegate->heard.clear();
    auto third = load(request);
    EXPECT_EQ(delegate->heard.size(), 1u);
    EXPECT_THAT(delegate->heard, Contains(testing::StartsWith("failed ")));

    // Still loading when taken: it reports to the interstitial when done.
    auto loading = pooled();
    ASSERT_TRUE(loading);
    auto* loadingPage = FakeWebViewEngine::latest();
    auto loadingSlot = loading->slot();
    delegate->heard.clear();
    auto fourth = load(request);
    EXPECT_EQ(fourth->slot(), loadingSlot);
    EXPECT_THAT(delegate->heard, IsEmpty());
    handAdTo(*loadingSlot->wholeSlot(), *loadingPage);
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    EXPECT_TRUE(fourth->isReady());
}

// A pooled ad loads at the size it will show at, as a fresh interstitial's does: a page
// laid out for no size would first paint an empty frame when shown.
TEST_F(PooledInterstitialTest, APooledAdLoadsAtTheSizeAFreshInterstitialsDoes) {
    auto request = requestWith({"a"});
    auto fresh = load(request);
    auto pool = ZADInterstitialCache::sharedInstance()->poolForKey(keyOf(request, "unit-1"));
    ASSERT_EQ(pool->entries().size(), 1u);
    const auto freshFrame = fresh->slot()->adView()->view()->frame();
    EXPECT_GT(freshFrame.size.width * freshFrame.size.height, 0);
    EXPECT_EQ(pool->entries().front()->slot()->adView()->view()->frame(), freshFrame);
}

// While the engine keeps to the application's orientations, a pooled ad only of others is
// refused as an invalid response (code 13), and the interstitial that takes it fails so.
TEST_F(PooledInterstitialTest, APooledAdOfOrientationsTheApplicationRefusesFailsWithCode13) {
    defaults()->setBoolForKey(true,
                              "/zivido/ads/view_controller_only_supports_application_orientation");
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(PortraitScreen::init());
    window->makeKeyAndVisible();
    auto request = requestWith({"a"});
    load(request);
    auto pool = ZADInterstitialCache::sharedInstance()->poolForKey(keyOf(request, "unit-1"));
    ASSERT_EQ(pool->entries().size(), 1u);
    const auto entry = pool->entries().front();
    auto ad = ZADBannerAd::init();
    ad->setAdHTML("<p>landscape</p>");
    ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/ad"));
    ad->setSupportedOrientations(24);
    entry->slot()->wholeSlot()->loadAdHeaders(ad, {});
    environment.runUntilIdle();
    ASSERT_TRUE(entry->error());
    EXPECT_EQ(entry->error()->code(), ZADRequestError::ReceivedInvalidResponse);
    EXPECT_EQ(entry->error()->code(), 13);
    EXPECT_FALSE(entry->loaded());

    delegate->heard.clear();
    auto pooled = load(request);
    EXPECT_THAT(delegate->heard, ElementsAre("failed 13"));
    EXPECT_FALSE(pooled->isReady());
}

// A page's reward reaches the delegate of the interstitial that took the pooled ad, as it
// does a fresh interstitial's.
TEST_F(PooledInterstitialTest, APooledPagesRewardReachesItsInterstitialsDelegate) {
    auto rewarded = std::make_shared<RecordingRewardInterstitialDelegate>();
    delegate = rewarded;
    auto request = requestWith({"a"});
    load(request);
    auto pool = ZADInterstitialCache::sharedInstance()->poolForKey(keyOf(request, "unit-1"));
    ASSERT_EQ(pool->entries().size(), 1u);
    auto* page = FakeWebViewEngine::latest();
    handAdTo(*pool->entries().front()->slot()->wholeSlot(), *page);
    rewarded->heard.clear();
    auto pooled = load(request);
    ASSERT_THAT(rewarded->heard, ElementsAre("received"));
    // A reward counts only on screen.
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    pooled->presentFromRootViewController(root);
    environment.fastForwardBy(1);
    for (const char* message :
         {"reward?action=video_start", "reward?action=grant&type=coins&amount=5"}) {
        page->navigate(std::string("zmsg://ad/") + message, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    }
    EXPECT_THAT(rewarded->heard,
                ElementsAre("received", "will present", "video start", "reward coins 5"));
    takeDownScreenLeftUp(
        std::dynamic_pointer_cast<ZADViewController>(root->presentedViewController()), environment);
}

// A page that hides the engine's close control while its ad waits hidden in the pool has it
// hidden from the first moment its screen is up, whether the screen comes as soon as the ad
// is taken (from the delegate's "received") or later, and until the page asks for it again.
TEST_F(PooledInterstitialTest, APooledPagesCustomCloseHoldsFromTheFirstShow) {
    struct PresentingDelegate : RecordingInterstitialDelegate {
        void interstitialDidReceiveAd(ZADInterstitial& interstitial) override {
            RecordingInterstitialDelegate::interstitialDidReceiveAd(interstitial);
            if (root) {
                interstitial.presentFromRootViewController(root);
            }
        }
        std::shared_ptr<UIViewController> root;
    };
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "shown as it is taken" : "shown later");
        auto presenting = std::make_shared<PresentingDelegate>();
        delegate = presenting;
        auto request = requestWith({atOnce ? "b" : "a"});
        load(request);
        auto pool = ZADInterstitialCache::sharedInstance()->poolForKey(keyOf(request, "unit-1"));
        ASSERT_TRUE(pool);
        ASSERT_EQ(pool->entries().size(), 1u);
        auto* page = FakeWebViewEngine::latest();
        handAdTo(*pool->entries().front()->slot()->wholeSlot(), *page);
        const auto send = [&](const char* value) {
            page->navigate(std::string("zmsg://ad/customClose?custom_close=") + value,
                           UIWebViewNavigationType::Other);
        };
        send("1");
        environment.runUntilIdle();

        if (atOnce) {
            presenting->root = root;
        }
        auto pooled = ZADInterstitial::initWithAdUnitID("unit-1");
        pooled->setDelegate(delegate);
        pooled->loadRequest(request);
        environment.runUntilIdle();
        if (!atOnce) {
            pooled->presentFromRootViewController(root);
        }
        auto screen =
            std::dynamic_pointer_cast<ZADAdAppViewController>(root->presentedViewController());
        ASSERT_TRUE(screen);
        const auto closeShown = [&] { return screen->closeButton()->superview() != nullptr; };
        EXPECT_FALSE(closeShown()) << "right at the show";
        environment.fastForwardBy(1);
        EXPECT_FALSE(closeShown()) << "once it is up";
        EXPECT_TRUE(screen->useCustomClose());
        send("0");
        environment.runUntilIdle();
        EXPECT_TRUE(closeShown()) << "once the page asks for it";
        takeDownScreenLeftUp(std::dynamic_pointer_cast<ZADViewController>(screen), environment);
    }
}

TEST_F(PooledInterstitialTest, ARequestThePoolMayNotKeepBypassesIt) {
    auto request = requestWith({"a"});
    request->registerAdNetworkExtras(std::make_shared<AdapterNetworkExtras>());
    auto interstitial = load(request);
    EXPECT_TRUE(interstitial->slot());
    EXPECT_THAT(ZADInterstitialCache::sharedInstance()->recentlyAccessedRequestKeys(), IsEmpty());
}

TEST_F(PooledInterstitialTest, WithThePoolOffNoPoolIsMade) {
    defaults()->setObjectForKey(PlistValue("0"), ZADInterstitialCache::kEnabledKey);
    load(requestWith({"a"}));
    EXPECT_THAT(ZADInterstitialCache::sharedInstance()->recentlyAccessedRequestKeys(), IsEmpty());
}

// Each entry reports once: how long it took to load (or fail) and how long it waited until
// it was taken or thrown away.
TEST_F(PooledInterstitialTest, EachEntryReportsItsLoadAndItsTakingOrDiscard) {
    LatencyReportServer server;
    ASSERT_TRUE(server.start());
    defaults()->setObjectForKey(PlistValue("1"), "/zivido/ads/csi_reporting_probability");
    defaults()->setObjectForKey(PlistValue(server.url()), "/zivido/ads/csi_reporting_url");
    const auto aMomentLater = [this] { environment.mockClock().advance(0.05); };
    const auto cacheReports = [&server] {
        std::vector<std::string> variables;
        for (const auto& report : server.reports()) {
            if (auto action = report.find("action");
                action != report.end() && action->second == "cache_rq") {
                auto it = report.find("it");
                variables.push_back(it == report.end() ? "" : it->second);
                EXPECT_TRUE(report.contains("sdkVersion"));
            }
        }
        return variables;
    };
    auto request = requestWith({"a"});
    load(request);
    auto pool = ZADInterstitialCache::sharedInstance()->poolForKey(keyOf(request, "unit-1"));
    ASSERT_EQ(pool->entries().size(), 1u);
    aMomentLater();
    handAdTo(*pool->entries().front()->slot()->wholeSlot(), *FakeWebViewEngine::latest());
    aMomentLater();
    auto second = load(request);
    environment.runUntilIdle();
    auto reports = cacheReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], testing::HasSubstr("cache:load."));
    EXPECT_THAT(reports[0], testing::HasSubstr("cache:pop."));
    EXPECT_THAT(reports[0], Not(testing::HasSubstr("cache:fail")));
    EXPECT_THAT(reports[0], Not(testing::HasSubstr("cache:discard")));

    // The refill, still loading when its pool goes, reports its discard alone.
    ASSERT_EQ(pool->entries().size(), 1u);
    aMomentLater();
    pool.reset();
    ZADInterstitialCache::resetForTesting();
    environment.runUntilIdle();
    reports = cacheReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_THAT(reports[1], testing::MatchesRegex("cache:discard\\.[0-9]+"));
}

} // namespace
