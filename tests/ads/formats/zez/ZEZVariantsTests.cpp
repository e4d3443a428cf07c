// The ZEZ banner and interstitial over real slots on the scripted web-view engine: their
// valid sizes, resizing without a reload, the correlator's preemption rule, app events,
// custom-rendered ads (the ad's HTML and base URL handed to the application, clicks and
// impressions counted only once it has rendered, a load refused without a delegate) and
// manual impressions. Tracking URLs go to a loopback server.
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADCorrelator.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADAppEventDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "ads/formats/public/ZEZBannerView.h"
#include "ads/formats/public/ZEZCustomRenderedAd.h"
#include "ads/formats/public/ZEZCustomRenderedBannerViewDelegate.h"
#include "ads/formats/public/ZEZCustomRenderedInterstitialDelegate.h"
#include "ads/formats/public/ZEZInterstitial.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/NSValue.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/TrackingHitServer.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Writes down what the ZEZ ads tell their application.
class ZEZListener : public ZADBannerViewDelegate,
                    public ZADAdSizeDelegate,
                    public ZADAppEventDelegate,
                    public ZEZCustomRenderedBannerViewDelegate,
                    public ZADInterstitialDelegate,
                    public ZEZCustomRenderedInterstitialDelegate {
public:
    // Each callback appends one short line to `heard`. Tests compare the whole sequence with
    // ElementsAre, so both the order and the number of callbacks are checked.
    void adViewDidReceiveAd(ZADBannerView&) override { heard.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>& failure) override {
        // Both banner and interstitial failures write this same field, and each failure overwrites
        // it. Tests read the localized description of the latest failure.
        error = failure;
        heard.push_back("failed " + std::to_string(failure->code()));
    }
    // The line uses ZADAdSizeDescription, and the test builds its expectation with the same
    // function rather than a literal.
    void adViewWillChangeAdSizeTo(ZADBannerView&, ZADAdSize size) override {
        heard.push_back("size " + ZADAdSizeDescription(size));
    }
    void adViewDidReceiveAppEventWithInfo(ZEZBannerView&, const std::string& name,
                                          const std::optional<std::string>& info) override {
        // An absent info is written as "(none)". An empty string would instead leave a trailing
        // space after the name.
        heard.push_back("banner event " + name + " " + info.value_or("(none)"));
    }
    void interstitialDidReceiveAppEventWithInfo(ZEZInterstitial&, const std::string& name,
                                                const std::optional<std::string>& info) override {
        heard.push_back("interstitial event " + name + " " + info.value_or("(none)"));
    }
    void
    bannerViewDidReceiveCustomRenderedAd(ZEZBannerView&,
                                         const std::shared_ptr<ZEZCustomRenderedAd>& ad) override {
        // Banner and interstitial both store their custom ad here. Tests then drive `recordClick`,
        // `recordImpression` and `finishedRenderingAdView` on whichever arrived last.
        customAd = ad;
        heard.push_back("custom ad");
    }
    void interstitialDidReceiveCustomRenderedAd(
        ZEZInterstitial&, const std::shared_ptr<ZEZCustomRenderedAd>& ad) override {
        customAd = ad;
        heard.push_back("custom interstitial");
    }
    void interstitialDidFailToReceiveAdWithError(ZADInterstitial&,
                                                 const std::shared_ptr<NSError>& failure) override {
        error = failure;
        heard.push_back("interstitial failed " + std::to_string(failure->code()));
    }

    // Every delegate call, in arrival order.
    std::vector<std::string> heard;
    std::shared_ptr<NSError> error;
    std::shared_ptr<ZEZCustomRenderedAd> customAd;
};

// Passed as response headers to `loadAdHeaders` so the slot hands the ad to the application for
// rendering. The manual-impression test passes an empty dictionary instead and gets the ordinary
// web-page rendering.
const PlistValue::Dictionary kCustomRendering{
    {"x-rozu-custom-rendering-allowed", PlistValue("true")}};

// How many loads the event log shows started.
long loadCount() {
    // Counts the entries starting with "ad: load ". A load that is refused or ignored adds
    // nothing, and callers clear the log first so the count covers only their own loads.
    const auto entries = EventLog::entries();
    return std::count_if(entries.begin(), entries.end(),
                         [](const std::string& entry) { return entry.starts_with("ad: load "); });
}

