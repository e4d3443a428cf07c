// The search banners on the scripted web-view engine: a fluid search banner hosts a
// dynamic-height view (no slot) that loads the request's search-ads page and grows with
// the heights the page reports, refusing other requests after loadRequest returns; the
// page's messages (read defensively), failures and cancelled loads, hiding at zero area,
// and links the user follows, as the banner's delegates hear them. A fixed-size search
// banner is an ordinary banner.
#include "ads/formats/public/ZADSearchBannerView.h"

#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADDynamicHeightSearchRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADDynamicHeightSearchBannerView.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/render/OneFinger.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Records delegate callbacks as text: a failure as "failed <code>", a size as "size WxH" with both
// sides cast to int, so a height of 150.5 reads 150.
class SearchBannerListener : public ZADBannerViewDelegate, public ZADAdSizeDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { heard.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>& failure) override {
        error = failure;
        heard.push_back("failed " + std::to_string(failure->code()));
    }
    void adViewWillLeaveApplication(ZADBannerView&) override { heard.push_back("will leave"); }
    void adViewWillChangeAdSizeTo(ZADBannerView&, ZADAdSize size) override {
        heard.push_back("size " + std::to_string(static_cast<int>(size.size.width)) + "x" +
                        std::to_string(static_cast<int>(size.size.height)));
    }

    std::vector<std::string> heard;
    std::shared_ptr<NSError> error;
};

// Only gives the shared application a delegate to launch with.
class SearchApplication : public UIApplicationDelegate {};

class SearchBannerViewTest : public ::testing::Test {
public:
    void SetUp() override {
        // The fake engine is installed before the banner is created, so the dynamic view's web
        // view is a fake and latest() below returns it.
        FakeWebViewEngine::install();
        UIApplication::sharedApplication()->launch(std::make_shared<SearchApplication>());
        // The search page URL is built on this base; the tests only read the URL the web view is
        // asked to load. TearDown restores the server setting.
        ZADAdServer::setBaseURL("http://127.0.0.1:9");
        banner = ZADSearchBannerView::initWithAdSize(kZADAdSizeFluid);
        // The 320-point width is what the web view and reported sizes follow.
        banner->setFrame(CGRectMake(0, 0, 320, 50));
        banner->setAdUnitID("search-unit");
        banner->setDelegate(listener);
        banner->setAdSizeDelegate(listener);
        page = FakeWebViewEngine::latest();
    }
    void TearDown() override { ZADAdServer::resetForTesting(); }

    // Loads a search request; the page's load has started.
    void loadSearch() {
        // A dynamic-height search request with query "frames"; its query and the ad unit end up in
        // the page URL's fragment.
        auto request = ZADDynamicHeightSearchRequest::request();
        request->setQuery("frames");
        banner->loadRequest(request);
        environment.runUntilIdle();
    }
    // The page sends a message; whether the web view let it navigate.
    bool send(const std::string& url) {
        // navigate returns false for a message the view handles itself, and true for a URL it lets
        // load.
        const bool allowed = page->navigate(url, UIWebViewNavigationType::Other);
        environment.runUntilIdle();
        return allowed;
    }
    const std::shared_ptr<ZADDynamicHeightSearchBannerView>& dynamicView() const {
        return banner->dynamicHeightAdView();
    }
    double webViewHeight() const { return dynamicView()->adWebView()->frame().size.height; }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<SearchBannerListener> listener = std::make_shared<SearchBannerListener>();
    std::shared_ptr<ZADSearchBannerView> banner;
    FakeWebViewEngine* page = nullptr;
};

