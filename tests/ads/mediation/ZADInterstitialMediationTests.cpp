// Mediated interstitials over real slots, with scripted adapters: an interstitial whose
// answer is a mediation configuration fills through its network, is presented by that
// network (no screen of the engine's own), and the network's screens reach the
// interstitial's delegate in order, after which it is used; a network that never says its
// screen went covers nothing once its interstitial is gone; a pool entry takes a mediation
// answer, and its waterfall goes on for the interstitial that takes its slot.
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/pool/ZADInterstitialCache.h"
#include "ads/formats/pool/ZADInterstitialCacheEntry.h"
#include "ads/formats/pool/ZADInterstitialCacheRequestKey.h"
#include "ads/formats/pool/ZADInterstitialPool.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/video/ZADVideoPlayer.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/ads/formats/RecordingInterstitialDelegate.h"
#include "tests/support/ads/mediation/ScriptedAdapter.h"
#include "tests/support/ads/mediation/ScriptedMediationTest.h"
#include "tests/support/ads/render/FakeAVPlayerEngine.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/ads/render/SlotVideo.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

constexpr const char* kFillingInterstitialWaterfall =
    R"({"ad_type": "interstitial",
        "ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedNoFillAdapter"]},
                        {"id": "n2", "adapters": ["ZADMScriptedFillAdapter"]}]})";

class MediatedInterstitialTest : public ScriptedMediationTest {
protected:
    void TearDown() override {
        ZADInterstitialCache::resetForTesting(); // the pool and its slots go with the test
        ScriptedMediationTest::TearDown();
    }
};

TEST_F(MediatedInterstitialTest, ItFillsThroughItsNetworkWhichPresentsItAndTellsItsScreens) {
    auto interstitial = ZADInterstitial::initWithAdUnitID("unit-mi");
    auto delegate = std::make_shared<RecordingInterstitialDelegate>();
    interstitial->setDelegate(delegate);
    interstitial->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    ASSERT_TRUE(interstitial->slot());
    answerWithMediation(*interstitial->slot()->wholeSlot(), kFillingInterstitialWaterfall);

    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    ASSERT_TRUE(interstitial->isReady());
    ASSERT_EQ(ScriptedAdapter::made().size(), 2u);
    auto winner = ScriptedAdapter::made().back();
    EXPECT_THAT(winner->asked(), ElementsAre("interstitial"));
    EXPECT_EQ(interstitial->slot()->wholeSlot()->adNetworkClassName(), ScriptedAdapter::kFill);

    interstitial->presentFromRootViewController(UIViewController::init());
    environment.runUntilIdle();
    EXPECT_EQ(winner->presentations(), 1);
    EXPECT_TRUE(interstitial->hasBeenUsed());

    // The network's screens come and go; a second presentation is refused.
    auto connector = winner->connector();
    ASSERT_TRUE(connector);
    connector->adapterWillPresentInterstitial(*winner);
    connector->adapterDidDismissInterstitial(*winner);
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard,
                ElementsAre("received", "will present", "will dismiss", "did dismiss"));
    interstitial->presentFromRootViewController(UIViewController::init());
    environment.runUntilIdle();
    EXPECT_EQ(winner->presentations(), 1);
}

// A network that says its interstitial is up (twice) and never that it went leaves nothing
// covered once its interstitial goes (the next mediated one to present lets it go): a
// banner's video paused under both plays again when the next one is dismissed.
TEST_F(MediatedInterstitialTest, ANetworkThatNeverTellsItsDismissLeavesNoVideoPausedOnceItGoes) {
    auto banner = RenderedSlot::make();
    auto adView = SlotVideo::setUp(*banner);
    ASSERT_TRUE(adView);
    auto window = UIWindow::alloc();
    window->addSubview(adView);
    auto& media = *FakeAVPlayerEngine::latest();
    adView->videoHost()->videoPlayer()->playNativePlayer();

    // The application lets go of each interstitial once it is presented.
    const auto presentMediated = [&] {
        auto interstitial = ZADInterstitial::initWithAdUnitID("unit-mi");
        interstitial->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        answerWithMediation(*interstitial->slot()->wholeSlot(), kFillingInterstitialWaterfall);
        EXPECT_TRUE(interstitial->isReady());
        interstitial->presentFromRootViewController(UIViewController::init());
        environment.runUntilIdle();
        auto winner = ScriptedAdapter::made().back();
        return std::make_pair(winner, winner->connector());
    };
    auto [silentNetwork, silentConnector] = presentMediated();
    ASSERT_TRUE(silentConnector);
    silentConnector->adapterWillPresentInterstitial(*silentNetwork);
    silentConnector->adapterWillPresentInterstitial(*silentNetwork);
    EXPECT_FALSE(media.playing);
    const std::weak_ptr<ZADMAdNetworkConnector> silentGone = silentConnector;
    silentConnector.reset();

    auto [network, connector] = presentMediated();
    ASSERT_TRUE(connector);
    ASSERT_TRUE(silentGone.expired()) << "the silent network's interstitial was kept";
    connector->adapterWillPresentInterstitial(*network);
    EXPECT_FALSE(media.playing);
    connector->adapterDidDismissInterstitial(*network);
    environment.runUntilIdle();
    EXPECT_TRUE(media.playing) << "paused for good by a screen that is gone";
    adView->removeFromSuperview();
}

// A pooled slot's waterfall that is still running when an interstitial takes the slot
// goes on for that interstitial: the pool has let the entry go by the time the next
// network is asked.
TEST_F(MediatedInterstitialTest, APoolEntryTakesAMediationAnswerThatGoesOnForItsInterstitial) {
    const auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey(PlistValue("0"), "/zivido/ads/csi_reporting_probability");
    defaults->setObjectForKey(PlistValue("1"), ZADInterstitialCache::kEnabledKey);
    defaults->setObjectForKey(PlistValue(1L), ZADInterstitialPool::kMaxPoolDepthKey);
    auto request = ZADRequest::request();
    request->setKeywords(std::vector<std::string>{"pooled"});
    auto delegate = std::make_shared<RecordingInterstitialDelegate>();
    const auto load = [&] {
        auto interstitial = ZADInterstitial::initWithAdUnitID("unit-pool");
        interstitial->setDelegate(delegate);
        interstitial->loadRequest(request);
        environment.runUntilIdle();
        return interstitial;
    };
    auto first = load(); // finds nothing: the pool fills behind it
    auto pool = ZADInterstitialCache::sharedInstance()->poolForKey(
        ZADInterstitialCacheRequestKey(request, "unit-pool").value_or(PlistValue()));
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->entries().size(), 1u);
    auto pooledSlot = pool->entries().front()->slot();
    answerWithMediation(*pooledSlot->wholeSlot(),
                        R"({"ad_type": "interstitial",
                            "ad_networks": [{"id": "n1", "adapters": ["ZADMScriptedSilentAdapter"]},
                                            {"id": "n2", "adapters": ["ZADMScriptedFillAdapter"]}]})");
    ASSERT_EQ(ScriptedAdapter::made().size(), 1u) << "the first network is asked";
    EXPECT_THAT(ScriptedAdapter::made().front()->asked(), ElementsAre("interstitial"));

    auto second = load();
    ASSERT_EQ(second->slot(), pooledSlot);
    EXPECT_THAT(delegate->heard, testing::IsEmpty());
    ScriptedAdapter::made().front()->fail(NSError::errorWithDomainCodeUserInfo("test", 1, {}));
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    EXPECT_TRUE(second->isReady());
    EXPECT_EQ(second->slot()->wholeSlot()->adNetworkClassName(), ScriptedAdapter::kFill);
}

} // namespace
