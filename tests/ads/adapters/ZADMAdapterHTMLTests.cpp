// The HTML adapter on the scripted web-view engine: what the credentials must hold before
// any web view is made, the web view it makes, the passback rule (path with or without a
// trailing slash, host in any case) and a page's navigation to it, the spare that keeps the
// pages' web process, interstitials refused.
// Its pages on the real engine are in the adapters' engine tests.
#include "ads/adapters/ZADMAdapterHTML.h"

#include "ads/adapters/ZADMHTMLWebProcessSpare.h"
#include "ads/core/ZADEndedCreatives.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIView.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/adapters/RecordingConnector.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using HTMLConnector = RecordingConnector<ZADMAdNetworkConnector>;

const ZADAdSize kBanner = ZADAdSizeMakeFromSize(CGSizeMake(320, 50));

class HTMLAdapterTest : public ::testing::Test {
protected:
    // An adapter asked for a banner with these credentials.
    std::shared_ptr<ZADMAdapterHTML> askBanner(PlistValue::Dictionary credentials) {
        connector = HTMLConnector::withCredentials(std::move(credentials));
        auto adapter = ZADMAdapterHTML::initWithZADMAdNetworkConnector(connector);
        adapter->getBannerWithSize(kBanner);
        return adapter;
    }

    TaskEnvironment environment;
    std::shared_ptr<HTMLConnector> connector;
};

TEST_F(HTMLAdapterTest, TheClassIsRegisteredAsABannerAdapterOfVersionOnePointOne) {
    const Class* cls = NSClassFromString("ZADMAdapterHTML");
    ASSERT_NE(cls, nullptr);
    const auto* methods = ZADMAdNetworkAdapter::adapterClassMethods(*cls);
    ASSERT_NE(methods, nullptr);
    EXPECT_EQ(methods->adapterVersion(), "1.1");
    EXPECT_EQ(methods->networkExtrasClass(), std::nullopt);
    connector = HTMLConnector::withCredentials({});
    EXPECT_NE(std::dynamic_pointer_cast<ZADMAdapterHTML>(
                  methods->initWithZADMAdNetworkConnector(*cls, connector)),
              nullptr);
}