TEST_F(SearchBannerViewTest, AFluidBannerHostsTheDynamicViewWithoutASlot) {
    EXPECT_FALSE(banner->slot());
    ASSERT_TRUE(dynamicView());
    EXPECT_EQ(dynamicView()->superview(), banner);
    EXPECT_EQ(dynamicView()->delegate(), banner);
    EXPECT_EQ(dynamicView()->adUnitID(), "search-unit");
    EXPECT_EQ(banner->adUnitID(), "search-unit");
    // New until a load starts; Loading, AdShown and Failed follow in later tests.
    EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::New);
    // The web view starts with no height and follows the banner's width.
    EXPECT_EQ(dynamicView()->frame().size.width, 320);
    EXPECT_EQ(dynamicView()->adWebView()->frame(), CGRectMake(0, 0, 320, 0));
    // Scrolling is off: the view grows to the page's height instead.
    EXPECT_FALSE(dynamicView()->adWebView()->scrollView()->isScrollEnabled());

    // A fixed size is an ordinary banner: its slot, no dynamic view.
    const auto fixed = ZADSearchBannerView::initWithAdSize(kZADAdSizeBanner);
    ASSERT_TRUE(fixed->slot());
    EXPECT_FALSE(fixed->dynamicHeightAdView());
    fixed->setAdUnitID("fixed-unit");
    EXPECT_EQ(fixed->slot()->adUnitID(), "fixed-unit");
    EXPECT_EQ(fixed->frame(), CGRectMake(0, 0, 320, 50));
    // Every initialiser makes a search banner.
    EXPECT_TRUE(ZADSearchBannerView::initWithFrame(CGRectMake(0, 0, 320, 50))->slot());
    EXPECT_EQ(ZADSearchBannerView::init()->className(), "ZADSearchBannerView");
    // A fluid size with an origin gives a frame at that origin with zero size.
    EXPECT_EQ(ZADSearchBannerView::initWithAdSizeOrigin(kZADAdSizeFluid, {0, 20})->frame(),
              CGRectMake(0, 20, 0, 0));
}

TEST_F(SearchBannerViewTest, AFluidBannerSurvivesEveryBannerOperationWithoutASlot) {
    // Each of these reached the banner's slot, which a fluid search banner does not have.
    const auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    window->addSubview(banner);
    banner->setRootViewController(UIViewController::init());
    // Each call here would reach a slot on a fixed banner; a fluid one has none and must not fail.
    banner->setAdSize(kZADAdSizeBanner);
    EXPECT_FALSE(banner->adView());
    EXPECT_FALSE(banner->videoController());
    EXPECT_FALSE(banner->mediatedAdView());
    EXPECT_FALSE(banner->hasAutoRefreshed());
    // Autoload loads the banner's own plain request, which the dynamic view refuses with code 12
    // like any request of the wrong type.
    banner->setAutoloadEnabled(true);
    environment.runUntilIdle();
    // Autoload loads no request: the dynamic view refuses it.
    EXPECT_THAT(listener->heard, ElementsAre("failed 12"));
    banner->removeFromSuperview();
    // Releasing the banner and running the remaining tasks must end with nothing left to reach it.
    banner.reset();
    environment.runUntilIdle();
}

TEST_F(SearchBannerViewTest, APlainRequestIsRefusedWithCode12AfterLoadRequestReturns) {
    CapturedLog log;
    // The refusal is queued, not raised inside loadRequest; the listener hears it only after
    // runUntilIdle.
    banner->loadRequest(ZADRequest::request());
    EXPECT_THAT(listener->heard, IsEmpty()) << "not before loadRequest returns";
    environment.runUntilIdle();
    EXPECT_THAT(listener->heard, ElementsAre("failed 12"));
    ASSERT_TRUE(std::dynamic_pointer_cast<ZADRequestError>(listener->error));
    EXPECT_EQ(listener->error->localizedDescription(),
              "Unexpected request type while expecting a request of type: "
              "ZADDynamicHeightSearchRequest");
    EXPECT_THAT(log.lines(), testing::Contains(HasSubstr("Unexpected request type")));
    // A refused request never asks the web view to load anything.
    EXPECT_TRUE(page->calls.empty()) << "nothing loads";

    auto childDirected = ZADDynamicHeightSearchRequest::request();
    // A search request tagged child-directed is refused too, with the same code 12 and its own
    // description.
    childDirected->tagForChildDirectedTreatment(true);
    banner->loadRequest(childDirected);
    environment.runUntilIdle();
    EXPECT_EQ(listener->error->code(), ZADRequestError::InvalidArgument);
    EXPECT_EQ(listener->error->localizedDescription(),
              "Child directed treatment is not supported for request type: "
              "ZADDynamicHeightSearchRequest");

    // A view let go of before the refusal is delivered hears nothing.
    listener->heard.clear();
    banner->loadRequest(ZADRequest::request());
    // The banner is released with its refusal still queued; the delivery finds no view and raises
    // nothing.
    banner.reset();
    environment.runUntilIdle();
    EXPECT_THAT(listener->heard, IsEmpty());
}

