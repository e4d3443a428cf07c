// An interstitial end to end against our own ad server on the real engine: the core page
// answers the unit's request, the server's full-screen creative loads, shows over the
// application's screen and hears "onshow", its close button takes it down (the page hears
// "onhide") and the impression reached the server; a unit with no fill fails with code 1.
// The video creative readies its clip while loaded but plays it only once shown. With the
// pool on, each pooled interstitial is a full load of the server's creative, and the next
// interstitial takes one, ready at once.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/interstitial/ZADInterstitialViewController.h"
#include "ads/formats/pool/ZADInterstitialCache.h"
#include "ads/formats/pool/ZADInterstitialCacheEntry.h"
#include "ads/formats/pool/ZADInterstitialCacheRequestKey.h"
#include "ads/formats/pool/ZADInterstitialPool.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/video/ZADVideoPlayer.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/formats/RecordingInterstitialDelegate.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class InterstitialOnAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.error(), "");
        ZADAdServer::setBaseURL(server.baseURL());
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        root = UIViewController::init();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    std::shared_ptr<ZADInterstitial> load(const std::string& unit) {
        auto interstitial = ZADInterstitial::initWithAdUnitID(unit);
        interstitial->setDelegate(heard);
        interstitial->loadRequest(ZADRequest::request());
        EXPECT_TRUE(turnMainContextUntil([&] { return !heard->heard.empty(); }));
        return interstitial;
    }
    // The engine events the creative's page has received, by name.
    std::string pageEvents(ZADAdView& adView) {
        return adView.stringByEvaluatingJavaScriptFromString(
            "ROZU_events.map(function(e){return e.name;}).join(',')");
    }
    // The player's events the page has heard, but its time updates.
    std::string videoEvents(ZADAdView& adView) {
        return adView.stringByEvaluatingJavaScriptFromString(
            "ROZU_events.filter(function(e){return e.name==='onVideoEvent' && "
            "e.data.event!=='timeupdate';}).map(function(e){return e.data.event;}).join(',')");
    }

    // The ad requests the server has had for a unit.
    size_t adHits(const std::string& unit) {
        size_t count = 0;
        for (const auto& hit : server.hits()) {
            if (hit.value("path", "") == "/ads" && hit.contains("query") &&
                hit["query"].value("slotname", "") == unit) {
                ++count;
            }
        }
        return count;
    }

    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    std::shared_ptr<RecordingInterstitialDelegate> heard =
        std::make_shared<RecordingInterstitialDelegate>();
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
};

TEST_F(InterstitialOnAdServer, TheServersCreativeShowsAndItsCloseButtonTakesItDown) {
    auto interstitial = load("default");
    ASSERT_THAT(heard->heard, ElementsAre("received"));
    ASSERT_TRUE(interstitial->isReady());
    auto adView = ZADSlotRendering::adView(*interstitial->slot()->adViewEvents());
    interstitial->presentFromRootViewController(root);
    auto screen =
        std::dynamic_pointer_cast<ZADInterstitialViewController>(root->presentedViewController());
    ASSERT_TRUE(screen);
    environment.fastForwardBy(1); // the presentation's transition
    EXPECT_TRUE(turnMainContextUntil(
        [&] { return pageEvents(*adView).find("onshow") != std::string::npos; }));
    EXPECT_EQ(adView->frame().size, UIScreen::mainScreen()->bounds().size);

    screen->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    environment.fastForwardBy(1);
    EXPECT_TRUE(turnMainContextUntil(
        [&] { return pageEvents(*adView).find("onhide") != std::string::npos; }));
    EXPECT_TRUE(turnMainContextUntil([&] { return !root->presentedViewController(); }));
    EXPECT_THAT(heard->heard,
                ElementsAre("received", "will present", "will dismiss", "did dismiss"));
    EXPECT_TRUE(turnMainContextUntil([&] {
        for (const auto& hit : server.hits()) {
            if (hit.value("path", "") == "/zadpage/impression") {
                return true;
            }
        }
        return false;
    })) << "the impression never reached the server";
}