// Bad credentials fail before any web view exists; a missing passback is no fault.
TEST_F(HTMLAdapterTest, TheCredentialsAreCheckedBeforeAnyWebViewIsMade) {
    FakeWebViewEngine::install();
    const PlistValue html("<p>ad</p>");
    const struct {
        const char* name;
        PlistValue::Dictionary credentials;
        std::vector<std::string> heard;
        bool webView;
    } cases[] = {
        {"HTML alone", {{"adxtym_html", html}}, {}, true},
        {"HTML and a passback",
         {{"adxtym_html", html}, {"adxtym_passback_url", PlistValue("https://p.test/none")}},
         {},
         true},
        {"an empty passback",
         {{"adxtym_html", html}, {"adxtym_passback_url", PlistValue("")}},
         {"didFailAd 2 Empty passback URL in TYM response."},
         false},
        {"a passback that is no URL",
         {{"adxtym_html", html}, {"adxtym_passback_url", PlistValue("http://[no url")}},
         {"didFailAd 2 Invalid passback URL in TYM response."},
         false},
        {"a passback that is no text",
         {{"adxtym_html", html}, {"adxtym_passback_url", PlistValue(int64_t{7})}},
         {"didFailAd 2 Invalid passback URL in TYM response."},
         false},
        // The passback is read first: an empty one is its fault even without HTML.
        {"an empty passback and no HTML",
         {{"adxtym_passback_url", PlistValue("")}},
         {"didFailAd 2 Empty passback URL in TYM response."},
         false},
        {"no HTML", {}, {"didFailAd 2 Missing HTML in TYM response."}, false},
        {"empty HTML",
         {{"adxtym_html", PlistValue("")}},
         {"didFailAd 2 Missing HTML in TYM response."},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = askBanner(c.credentials);
        EXPECT_EQ(connector->heard, c.heard);
        EXPECT_EQ(connector->lastDomain(), c.heard.empty() ? "" : "com.zivido.ads");
        EXPECT_EQ(adapter->webView() != nullptr, c.webView);
        EXPECT_EQ(adapter->isCheckingRendering(), c.webView);
    }
}

TEST_F(HTMLAdapterTest, TheWebViewIsAClearUnscaledPageOfTheBannersSize) {
    FakeWebViewEngine::install();
    auto adapter = askBanner({{"adxtym_html", PlistValue("<p>ad</p>")}});
    const auto& webView = adapter->webView();
    ASSERT_TRUE(webView);
    EXPECT_EQ(webView->frame(), CGRectMake(0, 0, 320, 50));
    EXPECT_FALSE(webView->scalesPageToFit());
    EXPECT_TRUE(webView->clipsToBounds());
    EXPECT_EQ(webView->autoresizingMask(), 18u);
    EXPECT_FALSE(webView->isOpaque());
    EXPECT_EQ(webView->backgroundColor()->alpha(), 0);
    EXPECT_TRUE(webView->allowsInlineMediaPlayback());
    EXPECT_TRUE(webView->mediaPlaybackRequiresUserAction());
    EXPECT_EQ(webView->dataDetectorTypes(), UIDataDetectorTypeNone);
    EXPECT_THAT(FakeWebViewEngine::latest()->calls, ElementsAre("html https://adx.zivido.com/"));
    // The engine paints only pages in a window: the check has one to look at.
    EXPECT_TRUE(webView->window());
}

TEST_F(HTMLAdapterTest, APassbackIsItsSchemeOrThePassbackURLsHostInAnyCaseAndPath) {
    FakeWebViewEngine::install();
    const struct {
        const char* passback; // "" for none
        const char* navigation;
        bool isPassback;
    } cases[] = {
        {"https://p.test/none/", "https://p.test/none", true},
        {"https://p.test/none", "https://p.test/none/", true},
        {"https://p.test/none", "https://P.TEST/none?x=1#f", true},
        {"https://P.Test/none", "http://p.test/none", true},
        {"https://p.test", "https://p.test/", true},
        {"https://p.test/none", "https://p.test/None", false},
        {"https://p.test/none", "https://q.test/none", false},
        {"https://p.test/none", "https://p.test/none/more", false},
        {"https://p.test/none", "passback://anything", true},
        {"", "PASSBACK:now", true},
        {"", "https://p.test/none", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.passback) + " against " + c.navigation);
        PlistValue::Dictionary credentials{{"adxtym_html", PlistValue("<p>ad</p>")}};
        if (*c.passback) {
            credentials["adxtym_passback_url"] = PlistValue(c.passback);
        }
        auto adapter = askBanner(credentials);
        EXPECT_EQ(adapter->isPassbackRequest(
                      *NSURLRequest::requestWithURL(NSURL::URLWithString(c.navigation))),
                  c.isPassback);
    }
}

TEST_F(HTMLAdapterTest, APageNavigatingToThePassbackIsTheNetworksNoFill) {
    FakeWebViewEngine::install();
    auto adapter = askBanner({{"adxtym_html", PlistValue("<p>ad</p>")},
                              {"adxtym_passback_url", PlistValue("https://p.test/none")}});
    auto* page = FakeWebViewEngine::latest();
    environment.runUntilIdle();
    EXPECT_TRUE(page->navigate("https://landing.test/", UIWebViewNavigationType::LinkClicked));
    EXPECT_THAT(connector->heard, IsEmpty());
    EXPECT_FALSE(page->navigate("https://P.test/none/", UIWebViewNavigationType::Other));
    EXPECT_THAT(connector->heard, ElementsAre("didFailAd 1 Ad network returned no ad."));
    EXPECT_EQ(connector->lastDomain(), "com.zivido.ads");
    EXPECT_FALSE(adapter->isCheckingRendering());
    // Once it has stopped being a delegate, the page's navigations are nobody's business.
    adapter->stopBeingDelegate();
    connector->heard.clear();
    EXPECT_TRUE(page->navigate("https://p.test/none", UIWebViewNavigationType::Other));
    EXPECT_THAT(connector->heard, IsEmpty());
}