// A refused request says so and nothing else: a valid load started in the same turn, before
// the refusal is delivered, still ends with its ad, and an ad on screen keeps its height.
TEST_F(SearchBannerViewTest, ARefusalLeavesTheLoadUnderWayAndTheAdOnScreenAlone) {
    // The refusal is queued first, and loadSearch then starts a valid load in the same turn; the
    // refusal must not end that load.
    banner->loadRequest(ZADRequest::request());
    loadSearch();
    EXPECT_THAT(listener->heard, ElementsAre("failed 12"));
    EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::Loading);
    // The first positive height while Loading shows the ad: "received", then the size.
    EXPECT_FALSE(send("zmsg://adResized?height=120"));
    EXPECT_THAT(listener->heard, ElementsAre("failed 12", "received", "size 320x120"));
    EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::AdShown);

    listener->heard.clear();
    auto childDirected = ZADDynamicHeightSearchRequest::request();
    childDirected->tagForChildDirectedTreatment(true);
    const std::vector<std::shared_ptr<ZADRequest>> refusedRequests = {ZADRequest::request(),
                                                                      childDirected};
    // Both refusals arrive while an ad is shown; the height and the AdShown state must be left as
    // they were.
    for (const auto& refused : refusedRequests) {
        banner->loadRequest(refused);
        environment.runUntilIdle();
    }
    EXPECT_THAT(listener->heard, ElementsAre("failed 12", "failed 12"));
    EXPECT_EQ(webViewHeight(), 120);
    EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::AdShown);
    // The page's later heights still reach the banner.
    EXPECT_FALSE(send("zmsg://adResized?height=90"));
    EXPECT_THAT(listener->heard, ElementsAre("failed 12", "failed 12", "size 320x90"));
}

TEST_F(SearchBannerViewTest, LoadsTheSearchPageAndReportsTheAdOnceItHasAHeight) {
    loadSearch();
    ASSERT_EQ(page->calls.size(), 1u);
    // The page is a fixed file on the ad server base, with the request's fields in the fragment
    // after "#".
    EXPECT_THAT(page->calls[0], HasSubstr("request http://127.0.0.1:9/zfs/ads/i/webview.html#"));
    EXPECT_THAT(page->calls[0], HasSubstr("&pubId=search-unit&query=frames"));
    EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::Loading);
    page->finishLoad();
    environment.runUntilIdle();
    // The page's own load ending is not an ad: only a reported height counts.
    EXPECT_THAT(listener->heard, IsEmpty()) << "a finished load is no ad";

    // A zero height is passed on as a size, but with no area there is no ad yet, so the state
    // stays Loading.
    EXPECT_FALSE(send("zmsg://adResized?height=0"));
    EXPECT_EQ(webViewHeight(), 0);
    EXPECT_THAT(listener->heard, ElementsAre("size 320x0"));
    EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::Loading);

    // The first positive height moves Loading to AdShown and sizes both the view and its web view.
    EXPECT_FALSE(send("zmsg://adResized?height=120"));
    EXPECT_EQ(webViewHeight(), 120);
    EXPECT_EQ(dynamicView()->frame(), CGRectMake(0, 0, 320, 120));
    EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::AdShown);
    EXPECT_FALSE(send("zmsg://adResized?height=150.5"));
    EXPECT_THAT(listener->heard,
                ElementsAre("size 320x0", "received", "size 320x120", "size 320x150"));
    // The listener shows 150 from its int cast, while the view keeps the exact 150.5.
    EXPECT_EQ(dynamicView()->currentAdSize(), CGSizeMake(320, 150.5));
}

