// The slot's web delegate: which navigations are the user's clicks and where they go (and
// how many a looping page makes), and how a page's load, its delay and its failure end the slot's
// load.
#include "ads/core/ZADSlot.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADBannerAdViewDelegate.h"
#include "ads/render/zmsg/ZADCSIZMSGHandler.h"
#include "ads/render/zmsg/ZADDelayPageLoadZMSGHandler.h"
#include "ads/render/zmsg/ZADUnavailableZMSGHandler.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADCSIVariableTiming.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/RecordingOpener.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Each test gets a fresh fake web engine, a rendered slot and a banner delegate set on that slot's
// ad view, with a recording opener. Every navigation the engine makes is then decided by this
// delegate.
class BannerAdViewDelegateTest : public ::testing::Test {
protected:
    // The fake engine is installed before the slot is made and fetched after it, so latest()
    // should be the engine behind this slot's view. The assert stops the test if no engine was
    // made.
    void SetUp() override {
        FakeWebViewEngine::install();
        slot = RenderedSlot::make();
        engine = FakeWebViewEngine::latest();
        ASSERT_NE(engine, nullptr);
        delegate = ZADBannerAdViewDelegate::initWithSlotOpener(slot->adViewEvents(), opener);
        ZADSlotRendering::adView(*slot->adViewEvents())->setDelegate(delegate);
        // The page shown, and long enough since the engine started.
        ASSERT_TRUE(engine->navigate("https://ads.test/ad", UIWebViewNavigationType::Other));
        environment.fastForwardBy(1);
    }

    // The slot renders the page and takes it as its ad when it finishes.
    void renderAndFinish() {
        // Each call resets the slot to Rendering before the finish, so it can be called again and
        // again. Every call leaves the slot ValidAd and restarts the time since the load.
        slot->setState(ZADSlot::Rendering);
        delegate->adViewDidFinishLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
    }

    // The environment owns the fake clock. fastForwardBy takes seconds (0.1 is 100 ms below), and
    // runUntilIdle runs posted tasks.
    TaskEnvironment environment;
    // The opener records each handed-over navigation as "app <url>" and keeps the page it was
    // referred from.
    std::shared_ptr<RecordingOpener> opener = RecordingOpener::init();
    std::shared_ptr<ZADSlot> slot;
    // Not owned by the fixture; it only points at the engine latest() returned.
    FakeWebViewEngine* engine = nullptr;
    std::shared_ptr<ZADBannerAdViewDelegate> delegate;
};

// Table of when isClick holds. The view must be touched, and more than 0.1 s must have passed
// since the finish (0.2 passes, 0.1 does not). Link, script (Other) and form navigations count;
// back/forward and reload never do. ValidAd, Fetching and Failed slots allow clicks; Rendering,
// SDKCoreFailed and Invalidated do not.
TEST_F(BannerAdViewDelegateTest, AClickIsATouchedAdsNavigationWellAfterItLoaded) {
    const auto link = UIWebViewNavigationType::LinkClicked;
    struct Case {
        const char* name;
        ZADSlot::State state;
        UIWebViewNavigationType type;
        double secondsAfterLoad;
        bool touched;
        bool click;
    };
    const Case cases[] = {
        {"a touched valid ad", ZADSlot::ValidAd, link, 0.2, true, true},
        {"untouched", ZADSlot::ValidAd, link, 0.2, false, false},
        {"100 ms after the load", ZADSlot::ValidAd, link, 0.1, true, false},
        {"a script's navigation", ZADSlot::ValidAd, UIWebViewNavigationType::Other, 0.2, true,
         true},
        {"a form", ZADSlot::ValidAd, UIWebViewNavigationType::FormSubmitted, 0.2, true, true},
        {"back or forward", ZADSlot::ValidAd, UIWebViewNavigationType::BackForward, 0.2, true,
         false},
        {"a reload", ZADSlot::ValidAd, UIWebViewNavigationType::Reload, 0.2, true, false},
        {"while another ad is fetched", ZADSlot::Fetching, link, 0.2, true, true},
        {"after a failed load", ZADSlot::Failed, link, 0.2, true, true},
        {"while rendering", ZADSlot::Rendering, link, 0.2, true, false},
        {"the core page failed", ZADSlot::SDKCoreFailed, link, 0.2, true, false},
        {"invalidated", ZADSlot::Invalidated, link, 0.2, true, false},
    };
    // Every case re-renders first. Its state is set only after the load, because renderAndFinish
    // always ends in ValidAd.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renderAndFinish();
        ASSERT_EQ(slot->state(), ZADSlot::ValidAd);
        // The clock moves before the state and touch change, so only the time since this case's
        // own finish counts.
        environment.fastForwardBy(c.secondsAfterLoad);
        slot->setState(c.state);
        ZADSlotRendering::adView(*slot->adViewEvents())->setTouched(c.touched);
        EXPECT_EQ(delegate->isClick(c.type), c.click);
    }
}