class ZEZVariantsTest : public ::testing::Test {
public:
    // SetUp opens the core page before making the banner, and it reads `adPage` straight after
    // `initWithAdSize`. The manual-impression test later finishes that page's load.
    void SetUp() override {
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        banner = ZEZBannerView::initWithAdSize(kZADAdSizeBanner);
        adPage = FakeWebViewEngine::latest();
        banner->setAdUnitID("zez-unit");
        banner->setRootViewController(controller);
        banner->setDelegate(listener);
        banner->setAdSizeDelegate(listener);
        banner->setAppEventDelegate(listener);
        // The event log is cleared only after the banner is wired and the server is up.
        // `loadCount()` therefore starts at zero in each test, and `runUntilIdle` drains whatever
        // the setup queued.
        ASSERT_TRUE(server.start());
        EventLog::clear();
        environment.runUntilIdle();
    }

    void TearDown() override { ScriptedCorePage::end(*corePage, environment); }

    // An ad whose click and manual impression URLs are the server's "/click" and "/manual".
    std::shared_ptr<ZADAd> trackedAd() {
        // Returns a fresh ad on each call. Each test that answers a load gets its own click and
        // manual-impression URLs, so server hits are never shared between ads.
        auto ad = ZADBannerAd::init();
        ad->setAdHTML("<p>custom</p>");
        ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/creatives/ad.html"));
        // The hits are keyed by path name, so `hitCounts()` reports these as "click" and "manual".
        ad->addClickURLsFromArray({NSURL::URLWithString(server.url("/click"))});
        ad->addManualImpressionURLsFromArray({NSURL::URLWithString(server.url("/manual"))});
        return ad;
    }

    // The banner's load gets `ad` with `headers`.
    void answerBanner(const std::shared_ptr<ZADAd>& ad, const PlistValue::Dictionary& headers) {
        // The load runs to idle first, so the request is outstanding when the ad and headers are
        // pushed straight into the whole slot. The second idle run lets the resulting delegate
        // callbacks arrive before the caller checks `heard`.
        banner->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        banner->slot()->wholeSlot()->loadAdHeaders(ad, headers);
        environment.runUntilIdle();
    }

    std::map<std::string, int> hitCounts() {
        // Pings from `recordClick`/`recordImpression` may still be queued, so the environment is
        // drained before the server's counts are read.
        environment.runUntilIdle();
        return server.hits();
    }

    // As the first member, the environment is built before the other members and destroyed after
    // them.
    TaskEnvironment environment;
    TestHome home;
    TrackingHitServer server;
    std::shared_ptr<ZEZListener> listener = std::make_shared<ZEZListener>();
    std::shared_ptr<UIViewController> controller = UIViewController::init();
    std::shared_ptr<ZEZBannerView> banner;
    // Stays null until SetUp opens the core page; TearDown ends it with the environment.
    FakeWebViewEngine* corePage = nullptr;
    // The engine taken in SetUp right after the banner is made.
    FakeWebViewEngine* adPage = nullptr;
};

// One banner serves every case, so each call replaces the earlier list. "only the marker"
// expecting nothing right after the first case shows that no sizes carry over.
TEST_F(ZEZVariantsTest, ValidSizesAreTheSizesBeforeTheEndMarkerInOrder) {
    struct Case {
        const char* name;
        std::vector<const ZADAdSize*> sizes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"three and the marker",
         {&kZADAdSizeBanner, &kZADAdSizeMediumRectangle, &kZADAdSizeLeaderboard, nullptr},
         {"320x50", "300x250", "728x90"}},
        {"only the marker", {nullptr}, {}},
        {"sizes after the marker are not read",
         {&kZADAdSizeBanner, nullptr, &kZADAdSizeLeaderboard},
         {"320x50"}},
    };
    for (const auto& c : cases) {
        // The list is read up to the first nullptr. In the third case the leaderboard after the
        // nullptr is dropped, leaving only "320x50".
        banner->setValidAdSizesWithSizes(c.sizes);
        std::vector<std::string> stored;
        for (const auto& value : banner->validAdSizesValues()) {
            // Each stored value is turned back into a size. For example, kZADAdSizeMediumRectangle
            // reads back as 300x250 and becomes "300x250".
            const CGSize size = ZADAdSizeGetCGSize(ZADAdSizeFromValue(value));
            stored.push_back(std::to_string(static_cast<int>(size.width)) + "x" +
                             std::to_string(static_cast<int>(size.height)));
        }
        EXPECT_EQ(stored, c.expected) << c.name;
        // The slot sees the same list through its delegate, so its count must match the banner's
        // count in every case, including zero.
        EXPECT_EQ(banner->slot()->wholeSlot()->slotDelegate()->validAdSizes()->size(),
                  c.expected.size())
            << "the slot reads them";
    }
}