TEST_F(SearchBannerViewTest, BrokenHeightsAreIgnoredWithALogLine) {
    loadSearch();
    CapturedLog log;
    // Negative, huge, non-numeric, NaN, missing and hex heights; each is taken as a message, never
    // navigated, and changes nothing.
    for (const char* message : {"zmsg://adResized?height=-5", "zmsg://adResized?height=1e9",
                                "zmsg://adResized?height=abc", "zmsg://adResized?height=nan",
                                "zmsg://adResized", "zmsg://adResized?height=0x40"}) {
        EXPECT_FALSE(send(message)) << message;
        EXPECT_THAT(listener->heard, IsEmpty()) << message;
        EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::Loading) << message;
    }
    EXPECT_THAT(log.lines(), testing::Contains(HasSubstr("ignored a height")));
    // A flood of them logs a few lines only.
    const size_t before = log.lines().size();
    // A hundred broken heights must add fewer than five log lines.
    for (int i = 0; i < 100; ++i) {
        send("zmsg://adResized?height=-1");
    }
    EXPECT_LT(log.lines().size() - before, 5u);
    // The broken heights leave the load able to show its ad on the first valid one.
    EXPECT_FALSE(send("zmsg://adResized?height=80"));
    EXPECT_THAT(listener->heard, ElementsAre("received", "size 320x80"));
}

TEST_F(SearchBannerViewTest, ThePageReportsNoAdsOrAFailedScriptAndEachLoadEndsOnce) {
    struct Case {
        const char* message;
        long code;
        const char* description;
    };
    const Case cases[] = {
        {"zmsg://noAdLoaded", 1, "No ads are available"},
        {"zmsg://scriptLoadFailed", 2, "Failed to load resources over the network"},
    };
    for (const auto& c : cases) {
        listener->heard.clear();
        loadSearch();
        // The ad is shown first, so the failure must also collapse it: a zero size, then the
        // failure.
        send("zmsg://adResized?height=60");
        EXPECT_FALSE(send(c.message));
        EXPECT_THAT(listener->heard, ElementsAre("received", "size 320x60", "size 320x0",
                                                 "failed " + std::to_string(c.code)))
            << c.message;
        EXPECT_EQ(listener->error->localizedDescription(), c.description);
        EXPECT_EQ(webViewHeight(), 0);
        EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::Failed);
        // The ended load's later messages change nothing.
        send(c.message);
        send("zmsg://adResized?height=90");
        EXPECT_EQ(listener->heard.size(), 4u) << c.message;
    }
    // Unknown messages go nowhere and never navigate.
    loadSearch();
    // An unknown zmsg message is consumed, while an ordinary URL navigated as Other is let
    // through.
    EXPECT_FALSE(send("zmsg://somethingElse?x=1"));
    EXPECT_TRUE(send("https://ads.example/frame"));
}