TEST_F(BannerAdViewDelegateTest, AClickOnAWebLinkLeavesTheAppAndTheAdStaysOnItsPage) {
    renderAndFinish();
    // One second later is well past the 0.1 s window, so only the touch decides whether a
    // navigation is a click.
    environment.fastForwardBy(1);
    // Untouched: the page may navigate by itself.
    EXPECT_TRUE(engine->navigate("https://ads.test/next", UIWebViewNavigationType::LinkClicked));
    EXPECT_THAT(opener->calls, IsEmpty());

    ZADSlotRendering::adView(*slot->adViewEvents())->setTouched(true);
    // Touched: navigate returns false, so the view keeps its page and the address goes to the
    // opener instead.
    EXPECT_FALSE(
        engine->navigate("https://ads.test/landing", UIWebViewNavigationType::LinkClicked));
    EXPECT_FALSE(engine->navigate("tel:123", UIWebViewNavigationType::LinkClicked));
    // about:blank is blocked as well but never reaches the opener, which is why only two calls are
    // recorded.
    EXPECT_FALSE(engine->navigate("about:blank", UIWebViewNavigationType::LinkClicked));
    // The app link is the generic routing's, once; "about:" is no web link to leave for.
    EXPECT_THAT(opener->calls, ElementsAre("app https://ads.test/landing", "app tel:123"));
    // The referring page is /next, the last page the view loaded while untouched. The view's
    // request still shows it after the blocked clicks.
    ASSERT_NE(opener->referringURL(), nullptr);
    EXPECT_EQ(opener->referringURL()->absoluteString(), "https://ads.test/next");
    EXPECT_EQ(ZADSlotRendering::adView(*slot->adViewEvents())->request()->URL()->absoluteString(),
              "https://ads.test/next");
}

TEST_F(BannerAdViewDelegateTest, APageLoopingOnceTouchedMakesOnlySoManyClicks) {
    renderAndFinish();
    environment.fastForwardBy(1);
    ZADSlotRendering::adView(*slot->adViewEvents())->setTouched(true);
    // The cap and its period come from the base delegate class, so they apply to every ad view
    // delegate.
    const size_t cap = ZADAdViewDelegate::kMaximumAppOpeningsPerPeriod;
    // A script sets the page's location again and again.
    for (size_t i = 0; i < cap * 3; ++i) {
        EXPECT_FALSE(engine->navigate("https://ads.test/loop?" + std::to_string(i),
                                      UIWebViewNavigationType::Other));
    }
    ASSERT_EQ(opener->calls.size(), cap);
    EXPECT_EQ(opener->calls.back(), "app https://ads.test/loop?" + std::to_string(cap - 1));
    // The cap is the one of every navigation into another application.
    EXPECT_FALSE(engine->navigate("tel:123", UIWebViewNavigationType::LinkClicked));
    EXPECT_EQ(opener->calls.size(), cap);
    // After a full period the count starts again and an opening goes through.
    environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
    EXPECT_FALSE(engine->navigate("https://ads.test/again", UIWebViewNavigationType::LinkClicked));
    EXPECT_EQ(opener->calls.back(), "app https://ads.test/again");
}

// The delay count rises 0→1→2 before the finish. The finish then marks the load finished, but the
// slot stays Rendering. Only when the count falls back to 0 does the slot become ValidAd.
TEST_F(BannerAdViewDelegateTest, ADelayedLoadIsTheValidAdOnlyOnceTheDelayIsLifted) {
    auto handler = ZADUnavailableZMSGHandler::initWithNameMessages("delay", {"delayPageLoaded"});
    slot->setState(ZADSlot::Rendering);
    // The view starts hidden so the test can check that lifting the delay also shows it.
    ZADSlotRendering::adView(*slot->adViewEvents())->setHidden(true);
    delegate->loadHandlerDidChangeDelayFromTo(*handler, 0, 1);
    delegate->loadHandlerDidChangeDelayFromTo(*handler, 1, 2);
    delegate->adViewDidFinishLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
    EXPECT_TRUE(delegate->isLoadFinished());
    EXPECT_TRUE(delegate->isLoadDelayed());
    EXPECT_EQ(slot->state(), ZADSlot::Rendering);

    delegate->loadHandlerDidChangeDelayFromTo(*handler, 2, 1);
    EXPECT_EQ(slot->state(), ZADSlot::Rendering);
    delegate->loadHandlerDidChangeDelayFromTo(*handler, 1, 0);
    EXPECT_FALSE(delegate->isLoadDelayed());
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    EXPECT_FALSE(ZADSlotRendering::adView(*slot->adViewEvents())->isHidden());
}

