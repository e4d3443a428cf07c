// The slot's road for an ad network's own script page, on the scripted web-view engine and
// the mock clock: the page gets a web delegate of its own; its load counts only once its
// pixels show something, a page that stays blank times out after its last check, a
// navigation to the passback fails the load and restarts the reload timer, and an empty
// page fails at once. A passback after the slot has moved on ends nothing.
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotRenderDeadline.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdNetworkJavaScriptAdViewDelegate.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

class ScriptPageOwner : public ZADSlotDelegate, public ZADSlotAdLoadDelegate {
public:
    void slotFinishedLoadingAdContent(ZADSlotControl&) override { heard.push_back("finished"); }
    void slotDidFailToLoadAdContentWithError(ZADSlotControl&,
                                             const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    std::vector<std::string> heard;
};

class AdNetworkJavaScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeWebViewEngine::install();
        slot = RenderedSlot::make();
        page = FakeWebViewEngine::latest();
        ASSERT_NE(page, nullptr);
        slot->setAdTypeAndReloadRequest(
            ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(320, 50))), false);
        slot->setSlotDelegate(owner);
        slot->setAdLoadDelegate(owner);
        slot->setReloadable(true);
        // Where and as large as its banner would show it: the engine paints pages in windows
        // only, and a view without area has no pixels.
        ZADSlotRendering::adView(*slot->adViewEvents())->setFrame(CGRectMake(0, 0, 320, 50));
        window->addSubview(ZADSlotRendering::adView(*slot->adViewEvents()));
        // The page paints nothing until a test says.
        page->pageColor = CGColorMake(0, 0, 0, 0);
        environment.runUntilIdle();
    }
    void TearDown() override { window->setHidden(true); }

    // A load of the network's page, as a ready ad in the request's extras.
    void loadScriptPage(const std::string& html) {
        PlistValue::Dictionary ad{{"ad_is_javascript", PlistValue(int64_t{1})},
                                  {"ad_html", PlistValue(html)},
                                  {"ad_base_url", PlistValue("https://network.test/ad")},
                                  {"ad_passback_url", PlistValue("https://network.test/none/")}};
        loadReadyAd(ad);
    }
    // A load of a ready ad handed in the request's extras.
    void loadReadyAd(const PlistValue::Dictionary& ad) {
        // An ad without HTML has no base URL either, and so no HTML at all.
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(PlistValue::Dictionary{{"_ad", PlistValue(ad)}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        slot->loadRequest(request);
        environment.runUntilIdle();
    }
    std::shared_ptr<ZADAdNetworkJavaScriptAdViewDelegate> scriptDelegate() const {
        return std::dynamic_pointer_cast<ZADAdNetworkJavaScriptAdViewDelegate>(
            ZADSlotRendering::adView(*slot->adViewEvents())->delegate());
    }
    // The page loads; then `checks` checks of its pixels.
    void finishAndCheck(int checks) {
        page->finishLoad();
        environment.runUntilIdle();
        for (int i = 0; i < checks; ++i) {
            environment.fastForwardBy(ZADAdNetworkJavaScriptAdViewDelegate::kCheckInterval);
        }
    }

    TaskEnvironment environment;
    std::shared_ptr<ScriptPageOwner> owner = std::make_shared<ScriptPageOwner>();
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<ZADSlot> slot;
    FakeWebViewEngine* page = nullptr;
};

TEST_F(AdNetworkJavaScriptTest, ThePageCountsOnlyOnceItHasPainted) {
    loadScriptPage("<script>network()</script>");
    auto delegate = scriptDelegate();
    ASSERT_TRUE(delegate) << "the page has no delegate of its own";
    EXPECT_EQ(slot->adViewDelegate(), delegate);
    EXPECT_EQ(delegate->passbackURL()->absoluteString(), "https://network.test/none/");
    EXPECT_THAT(page->calls, ElementsAre("html https://network.test/ad"));
    // Loading, the state stays fetching; loaded, it renders while the checks run.
    EXPECT_EQ(slot->state(), ZADSlot::Fetching);
    finishAndCheck(3);
    EXPECT_EQ(slot->state(), ZADSlot::Rendering);
    EXPECT_TRUE(delegate->isCheckingRendering());
    EXPECT_THAT(owner->heard, IsEmpty());
    page->pageColor = CGColorMake(0.8, 0, 0.2, 1);
    page->changeContent(CGSizeMake(320, 50));
    environment.runUntilIdle();
    environment.fastForwardBy(ZADAdNetworkJavaScriptAdViewDelegate::kCheckInterval);
    EXPECT_THAT(owner->heard, ElementsAre("finished"));
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    EXPECT_FALSE(ZADSlotRendering::adView(*slot->adViewEvents())->isHidden());
    EXPECT_FALSE(delegate->isCheckingRendering());
}

TEST_F(AdNetworkJavaScriptTest, ABlankPageTimesOutAfterItsLastCheck) {
    loadScriptPage("<script>network()</script>");
    const auto allowed = ZADAdNetworkJavaScriptAdViewDelegate::kMaximumFailedChecks;
    finishAndCheck(static_cast<int>(allowed));
    EXPECT_THAT(owner->heard, IsEmpty());
    EXPECT_EQ(scriptDelegate()->checkRenderingCount(), allowed);
    environment.fastForwardBy(ZADAdNetworkJavaScriptAdViewDelegate::kCheckInterval);
    EXPECT_THAT(owner->heard, ElementsAre("failed 1 Ad check timed out."));
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    EXPECT_FALSE(scriptDelegate()->isCheckingRendering());
}

TEST_F(AdNetworkJavaScriptTest, APassbackFailsTheLoadAndRestartsTheReloadTimer) {
    loadScriptPage("<script>network()</script>");
    // Host in any case, the path without its trailing slash; while the page still loads.
    EXPECT_FALSE(page->navigate("https://NETWORK.test/none", UIWebViewNavigationType::Other));
    EXPECT_THAT(owner->heard, ElementsAre("failed 1 Passback URL received."));
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
    EXPECT_TRUE(scriptDelegate()->wasPassbackReceived());
    EXPECT_TRUE(slot->isReloadTimerScheduled());
    // Its late finish starts no check, and a second passback ends nothing more.
    finishAndCheck(1);
    EXPECT_FALSE(scriptDelegate()->renderingCheckHasStarted());
    EXPECT_FALSE(page->navigate("passback:again", UIWebViewNavigationType::Other));
    EXPECT_THAT(owner->heard, ElementsAre("failed 1 Passback URL received."));
}

TEST_F(AdNetworkJavaScriptTest, APassbackWhileTheChecksRunStopsThem) {
    loadScriptPage("<script>network()</script>");
    finishAndCheck(2);
    auto delegate = scriptDelegate();
    ASSERT_TRUE(delegate->isCheckingRendering());
    EXPECT_TRUE(page->navigate("https://network.test/landing", UIWebViewNavigationType::Other));
    EXPECT_FALSE(page->navigate("https://network.test/none/", UIWebViewNavigationType::Other));
    EXPECT_FALSE(delegate->isCheckingRendering());
    EXPECT_THAT(owner->heard, ElementsAre("failed 1 Passback URL received."));
    environment.fastForwardBy(30);
    EXPECT_THAT(owner->heard, ElementsAre("failed 1 Passback URL received."));
}

TEST_F(AdNetworkJavaScriptTest, AnEmptyPageFailsAtOnceAndTheReloadTimerRestarts) {
    for (const char* html : {"", " \n\t "}) {
        SCOPED_TRACE(std::string("\"") + html + "\"");
        owner->heard.clear();
        page->calls.clear();
        loadScriptPage(html);
        EXPECT_THAT(owner->heard, ElementsAre("failed 2 Empty ad HTML."));
        EXPECT_EQ(slot->state(), ZADSlot::Failed);
        EXPECT_TRUE(slot->isReloadTimerScheduled());
        EXPECT_THAT(page->calls, IsEmpty());
    }
}

TEST_F(AdNetworkJavaScriptTest, ALaterFinishWaitsForThePageToPaint) {
    const auto other = UIWebViewNavigationType::Other;
    // The page navigates itself on, or holds back and then lifts its load: each time it
    // finishes again while still blank.
    const std::vector<std::pair<const char*, std::function<void()>>> laterFinishes{
        {"navigation", [&] { EXPECT_TRUE(page->navigate("https://network.test/next", other)); }},
        {"delay lifted",
         [&] {
             EXPECT_FALSE(page->navigate("zmsg://ad/delayPageLoaded?start=1", other));
             EXPECT_FALSE(page->navigate("zmsg://ad/delayPageLoaded?stop=1", other));
         }},
    };
    for (const auto& [name, finishAgain] : laterFinishes) {
        SCOPED_TRACE(name);
        owner->heard.clear();
        page->pageColor = CGColorMake(0, 0, 0, 0);
        loadScriptPage("<script>network()</script>");
        finishAndCheck(1);
        finishAgain();
        page->finishLoad();
        environment.runUntilIdle();
        EXPECT_THAT(owner->heard, IsEmpty()) << "a blank page was delivered";
        EXPECT_EQ(slot->state(), ZADSlot::Rendering);
        EXPECT_TRUE(scriptDelegate()->isCheckingRendering());
        page->pageColor = CGColorMake(0.8, 0, 0.2, 1);
        page->changeContent(CGSizeMake(320, 50));
        environment.runUntilIdle();
        environment.fastForwardBy(ZADAdNetworkJavaScriptAdViewDelegate::kCheckInterval);
        EXPECT_THAT(owner->heard, ElementsAre("finished"));
        EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    }
}

TEST_F(AdNetworkJavaScriptTest, APageFailingBeforeItsFinishFailsTheLoadAtOnce) {
    const auto other = UIWebViewNavigationType::Other;
    const std::vector<std::pair<const char*, std::function<void()>>> failures{
        {"load failed",
         [&] {
             page->failLoad(NSError::errorWithDomainCodeUserInfo("NSURLErrorDomain", -1004, {}));
         }},
        {"delay cancelled",
         [&] {
             EXPECT_FALSE(page->navigate("zmsg://ad/delayPageLoaded?start=1", other));
             EXPECT_FALSE(page->navigate("zmsg://ad/delayPageLoaded?cancel=1", other));
         }},
    };
    for (const auto& [name, fail] : failures) {
        SCOPED_TRACE(name);
        owner->heard.clear();
        loadScriptPage("<script>network()</script>");
        ASSERT_EQ(slot->state(), ZADSlot::Fetching);
        fail();
        environment.runUntilIdle();
        EXPECT_THAT(owner->heard, ElementsAre(StartsWith("failed 2 ")));
        EXPECT_EQ(slot->state(), ZADSlot::Failed);
        // Nothing more at the render deadline, nor from a late finish.
        page->finishLoad();
        environment.fastForwardBy(ZADSlotRenderDeadline::kInterval);
        EXPECT_THAT(owner->heard, ElementsAre(StartsWith("failed 2 ")));
    }
}

TEST_F(AdNetworkJavaScriptTest, APlainAdAfterANetworkPageLoadsWithTheSlotsOwnDelegate) {
    const auto plainDelegate = slot->adViewDelegate();
    // The network's page passes back before it has finished: it never finishes.
    loadScriptPage("<script>network()</script>");
    EXPECT_FALSE(page->navigate("passback:none", UIWebViewNavigationType::Other));
    ASSERT_THAT(owner->heard, ElementsAre("failed 1 Passback URL received."));
    owner->heard.clear();

    loadReadyAd({{"ad_html", PlistValue("<p>plain</p>")},
                 {"ad_base_url", PlistValue("https://plain.test/")}});
    EXPECT_EQ(slot->adViewDelegate(), plainDelegate);
    EXPECT_EQ(ZADSlotRendering::adView(*slot->adViewEvents())->delegate(),
              ZADSlotRendering::adViewDelegate(*slot->adViewEvents()));
    EXPECT_EQ(scriptDelegate(), nullptr);
    page->finishLoad();
    environment.runUntilIdle();
    EXPECT_THAT(owner->heard, ElementsAre("finished"));
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
}

TEST_F(AdNetworkJavaScriptTest, ARenderReportFromAnotherThreadIsQueuedOnTheMainThread) {
    loadScriptPage("<script>network()</script>");
    finishAndCheck(1);
    auto delegate = scriptDelegate();
    auto adView = ZADSlotRendering::adView(*slot->adViewEvents());
    std::thread elsewhere([&] { delegate->adViewDidRenderContent(*adView); });
    elsewhere.join();
    EXPECT_THAT(owner->heard, IsEmpty()) << "the ad was delivered off the main thread";
    EXPECT_EQ(slot->state(), ZADSlot::Rendering);
    environment.runUntilIdle();
    EXPECT_THAT(owner->heard, ElementsAre("finished"));
    EXPECT_FALSE(delegate->isCheckingRendering());
}

TEST_F(AdNetworkJavaScriptTest, APageThatNeverLoadsEndsAtTheRenderDeadline) {
    loadScriptPage("<script>network()</script>");
    environment.fastForwardBy(ZADSlotRenderDeadline::kInterval);
    EXPECT_THAT(owner->heard, ElementsAre(StartsWith("failed 5 ")));
    EXPECT_EQ(slot->state(), ZADSlot::Failed);
}

} // namespace