TEST_F(ZEZVariantsTest, ResizingKeepsTheAdWhereANewSizeReloadsIt) {
    banner->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    // SetUp cleared the log, so exactly one load entry means this is the first load.
    ASSERT_EQ(loadCount(), 1);

    // `resize` changes the size and the frame to 300x250 without logging another load.
    banner->resize(kZADAdSizeMediumRectangle);
    environment.runUntilIdle();
    EXPECT_EQ(loadCount(), 1);
    EXPECT_TRUE(ZADAdSizeIsEqual(banner->adSize(), kZADAdSizeMediumRectangle));
    EXPECT_EQ(banner->frame().size, CGSizeMake(300, 250));

    // `setAdSize` to a different size starts a new load, which takes the count to two.
    banner->setAdSize(kZADAdSizeLargeBanner);
    environment.runUntilIdle();
    EXPECT_EQ(loadCount(), 2);
}

// A load under way gives way to a new one only when the page view changed since it began.
TEST_F(ZEZVariantsTest, ALoadIsPreemptedOnlyByANewPageView) {
    enum class Correlator { None, BeforeTheLoad, AfterTheLoadBegan };
    struct Case {
        const char* name;
        Correlator correlator;
        bool resetBetween;
        long loads;
    };
    const Case cases[] = {
        {"no correlator", Correlator::None, true, 1},
        {"the same page view", Correlator::BeforeTheLoad, false, 1},
        {"a new page view", Correlator::BeforeTheLoad, true, 2},
        {"no correlator when the load began", Correlator::AfterTheLoadBegan, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own banner and clears the log. A correlator or load left from an
        // earlier case cannot change the count.
        auto subject = ZEZBannerView::initWithAdSize(kZADAdSizeBanner);
        subject->setAdUnitID("zez-unit");
        subject->setRootViewController(controller);
        auto correlator = ZADCorrelator::init();
        if (c.correlator == Correlator::BeforeTheLoad) {
            subject->setCorrelator(correlator);
        }
        EventLog::clear();
        subject->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        // The banner records the correlator's ID at load time only when a correlator was set
        // before the load; otherwise the ID reads 0.
        EXPECT_EQ(subject->previousCorrelationID(),
                  c.correlator == Correlator::BeforeTheLoad ? correlator->correlationID() : 0u);
        // Setting the correlator after the load began, and then resetting it, still does not
        // preempt the load. The second load adds no entry, so the count stays at 1.
        if (c.correlator == Correlator::AfterTheLoadBegan) {
            subject->setCorrelator(correlator);
        }
        if (c.resetBetween) {
            correlator->reset();
        }
        // The second load is logged only in "a new page view": a correlator was set before the
        // first load and then reset. In "the same page view" the correlator is not reset, and in
        // "no correlator" the reset correlator was never set, so both stay at one load.
        subject->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        EXPECT_EQ(loadCount(), c.loads);
    }
}

TEST_F(ZEZVariantsTest, TheAdPagesEventsAndAnnouncedSizesReachTheApplication) {
    // The test plays the ad page by calling the delegate the banner gave its slot. This shows the
    // calls are routed to the app-event and ad-size delegates set in SetUp.
    ZADSlotDelegate& owner = *banner->slot()->wholeSlot()->slotDelegate();
    owner.slotDidReceiveAppEventWithInfo(*banner->slot(), "tapped", std::string("cards"));
    owner.slotDidReceiveAppEventWithInfo(*banner->slot(), "opened", std::nullopt);
    // The resize announcement reaches the ad-size delegate as a "size" line.
    owner.slotWillResizeToAdSize(*banner->slot(), kZADAdSizeMediumRectangle);
    EXPECT_THAT(listener->heard,
                ElementsAre("banner event tapped cards", "banner event opened (none)",
                            "size " + ZADAdSizeDescription(kZADAdSizeMediumRectangle)));
}

TEST_F(ZEZVariantsTest, ACustomRenderedAdCountsClicksAndImpressionsOnlyOnceRendered) {
    // The custom-rendered delegate must be set before the answer arrives. The next test shows that
    // a load without it fails.
    banner->setCustomRenderedBannerViewDelegate(listener);
    answerBanner(trackedAd(), kCustomRendering);
    ASSERT_THAT(listener->heard, ElementsAre("custom ad"));
    const auto ad = listener->customAd;
    EXPECT_EQ(ad->adHTML(), "<p>custom</p>");
    EXPECT_EQ(ad->adBaseURL()->absoluteString(), "https://ads.test/");
    // The ad's event handler is the banner itself, so clicks and impressions on the ad are routed
    // back through the banner.
    EXPECT_EQ(ad->eventHandler().get(),
              static_cast<ZEZCustomRenderedAdEventHandler*>(banner.get()));
    EXPECT_NE(banner->slot()->state(), ZADSlot::ValidAd) << "the application renders it first";

    // Clicks and impressions before rendering are dropped, not saved for later. The hit counts
    // stay empty even after the environment is drained.
    ad->recordClick();
    ad->recordImpression();
    EXPECT_THAT(hitCounts(), IsEmpty()) << "nothing counts before the ad has rendered";

    // Only once the application reports a rendered view does the slot become ValidAd and start
    // counting clicks and impressions.
    ad->finishedRenderingAdView(UIView::initWithFrame(CGRectMake(0, 0, 320, 50)));
    environment.runUntilIdle();
    EXPECT_TRUE(ad->isRendered());
    EXPECT_EQ(banner->slot()->state(), ZADSlot::ValidAd);
    EXPECT_THAT(listener->heard, ElementsAre("custom ad")) << "the application knows it has it";
    // After rendering, each click pings. Two clicks give a "click" count of 2, and the single
    // impression gives one "manual" hit.
    ad->recordClick();
    ad->recordClick();
    ad->recordImpression();
    EXPECT_EQ(hitCounts(), (std::map<std::string, int>{{"click", 2}, {"manual", 1}}));
    // With no HTML and no handler, `init` returns null.
    EXPECT_FALSE(ZEZCustomRenderedAd::init()) << "an ad needs its HTML and handler";
}

TEST_F(ZEZVariantsTest, ACustomRenderedAdWithoutADelegateFailsTheLoadNamingTheProtocol) {
    // The listener is the banner's delegate, but no custom-rendered delegate is set. The
    // custom-rendering header therefore makes the load fail with code 12 instead of reaching the
    // application.
    answerBanner(trackedAd(), kCustomRendering);
    ASSERT_THAT(listener->heard, ElementsAre("failed 12"));
    const std::string message = listener->error->localizedDescription();
    EXPECT_THAT(message,
                StartsWith("Ignoring delegate callback. Delegate does not conform to "
                           "ZEZCustomRenderedBannerViewDelegate.\nBanner view: <ZEZBannerView"));
    // The message ends with "(null)" because the custom-rendered delegate slot is empty.
    EXPECT_TRUE(message.ends_with("\nDelegate: (null)")) << message;
    EXPECT_EQ(banner->slot()->state(), ZADSlot::Failed);
}

TEST_F(ZEZVariantsTest, RecordImpressionPingsTheManualImpressionAtOnce) {
    // Enabling manual impressions on the banner is passed on to its slot.
    banner->setEnableManualImpressions(true);
    EXPECT_TRUE(banner->slot()->manualImpressionsEnabled());
    // With empty headers the ad renders in the ad page. Finishing that page's load is what makes
    // the slot ValidAd.
    answerBanner(trackedAd(), {});
    adPage->finishLoad();
    environment.runUntilIdle();
    ASSERT_EQ(banner->slot()->state(), ZADSlot::ValidAd);
    // Rendering alone sends no manual-impression ping.
    EXPECT_EQ(hitCounts().count("manual"), 0u);
    // The ping is sent by the `recordImpression` call itself, as a single hit.
    banner->recordImpression();
    EXPECT_EQ(hitCounts()["manual"], 1);
}

TEST_F(ZEZVariantsTest, TheInterstitialsCorrelatorMakesItsSlot) {
    auto interstitial = ZEZInterstitial::initWithAdUnitID("zez-interstitial");
    // A new interstitial has no correlator and no slot. Setting a correlator is what creates the
    // slot.
    EXPECT_FALSE(interstitial->correlator());
    interstitial->setCorrelator(nullptr);
    EXPECT_FALSE(interstitial->slot()) << "nil changes nothing";
    auto correlator = ZADCorrelator::init();
    interstitial->setCorrelator(correlator);
    ASSERT_TRUE(interstitial->slot());
    EXPECT_EQ(interstitial->correlator(), correlator);
    // The created slot takes the interstitial's ad unit ID.
    EXPECT_EQ(interstitial->slot()->adUnitID(), "zez-interstitial");
    const auto slot = interstitial->slot();
    interstitial->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    EXPECT_EQ(interstitial->slot(), slot) << "the load goes through the slot made";
    // The load records the correlator's ID, as the banner does when its correlator was set before
    // the load.
    EXPECT_EQ(interstitial->previousCorrelationID(), correlator->correlationID());

    ZADSlotDelegate& owner = *interstitial->slot()->wholeSlot()->slotDelegate();
    // The app-event delegate is set after the slot exists and still receives the slot's events.
    interstitial->setAppEventDelegate(listener);
    owner.slotDidReceiveAppEventWithInfo(*slot, "shown", std::string("full"));
    EXPECT_THAT(listener->heard, ElementsAre("interstitial event shown full"));
}

TEST_F(ZEZVariantsTest, ACustomRenderedInterstitialIsShownByTheApplicationOnly) {
    auto interstitial = ZEZInterstitial::initWithAdUnitID("zez-interstitial");
    interstitial->setDelegate(listener);
    interstitial->setCustomRenderedInterstitialDelegate(listener);
    interstitial->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    interstitial->slot()->wholeSlot()->loadAdHeaders(trackedAd(), kCustomRendering);
    environment.runUntilIdle();
    ASSERT_THAT(listener->heard, ElementsAre("custom interstitial"));
    // Custom rendering is switched on by the custom-rendering header in the answer.
    EXPECT_TRUE(interstitial->customAdRenderingEnabled());
    // The application's rendered view, here 320x480, is what makes the interstitial ready.
    listener->customAd->finishedRenderingAdView(UIView::initWithFrame(CGRectMake(0, 0, 320, 480)));
    environment.runUntilIdle();
    ASSERT_TRUE(interstitial->isReady());

    // CapturedLog gathers the log lines written while it lives, so the present call's message can
    // be found among them.
    CapturedLog log;
    interstitial->presentFromRootViewController(controller);
    environment.runUntilIdle();
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find(ZEZInterstitial::kCustomRenderingPresentMessage) != std::string::npos;
    }));
    // Presenting a custom-rendered interstitial only logs the message. No view controller is
    // presented, and the interstitial is not marked as used.
    EXPECT_FALSE(controller->presentedViewController());
    EXPECT_FALSE(interstitial->hasBeenUsed());

    // Without a delegate the load fails, naming the interstitial.
    auto refusing = ZEZInterstitial::initWithAdUnitID("zez-interstitial");
    refusing->setDelegate(listener);
    refusing->loadRequest(ZADRequest::request());
    environment.runUntilIdle();
    refusing->slot()->wholeSlot()->loadAdHeaders(trackedAd(), kCustomRendering);
    environment.runUntilIdle();
    // The first interstitial never failed, so a non-null error here comes from `refusing`. It
    // reaches the shared listener through the ordinary interstitial delegate.
    ASSERT_TRUE(listener->error);
    EXPECT_THAT(
        listener->error->localizedDescription(),
        StartsWith("Ignoring delegate callback. Delegate does not conform to "
                   "ZEZCustomRenderedInterstitialDelegate.\nInterstitial: <ZEZInterstitial"));
    // The flag is set from the headers even when the load is refused for want of a delegate.
    EXPECT_TRUE(refusing->customAdRenderingEnabled()) << "set in every case";
}

} // namespace