// Lifting the delay does not complete a load that has not finished. The slot becomes ValidAd only
// once the finish arrives.
TEST_F(BannerAdViewDelegateTest, ADelayLiftedBeforeThePageFinishedWaitsForTheFinish) {
    auto handler = ZADUnavailableZMSGHandler::initWithNameMessages("delay", {"delayPageLoaded"});
    slot->setState(ZADSlot::Rendering);
    delegate->adViewDidStartLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
    delegate->loadHandlerDidChangeDelayFromTo(*handler, 0, 1);
    delegate->loadHandlerDidChangeDelayFromTo(*handler, 1, 0);
    EXPECT_EQ(slot->state(), ZADSlot::Rendering);
    delegate->adViewDidFinishLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
}

// A cancel during Rendering fails the slot. Once the ad is valid, a cancel leaves it as it is.
TEST_F(BannerAdViewDelegateTest, ACancelledDelayFailsTheLoadUnlessTheAdIsAlreadyValid) {
    auto handler = ZADUnavailableZMSGHandler::initWithNameMessages("delay", {"delayPageLoaded"});
    slot->setState(ZADSlot::Rendering);
    delegate->loadHandlerDidChangeDelayFromTo(*handler, 0, 1);
    delegate->loadHandlerDidCancel(*handler);
    EXPECT_EQ(slot->state(), ZADSlot::Failed);

    renderAndFinish();
    ASSERT_EQ(slot->state(), ZADSlot::ValidAd);
    delegate->loadHandlerDidCancel(*handler);
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    // Drains tasks the cancels may have posted before the fixture is torn down.
    environment.runUntilIdle();
}

// adViewDidStartLoad drops the delay raised for the previous page. The finish that follows
// therefore makes the slot ValidAd straight away.
TEST_F(BannerAdViewDelegateTest, ADelayNeverLiftedDoesNotHoldBackTheNextPage) {
    auto handler = ZADUnavailableZMSGHandler::initWithNameMessages("delay", {"delayPageLoaded"});
    slot->setState(ZADSlot::Rendering);
    delegate->loadHandlerDidChangeDelayFromTo(*handler, 0, 1);
    delegate->adViewDidStartLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
    delegate->adViewDidFinishLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
    EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
}

// The same delay flow, driven by zmsg navigations to delayPageLoaded with start, stop or cancel.
// Each is followed by runUntilIdle because the handling is posted.
TEST_F(BannerAdViewDelegateTest, ThePagesDelayMessagesHoldBackOrCancelItsLoad) {
    const auto other = UIWebViewNavigationType::Other;
    // The page delays its load, finishes and lifts the delay: only then is it the ad.
    const auto delayedLoad = [&] {
        slot->setState(ZADSlot::Rendering);
        // The return of navigate is ignored; only the message's effect on the slot is checked.
        engine->navigate("zmsg://ad/delayPageLoaded?start=1", other);
        environment.runUntilIdle();
        delegate->adViewDidFinishLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
        EXPECT_EQ(slot->state(), ZADSlot::Rendering);
        engine->navigate("zmsg://ad/delayPageLoaded?stop=1", other);
        environment.runUntilIdle();
        EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    };
    delayedLoad();

    slot->setState(ZADSlot::Rendering);
    engine->navigate("zmsg://ad/delayPageLoaded?start=1", other);
    // Start and then cancel, with both handled in the same runUntilIdle, leave the slot Failed.
    engine->navigate("zmsg://ad/delayPageLoaded?cancel=1", other);
    environment.runUntilIdle();
    EXPECT_EQ(slot->state(), ZADSlot::Failed);

    // The next page's delay counts from 0 again, with the delegate back.
    delegate->adViewDidStartLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
    delayedLoad();
}

