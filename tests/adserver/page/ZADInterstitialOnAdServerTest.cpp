// An interstitial end to end against our own ad server on the real engine: the core page
// answers the unit's request, the server's full-screen creative loads, shows over the
// application's screen and hears "onshow", its close button takes it down (the page hears
// "onhide") and the impression reached the server; a unit with no fill fails with code 1.
// The video creative readies its clip while loaded but plays it only once shown, and a wait
// while hidden, however long, costs it neither its clip nor its own close control. With the
// pool on, each pooled interstitial is a full load of the server's creative, and the next
// interstitial takes one, ready at once; one whose page ends mid-load leaves the pool. An
// interstitial left on screen goes, page and all, with the reset between tests.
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
#include "platform/webkit/UIWebView.h"
#include "platform/webkit/WebKitWebProcesses.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/ads/formats/RecordingInterstitialDelegate.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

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

// An interstitial still on screen as the process state is reset (a test's end) goes with it:
// its screen no longer owns itself, and its page and web process are let go.
TEST_F(InterstitialOnAdServer, AnInterstitialLeftOnScreenGoesAtTheReset) {
    auto interstitial = load("default");
    ASSERT_THAT(heard->heard, ElementsAre("received"));
    auto adView = ZADSlotRendering::adView(*interstitial->slot()->adViewEvents());
    interstitial->presentFromRootViewController(root);
    environment.fastForwardBy(1); // the presentation's transition
    ASSERT_TRUE(turnMainContextUntil(
        [&] { return pageEvents(*adView).find("onshow") != std::string::npos; }));
    const std::weak_ptr<ZADInterstitial> shown = interstitial;
    const std::weak_ptr<UIWebView> page = adView->webView();
    interstitial.reset();
    adView.reset();
    window.reset();
    root.reset();
    TestIsolation::resetProcessState();
    EXPECT_TRUE(shown.expired()) << "the interstitial left up outlived the reset";
    EXPECT_TRUE(page.expired()) << "its page outlived the reset";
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

// A page waiting hidden for its clip (preloaded, or in the engine's pool, on a busy machine)
// gives nothing up however long it waits: shown once the clip is ready, the clip plays and the
// close control stays away until its end. The bundled creative, with its long timers and the
// player's events held, so the wait and the slow player are the test's to play out.
TEST_F(InterstitialOnAdServer, AVideoCreativeWaitingHiddenPlaysWithoutItsCloseControlWhenShown) {
    TempFolder inventory;
    std::filesystem::copy(RunningAdServer::bundled("inventory"), inventory.path(),
                          std::filesystem::copy_options::recursive);
    const auto page = inventory.file("interstitial-video.html");
    auto html = TempFolder::read(page);
    const auto script = html.find("<script>\n{{ad_page_script}}");
    ASSERT_NE(script, std::string::npos);
    html.insert(script, R"(<script>
var heldTimers = [], heldVideo = [], holdVideo = true, receive = null;
var realSetTimeout = window.setTimeout;
window.setTimeout = function (f, ms) {
  if (ms >= 1000) { heldTimers.push(f); return -1; }
  return realSetTimeout.apply(window, arguments);
};
Object.defineProperty(window, "ROZU_ReceiveMessage", {
  get: function () {
    return function (name, data) {
      if (holdVideo && name === "onVideoEvent") { heldVideo.push([name, data]); return; }
      receive(name, data);
    };
  },
  set: function (f) { receive = f; }
});
window.heldVideoEvents = function () {
  return heldVideo.map(function (m) { return m[1].event; }).join(",");
};
window.runHeldTimers = function () {
  var timers = heldTimers;
  heldTimers = [];
  timers.forEach(function (f) { f(); });
};
window.releaseVideo = function () {
  holdVideo = false;
  heldVideo.forEach(function (m) { receive(m[0], m[1]); });
  heldVideo = [];
};
</script>
)");
    inventory.write("interstitial-video.html", html);
    RunningAdServer patched(inventory.path());
    ASSERT_EQ(patched.error(), "");
    ZADAdServer::setBaseURL(patched.baseURL());

    auto interstitial = load("video-interstitial");
    ASSERT_THAT(heard->heard, ElementsAre("received"));
    auto adView = ZADSlotRendering::adView(*interstitial->slot()->adViewEvents());
    const auto run = [&](const char* script) {
        return adView->stringByEvaluatingJavaScriptFromString(script);
    };
    // The player is slow: its clip is not ready as the page's patience runs out.
    ASSERT_TRUE(turnMainContextUntil(
        [&] { return run("heldVideoEvents()").find("canplaythrough") != std::string::npos; }));
    run("runHeldTimers()");
    run("releaseVideo()");
    // The page's messages leave in order: once this one has set the volume, whatever the
    // page sent before it has been handled.
    run("ROZU_send('video', {action: 'volume', volume: 0.25})");
    ASSERT_TRUE(turnMainContextUntil(
        [&] { return adView->videoHost()->videoPlayer()->volume() == 0.25f; }));

    interstitial->presentFromRootViewController(root);
    auto screen =
        std::dynamic_pointer_cast<ZADInterstitialViewController>(root->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->closeButton()->superview()) << "the close control is up at the show";
    environment.fastForwardBy(1); // the presentation's transition
    EXPECT_TRUE(turnMainContextUntil(
        [&] { return videoEvents(*adView).find("play") != std::string::npos; }));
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

// A pooled ad whose page ends while it loads (its process ended: crashed, or past the web
// engine's memory bounds) fails its load once and stays pooled as a failed ad: the
// interstitial that takes it reports that failure as its own load's, and the pool fills
// again. The server's creative's picture never comes, so the pages end mid-load.
TEST_F(InterstitialOnAdServer, APooledAdWhosePageEndsMidLoadFailsTheInterstitialThatTakesIt) {
    LoopbackServer held;
    held.server().Get("/held", [&](const httplib::Request&, httplib::Response& response) {
        held.hold();
        response.set_content("", "image/png");
    });
    ASSERT_TRUE(held.start());
    TempFolder inventory;
    std::filesystem::copy(RunningAdServer::bundled("inventory"), inventory.path(),
                          std::filesystem::copy_options::recursive);
    auto html = TempFolder::read(inventory.file("interstitial.html"));
    const auto end = html.find("</body>");
    ASSERT_NE(end, std::string::npos);
    html.insert(end, "<img src=\"" + held.url("/held") + "\">\n");
    inventory.write("interstitial.html", html);
    RunningAdServer holding(inventory.path());
    ASSERT_EQ(holding.error(), "");
    ZADAdServer::setBaseURL(holding.baseURL());
    // The engine's core page first, so that the web processes started after it are the
    // pooled pages'.
    load("empty");
    const auto before = WebKitWebProcesses::running();
    heard->heard.clear();

    NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue("1"),
                                                            ZADInterstitialCache::kEnabledKey);
    auto first = ZADInterstitial::initWithAdUnitID("default");
    first->setDelegate(heard);
    first->loadRequest(ZADRequest::request());
    const auto key = ZADInterstitialCacheRequestKey(ZADRequest::request(), "default");
    ASSERT_TRUE(key);
    std::shared_ptr<ZADInterstitialPool> pool;
    // Both pooled pages are up and holding their loads.
    ASSERT_TRUE(turnMainContextUntil([&] {
        pool = ZADInterstitialCache::sharedInstance()->poolForKey(*key);
        const auto entries = pool ? pool->entries() : decltype(pool->entries()){};
        return entries.size() == 2 &&
               std::all_of(entries.begin(), entries.end(),
                           [](const std::shared_ptr<ZADInterstitialCacheEntry>& e) {
                               auto adView = e->adView();
                               return e->slot()->state() == ZADSlot::Rendering && adView &&
                                      adView->stringByEvaluatingJavaScriptFromString(
                                          "typeof ROZU_events") == "object";
                           });
    })) << "the pool never held two pages mid-load";
    const auto entries = pool->entries();
    for (const auto& process :
         WebKitWebProcesses::startedBetween(before, WebKitWebProcesses::running())) {
        kill(process.pid, SIGKILL);
    }
    ASSERT_TRUE(turnMainContextUntil([&] {
        return std::all_of(entries.begin(), entries.end(),
                           [](const auto& entry) { return entry->error() != nullptr; });
    })) << "a pooled ad whose page ended never failed";
    for (const auto& entry : entries) {
        EXPECT_FALSE(entry->loaded());
    }
    EXPECT_EQ(pool->entries().size(), 2u) << "a failed ad left the pool before it was taken";

    auto secondHeard = std::make_shared<RecordingInterstitialDelegate>();
    auto second = ZADInterstitial::initWithAdUnitID("default");
    second->setDelegate(secondHeard);
    second->loadRequest(ZADRequest::request());
    ASSERT_TRUE(turnMainContextUntil([&] { return !secondHeard->heard.empty(); }));
    environment.runUntilIdle();
    EXPECT_THAT(secondHeard->heard, ElementsAre(::testing::StartsWith("failed ")));
    EXPECT_TRUE(turnMainContextUntil([&] {
        const auto now = pool->entries();
        return now.size() == 2 && std::any_of(now.begin(), now.end(), [&](const auto& entry) {
                   return std::find(entries.begin(), entries.end(), entry) == entries.end();
               });
    })) << "the pool did not fill again";
}

TEST_F(InterstitialOnAdServer, AUnitWithoutFillFailsWithNoFill) {
    auto interstitial = load("empty");
    EXPECT_THAT(heard->heard, ElementsAre("failed " + std::to_string(ZADRequestError::NoFill)));
    EXPECT_FALSE(interstitial->isReady());
}

} // namespace