// A page that goes unasked (its process, which the network pages share, ended, or the engine
// ended it past a bound) fails the network's ad, as a mediated ad fails; HTML past a bound is
// refused at its next request in the launch, before any web view is made, and other HTML is
// not, nor HTML whose page went for what another page of its origin stored.
TEST_F(HTMLAdapterTest, APageThatGoesFailsTheNetworksAdAndHTMLPastABoundIsRefusedAfter) {
    FakeWebViewEngine::install();
    struct Case {
        UIWebViewPageEnd reason;
        const char* failure;
        bool refusedAfter;
    };
    const Case cases[] = {
        {UIWebViewPageEnd::ProcessEnded, "didFailAd 3 The ad's page ended: its web process ended.",
         false},
        {UIWebViewPageEnd::MemoryBound,
         "didFailAd 3 The ad's page ended: it held more memory than an ad may.", true},
        {UIWebViewPageEnd::StorageBound,
         "didFailAd 3 The ad's page ended: it stored more than the web storage budget.", true},
        // Another page of its origin stored, which one not known: this page may have stored
        // nothing.
        {UIWebViewPageEnd::OriginStorageBound,
         "didFailAd 3 The ad's page ended: a page of its origin stored more than the web "
         "storage budget.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        ZADEndedCreatives::resetForTesting();
        auto adapter = askBanner({{"adxtym_html", PlistValue("<p>ad</p>")}});
        environment.runUntilIdle();
        ASSERT_TRUE(adapter->webView());
        FakeWebViewEngine::latest()->endPage(c.reason);
        environment.runUntilIdle();
        EXPECT_THAT(connector->heard, ElementsAre(c.failure));
        EXPECT_FALSE(adapter->isCheckingRendering());
        EXPECT_TRUE(adapter->webView()->isHidden());

        auto again = askBanner({{"adxtym_html", PlistValue("<p>ad</p>")}});
        if (c.refusedAfter) {
            EXPECT_THAT(connector->heard,
                        ElementsAre("didFailAd 2 The network's HTML went past a bound of the web "
                                    "engine earlier: its ads are not shown again."));
            EXPECT_FALSE(again->webView());
        } else {
            EXPECT_THAT(connector->heard, IsEmpty());
            EXPECT_TRUE(again->webView());
        }
        auto other = askBanner({{"adxtym_html", PlistValue("<p>another ad</p>")}});
        EXPECT_THAT(connector->heard, IsEmpty());
        EXPECT_TRUE(other->webView());
    }
}

// Pages share one web process, kept running by one spare view made only once a network's
// HTML came and let go on a memory warning (the next HTML makes it again).
TEST_F(HTMLAdapterTest, OneSpareKeepsThePagesProcessFromTheFirstHTMLToAMemoryWarning) {
    FakeWebViewEngine::install();
    askBanner({{"adxtym_html", PlistValue("")}});
    EXPECT_EQ(ZADMHTMLWebProcessSpare::spare(), nullptr) << "no HTML, no process";

    auto first = askBanner({{"adxtym_html", PlistValue("<p>ad</p>")}});
    const auto spare = ZADMHTMLWebProcessSpare::spare();
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(FakeWebViewEngine::latest()->sharedProcess, ZADMHTMLWebProcessSpare::kWebProcess);
    auto second = askBanner({{"adxtym_html", PlistValue("<p>ad</p>")}});
    EXPECT_EQ(ZADMHTMLWebProcessSpare::spare(), spare);
    EXPECT_EQ(FakeWebViewEngine::latest()->sharedProcess, ZADMHTMLWebProcessSpare::kWebProcess);

    UIApplication::sharedApplication()->receiveMemoryWarning();
    environment.runUntilIdle();
    EXPECT_EQ(ZADMHTMLWebProcessSpare::spare(), nullptr);
    askBanner({{"adxtym_html", PlistValue("<p>ad</p>")}});
    EXPECT_NE(ZADMHTMLWebProcessSpare::spare(), nullptr);
}

TEST_F(HTMLAdapterTest, InterstitialsAreRefused) {
    connector = HTMLConnector::withCredentials({{"adxtym_html", PlistValue("<p>ad</p>")}});
    auto adapter = ZADMAdapterHTML::initWithZADMAdNetworkConnector(connector);
    adapter->getInterstitial();
    adapter->presentInterstitialFromRootViewController(nullptr);
    EXPECT_THAT(connector->heard, ElementsAre("didFailAd 0 Interstitials not supported.",
                                              "didFailAd 0 Interstitials not supported."));
    for (const auto& error : connector->errors) {
        EXPECT_EQ(error->domain(), "com.zivido.ads");
    }
    EXPECT_EQ(adapter->webView(), nullptr);
    EXPECT_TRUE(adapter->isBannerAnimationOK(0));
}

} // namespace