TEST_F(SearchBannerViewTest, ACancelledLoadIsFilteredUnlessTheSettingSaysOtherwise) {
    loadSearch();
    // A cancelled load raises nothing and leaves the view Loading.
    page->failLoad(NSURLErrorWithCode(NSURLErrorCancelled, "http://127.0.0.1:9/"));
    environment.runUntilIdle();
    EXPECT_THAT(listener->heard, IsEmpty());
    EXPECT_EQ(dynamicView()->adState(), ZADDynamicHeightSearchBannerView::Loading);

    page->failLoad(NSURLErrorWithCode(NSURLErrorCannotConnectToHost, "http://127.0.0.1:9/"));
    environment.runUntilIdle();
    // Any other load error collapses the view and fails with the web view's error, code -1004
    // here, still delivered as a ZADRequestError.
    EXPECT_THAT(listener->heard, ElementsAre("size 320x0", "failed -1004"));
    EXPECT_EQ(listener->error->domain(), NSURLErrorDomain) << "the web view's own error";
    EXPECT_TRUE(std::dynamic_pointer_cast<ZADRequestError>(listener->error));

    // With this user-defaults setting on, a cancelled load is reported like any other, as -999.
    NSUserDefaults::standardUserDefaults()->setBoolForKey(true,
                                                          "/zivido/ads/use_cancelled_url_error");
    listener->heard.clear();
    loadSearch();
    page->failLoad(NSURLErrorWithCode(NSURLErrorCancelled, "http://127.0.0.1:9/"));
    environment.runUntilIdle();
    EXPECT_THAT(listener->heard, ElementsAre("size 320x0", "failed -999"));
}

TEST_F(SearchBannerViewTest, TheDynamicViewIsHiddenExactlyWhileTheBannerHasNoArea) {
    // Zero width hides the view; zero height does too, and any frame with area shows it again.
    banner->setFrame(CGRectMake(0, 0, 0, 50));
    EXPECT_TRUE(dynamicView()->isHidden());
    banner->setFrame(CGRectMake(0, 0, 300, 50));
    EXPECT_FALSE(dynamicView()->isHidden());
    EXPECT_EQ(dynamicView()->adWebView()->frame().size.width, 300) << "the width follows";
    banner->setFrame(CGRectMake(0, 0, 300, 0));
    EXPECT_TRUE(dynamicView()->isHidden());
    banner->setFrame(CGRectMake(10, 10, 300, 20));
    EXPECT_FALSE(dynamicView()->isHidden());
}

// A link the page follows opens outside for a tap on the ads, one for each tap: a page
// clicking links by itself leaves the application for none.
TEST_F(SearchBannerViewTest, AFollowedLinkOpensOutsideForATapAndTheUserLeavesTheApplication) {
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    window->addSubview(banner);
    window->makeKeyAndVisible();
    loadSearch();
    send("zmsg://adResized?height=60");
    listener->heard.clear();
    const std::string landing = "https://shop.example/frames?ad=1";
    // Each follow is a link-click navigation the view always handles itself; the result counts
    // every URL the application has opened so far.
    const auto follow = [&](int times) {
        for (int i = 0; i < times; ++i) {
            EXPECT_FALSE(page->navigate(landing, UIWebViewNavigationType::LinkClicked));
        }
        environment.runUntilIdle();
        return UIApplication::sharedApplication()->openedURLs().size();
    };
    const auto tap = [&] {
        // One finger down and up at (160, 25), inside the 60-point-tall ad on screen.
        OneFinger finger(environment, window);
        finger.down(CGPointMake(160, 25));
        finger.up();
    };
    // With no tap first, twenty followed links open nothing and the user is never said to leave.
    EXPECT_EQ(follow(20), 0u);
    EXPECT_THAT(listener->heard, IsEmpty());
    tap();
    // One tap lets exactly one of twenty links out, and the listener hears "will leave".
    EXPECT_EQ(follow(20), 1u);
    EXPECT_THAT(UIApplication::sharedApplication()->openedURLs(), ElementsAre(landing));
    EXPECT_THAT(listener->heard, ElementsAre("will leave"));
    tap();
    EXPECT_EQ(follow(1), 2u);
    // A tap spent on nothing, then the next search's page: its links wait for a tap of their
    // own.
    tap();
    loadSearch();
    send("zmsg://adResized?height=60");
    EXPECT_EQ(follow(20), 2u);
    tap();
    EXPECT_EQ(follow(20), 3u);
}
} // namespace