TEST_F(BannerAdViewDelegateTest, ALateDelayMessageOfTheLastPageDoesNotTouchTheNextOne) {
    // The delay handler is the last one in the list, as the handler-order test asserts.
    auto delay =
        std::dynamic_pointer_cast<ZADDelayPageLoadZMSGHandler>(delegate->zmsgHandlers().back());
    ASSERT_NE(delay, nullptr);
    // Calls the handler directly, without the engine, so a message can be queued before the next
    // page starts.
    const auto send = [&](const char* key) {
        delay->handleNotificationAdView(
            ZADNotification::initWithNameParameters("delayPageLoaded", {{key, "1"}}),
            ZADSlotRendering::adView(*slot->adViewEvents()));
    };
    // For both cancel and start, the message is taken before adViewDidStartLoad but runs after it.
    // It is dropped, so the count stays 0 and the next finish is not held back.
    for (const char* key : {"cancel", "start"}) {
        SCOPED_TRACE(key);
        slot->setState(ZADSlot::Rendering);
        // The old page's message is taken, but the next page starts before it counts.
        send(key);
        delegate->adViewDidStartLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
        environment.runUntilIdle();
        EXPECT_EQ(delay->delayCount(), 0);
        EXPECT_FALSE(delegate->isLoadDelayed());
        delegate->adViewDidFinishLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
        EXPECT_EQ(slot->state(), ZADSlot::ValidAd);
    }
}

// A reporting probability of 1 and a reset hub make sure this run records its timings.
TEST_F(BannerAdViewDelegateTest, ThePagesLatencyTicksCountFromTheEndOfItsLoad) {
    NSUserDefaults::standardUserDefaults()->setObjectForKey(
        PlistValue(1), ZADCSIConfiguration::kReportingProbabilityKey);
    ZADCSI::resetForTesting();
    const auto hub = ZADCSI::sharedInstance();
    auto handler = ZADUnavailableZMSGHandler::initWithNameMessages("delay", {"delayPageLoaded"});
    slot->setState(ZADSlot::Rendering);
    delegate->loadHandlerDidChangeDelayFromTo(*handler, 0, 1);
    delegate->adViewDidFinishLoad(*ZADSlotRendering::adView(*slot->adViewEvents()));
    // A timestamp of 0 means no load time is recorded while the delay holds the load back.
    EXPECT_EQ(hub->timestampForLabel("native:view_load"), 0) << "held back by the page's delay";

    delegate->loadHandlerDidChangeDelayFromTo(*handler, 1, 0);
    const int64_t loaded = hub->timestampForLabel("native:view_load");
    ASSERT_GT(loaded, 0);
    // A "ready" tick stamped 250 ms after the load end. The recorded length is in seconds, so
    // ×1000 rounded gives 250, showing the tick is measured from the end of the load.
    ZADCSIZMSGHandler::init()->adViewDidReceiveInstrumentAction(
        nullptr,
        {{"action", "tick"}, {"label", "ready"}, {"timestamp", std::to_string(loaded + 250)}});
    environment.runUntilIdle();
    const auto completed = hub->timeRecorderForAction("make_wv")->completedVariables();
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed.begin()->first, "ready");
    EXPECT_EQ(std::llround(completed.begin()->second->length() * 1000), 250);
}

// Lists the handlers in order. An unavailable handler is listed by its name rather than its class,
// so the expected order is the same whichever of the two fills a place.
TEST_F(BannerAdViewDelegateTest, ThePageMayAddTheBannersOwnMessagesWhichHoldTheirPlace) {
    std::vector<std::string> names;
    for (const auto& handler : delegate->zmsgHandlers()) {
        names.push_back(handler->className() == "ZADUnavailableZMSGHandler"
                            ? std::static_pointer_cast<ZADUnavailableZMSGHandler>(handler)->name()
                            : handler->className());
    }
    EXPECT_THAT(names, ElementsAre("ZADActiveViewZMSGHandler", "ZADOpenerZMSGHandler",
                                   "ZADDefaultZMSGHandler", "ZADMRAIDZMSGHandler",
                                   "ZADVideoPlayerZMSGHandler", "ZADPrecacheZMSGHandler",
                                   "ZADCSIZMSGHandler", "ZADRewardBasedVideoAdZMSGHandler",
                                   "ZADOrientationZMSGHandler", "ZADVideoMetadataZMSGHandler",
                                   "ZADAdRefreshZMSGHandler", "ZADAppEventZMSGHandler",
                                   "ZADAdAppZMSGHandler", "ZADSwipeToViewControllerZMSGHandler",
                                   "ZADDelayPageLoadZMSGHandler"));
    // The opener is bound to this slot's ad view events.
    EXPECT_EQ(opener->slot(), slot->adViewEvents());
}

} // namespace
