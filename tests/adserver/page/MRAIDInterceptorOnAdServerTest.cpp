// The MRAID script interceptor on the real engine against our ad server: an ad page's own
// request for "mraid.js" is answered with the engine's script of its kind, read from the
// server, and the page's original URL is never fetched; when interception is off, or the
// request is not one to claim, the page's URL is fetched as it stands. The server's hits
// show which.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/adview/ZADBannerAdViewDelegate.h"
#include "platform/foundation/NSURL.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kScriptFolder = "/zmads/static/mad/sdk/native/mraid/v2/";

enum class PageKind { Banner, Interstitial, Expanded };

class MRAIDInterceptorOnAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.error(), "");
        ZADAdServer::setBaseURL(server.baseURL());
        ZADMRAIDInterceptor::initialize();
    }

    // An ad page of that kind, at its own address, that loads `src` and then writes what
    // MRAID it got into `result` ("none" without one).
    std::shared_ptr<ZADAdView> loadPage(PageKind kind, const std::string& src,
                                        const std::string& pageName) {
        auto adView = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
        if (kind == PageKind::Expanded) {
            delegates.push_back(ZADAdViewDelegate::init());
        } else {
            auto slot = RenderedSlot::make();
            slot->setAdTypeAndReloadRequest(kind == PageKind::Banner
                                                ? ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner)
                                                : ZADAdType::interstitialAdType(),
                                            false);
            slots.push_back(slot);
            delegates.push_back(ZADBannerAdViewDelegate::initWithSlot(slot->adViewEvents()));
        }
        adView->setDelegate(delegates.back());
        adView->loadHTMLStringBaseURL(
            "<!doctype html><html><head><script src=\"" + src +
                "\"></script></head><body><script>window.result = typeof mraid === 'object' "
                "? mraid.getPlacementType() : 'none';</script></body></html>",
            NSURL::URLWithString(server.baseURL() + "/ads?page=" + pageName));
        return adView;
    }

    std::string resultOf(ZADAdView& adView) {
        std::string result;
        turnMainContextUntil([&] {
            result = adView.stringByEvaluatingJavaScriptFromString("window.result || ''");
            return !result.empty();
        });
        return result;
    }

    // The server's hits of that path.
    std::vector<nlohmann::json> hitsOf(const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (const auto& hit : server.hits()) {
            if (hit.value("path", "") == path) {
                found.push_back(hit);
            }
        }
        return found;
    }

    TaskEnvironment environment;
    RunningAdServer server;
    std::vector<std::shared_ptr<ZADSlot>> slots;
    std::vector<std::shared_ptr<ZADAdViewDelegate>> delegates;
};

// Each row on a page of its own: what the page asks for, with interception allowed or not
// and a load counted or not, and which of the engine's scripts the server then served (or
// none), whether the page's own URL was fetched, and what MRAID the page got.
TEST_F(MRAIDInterceptorOnAdServer, ClaimsAnAdPagesMRAIDScriptOnlyWhenItShould) {
    const std::string base = server.baseURL();
    // The same server by another name: another origin, whose referrer the engine would cut.
    const std::string otherOrigin = "http://localhost:" + base.substr(base.rfind(':') + 1);
    struct Case {
        std::string name;
        PageKind kind;
        std::string src;
        bool allowed;
        bool counted;
        std::string served;      // the engine's script the server served, or ""
        std::string fetchedPath; // the page's own script's path, fetched when not claimed
        std::string result;
    };
    const Case cases[] = {
        {"banner", PageKind::Banner, base + "/creative/mraid.js", true, true, "mraid_app_banner.js",
         "", "inline"},
        {"interstitial", PageKind::Interstitial, base + "/creative/mraid.js", true, true,
         "mraid_app_interstitial.js", "", "interstitial"},
        {"expanded", PageKind::Expanded, base + "/creative/mraid.js", true, true,
         "mraid_app_expanded_banner.js", "", "inline"},
        {"a relative src", PageKind::Banner, "mraid.js", true, true, "mraid_app_banner.js", "",
         "inline"},
        {"a query after mraid.js", PageKind::Banner, base + "/creative/mraid.js?v=2", true, true,
         "mraid_app_banner.js", "", "inline"},
        {"another origin", PageKind::Banner, otherOrigin + "/creative/mraid.js", true, true,
         "mraid_app_banner.js", "", "inline"},
        {"another case", PageKind::Banner, base + "/creative/MRAID.js", true, true, "",
         "/creative/MRAID.js", "none"},
        {"disallowed", PageKind::Banner, base + "/creative/mraid.js", false, true, "",
         "/creative/mraid.js", "none"},
        {"no load under way", PageKind::Banner, base + "/creative/mraid.js", true, false, "",
         "/creative/mraid.js", "none"},
    };
    int page = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.allowed ? ZADMRAIDInterceptor::allow() : ZADMRAIDInterceptor::disallow();
        ZADMRAIDInterceptor::resetCanInitWithRequestCounter();
        if (c.counted) {
            ZADMRAIDInterceptor::enableCanInitWithRequest();
        }
        const size_t hitsBefore = server.hits().size();
        auto adView = loadPage(c.kind, c.src, std::to_string(++page));
        EXPECT_EQ(resultOf(*adView), c.result);

        std::vector<std::string> paths;
        const auto hits = server.hits();
        for (size_t i = hitsBefore; i < hits.size(); ++i) {
            paths.push_back(hits[i].value("path", ""));
        }
        std::vector<std::string> expected;
        if (!c.served.empty()) {
            expected.push_back(kScriptFolder + c.served);
        }
        if (!c.fetchedPath.empty()) {
            expected.push_back(c.fetchedPath);
        }
        EXPECT_EQ(paths, expected);
    }
}