TEST_F(InterstitialOnAdServer, AVideoCreativeLoadedButNotShownDoesNotPlay) {
    auto interstitial = load("video-interstitial");
    ASSERT_THAT(heard->heard, ElementsAre("received"));
    auto adView = ZADSlotRendering::adView(*interstitial->slot()->adViewEvents());
    ASSERT_TRUE(turnMainContextUntil(
        [&] { return videoEvents(*adView).find("canplaythrough") != std::string::npos; }));
    // The page's messages leave in order: once this one has set the volume, a play the page
    // sent on "canplaythrough" would have been heard before it.
    adView->stringByEvaluatingJavaScriptFromString(
        "ROZU_send('video', {action: 'volume', volume: 0.25})");
    ASSERT_TRUE(turnMainContextUntil(
        [&] { return adView->videoHost()->videoPlayer()->volume() == 0.25f; }));
    EXPECT_EQ(videoEvents(*adView), "canplaythrough");

    interstitial->presentFromRootViewController(root);
    environment.fastForwardBy(1); // the presentation's transition
    EXPECT_TRUE(turnMainContextUntil(
        [&] { return videoEvents(*adView).find("play") != std::string::npos; }));
    auto screen =
        std::dynamic_pointer_cast<ZADInterstitialViewController>(root->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->closeButton()->superview()) << "the close control is up mid-play";
}

TEST_F(InterstitialOnAdServer, EachPooledInterstitialIsAFullLoadAndTheNextOneIsReadyAtOnce) {
    NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue("1"),
                                                            ZADInterstitialCache::kEnabledKey);
    // The unit's first interstitial finds no pool: it loads on its own and leaves one behind.
    auto first = load("default");
    ASSERT_THAT(heard->heard, ElementsAre("received"));
    const auto key = ZADInterstitialCacheRequestKey(ZADRequest::request(), "default");
    ASSERT_TRUE(key);
    auto pool = ZADInterstitialCache::sharedInstance()->poolForKey(*key);
    ASSERT_TRUE(pool);
    const auto poolLoaded = [&] {
        const auto entries = pool->entries();
        return entries.size() == 2 && entries[0]->loaded() && entries[1]->loaded();
    };
    ASSERT_TRUE(turnMainContextUntil(poolLoaded)) << "the pool never held two loaded ads";
    // Each entry made its own request of the server and holds the creative's page, ready.
    EXPECT_EQ(adHits("default"), 3u);
    std::vector<std::shared_ptr<ZADSlotControl>> pooledSlots;
    for (const auto& entry : pool->entries()) {
        EXPECT_FALSE(entry->error());
        EXPECT_EQ(entry->slot()->state(), ZADSlot::ValidAd);
        EXPECT_EQ(entry->slot()->loadingRequest()->origin(), "cache");
        EXPECT_EQ(ZADSlotRendering::adView(*entry->slot()->adViewEvents())
                      ->stringByEvaluatingJavaScriptFromString("typeof ROZU_events"),
                  "object");
        pooledSlots.push_back(entry->slot());
    }
    EXPECT_NE(pooledSlots[0], pooledSlots[1]);

    // The next interstitial takes the oldest, ready without a request of its own.
    heard->heard.clear();
    auto second = ZADInterstitial::initWithAdUnitID("default");
    second->setDelegate(heard);
    second->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    EXPECT_THAT(heard->heard, ElementsAre("received"));
    EXPECT_TRUE(second->isReady());
    EXPECT_EQ(second->slot(), pooledSlots[0]);

    // Shown, the pooled page is the server's creative on the full screen.
    auto adView = ZADSlotRendering::adView(*second->slot()->adViewEvents());
    second->presentFromRootViewController(root);
    environment.fastForwardBy(1); // the presentation's transition
    EXPECT_TRUE(turnMainContextUntil(
        [&] { return pageEvents(*adView).find("onshow") != std::string::npos; }));
    EXPECT_EQ(adView->frame().size, UIScreen::mainScreen()->bounds().size);
    // Meanwhile the pool loaded a replacement: the one request since, as the interstitial
    // taken made none.
    EXPECT_TRUE(turnMainContextUntil(poolLoaded)) << "the pool did not refill";
    EXPECT_EQ(adHits("default"), 4u);
}

TEST_F(InterstitialOnAdServer, AUnitWithoutFillFailsWithNoFill) {
    auto interstitial = load("empty");
    EXPECT_THAT(heard->heard, ElementsAre("failed " + std::to_string(ZADRequestError::NoFill)));
    EXPECT_FALSE(interstitial->isReady());
}

} // namespace