// A script's own URL is never claimed, even one that ends in "mraid.js": the page's request
// reaches the server as the page sent it (with its referrer), not as the interceptor's read.
TEST_F(MRAIDInterceptorOnAdServer, NeverClaimsTheScriptsOwnURL) {
    const std::string own = server.baseURL() + "/scripts/mraid.js";
    ZADMRAIDInterceptor::setBannerImplementationPath(own);
    ZADMRAIDInterceptor::enableCanInitWithRequest();
    auto adView = loadPage(PageKind::Banner, own, "own");
    EXPECT_EQ(resultOf(*adView), "none");
    const auto hits = hitsOf("/scripts/mraid.js");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0]["headers"].contains("Referer")) << hits[0].dump();
}

// A request no protocol claims is fetched with the referrer the engine gave it: to another
// origin only the page's origin, never the ad page's address with its query.
TEST_F(MRAIDInterceptorOnAdServer, AnUnclaimedScriptKeepsTheEnginesReferrer) {
    const std::string base = server.baseURL();
    const std::string otherOrigin = "http://localhost:" + base.substr(base.rfind(':') + 1);
    ZADMRAIDInterceptor::disallow();
    auto adView = loadPage(PageKind::Banner, otherOrigin + "/creative/mraid.js", "secret");
    EXPECT_EQ(resultOf(*adView), "none");
    const auto hits = hitsOf("/creative/mraid.js");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["headers"].value("Referer", ""), base + "/") << hits[0].dump();
}

// The script is read with the encodings the web engine offers over http: a server spends
// tens of milliseconds making the strongest ones afresh, all of it the page's wait.
TEST_F(MRAIDInterceptorOnAdServer, TheScriptIsReadWithTheWebEnginesEncodings) {
    ZADMRAIDInterceptor::enableCanInitWithRequest();
    auto adView = loadPage(PageKind::Banner, "mraid.js", "encodings");
    EXPECT_EQ(resultOf(*adView), "inline");
    const auto hits = hitsOf(kScriptFolder + std::string("mraid_app_banner.js"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["headers"].value("Accept-Encoding", ""), "gzip, deflate") << hits[0].dump();
}

// A script the server fails to give fails the page's request: the page sees an error on
// its script element, not an empty script that loaded.
TEST_F(MRAIDInterceptorOnAdServer, AFailedScriptReadFailsThePagesRequest) {
    ZADMRAIDInterceptor::setBannerImplementationPath(server.baseURL() + "/missing/banner.js");
    ZADMRAIDInterceptor::enableCanInitWithRequest();
    auto adView = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
    auto slot = RenderedSlot::make();
    slot->setAdTypeAndReloadRequest(ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner), false);
    auto delegate = ZADBannerAdViewDelegate::initWithSlot(slot->adViewEvents());
    adView->setDelegate(delegate);
    adView->loadHTMLStringBaseURL("<script src=\"mraid.js\" onload=\"window.result='loaded'\" "
                                  "onerror=\"window.result='failed'\"></script>",
                                  NSURL::URLWithString(server.baseURL() + "/ads?page=failing"));
    EXPECT_EQ(resultOf(*adView), "failed");
    EXPECT_EQ(hitsOf("/missing/banner.js").size(), 1u);
    EXPECT_TRUE(hitsOf("/mraid.js").empty()) << "the page's own script is not fetched instead";
}

} // namespace
