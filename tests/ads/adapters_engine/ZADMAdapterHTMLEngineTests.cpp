// The HTML adapter on the real engine, its timed checks on the mock clock, one every 0.2 s:
// a page that paints a coloured block is delivered, with its first picture before any timed
// check; the next ad's page goes into the running web process; a page that stays blank is
// given up silently after its last check.
#include "ads/adapters/ZADMAdapterHTML.h"

#include "ads/core/public/ZADAdSize.h"
#include "platform/uikit/UIView.h"
#include "platform/webkit/UIWebView.h"
#include "platform/webkit/WebKitWebProcesses.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/adapters/RecordingConnector.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using HTMLConnector = RecordingConnector<ZADMAdNetworkConnector>;

class HTMLAdapterEngineTest : public ::testing::Test {
protected:
    std::shared_ptr<ZADMAdapterHTML> askBanner(const std::string& html) {
        connector = HTMLConnector::withCredentials({{"adxtym_html", PlistValue(html)}});
        auto adapter = ZADMAdapterHTML::initWithZADMAdNetworkConnector(connector);
        adapter->getBannerWithSize(ZADAdSizeMakeFromSize(CGSizeMake(320, 50)));
        return adapter;
    }
    // Lets the checks run until the adapter delivers or stops checking, once the engine
    // has painted the page.
    void checkUntilDone(ZADMAdapterHTML& adapter) {
        ASSERT_TRUE(turnMainContextUntil([&] {
            return adapter.webView() && adapter.webView()->pageSnapshot();
        })) << "the engine painted no picture of the page";
        while (adapter.isCheckingRendering()) {
            environment.fastForwardBy(ZADMAdapterHTML::kCheckInterval);
        }
    }

    TaskEnvironment environment;
    std::shared_ptr<HTMLConnector> connector;
};

TEST_F(HTMLAdapterEngineTest, APagePaintingAColouredBlockIsDelivered) {
    auto adapter = askBanner(R"(<body style="margin:0">)"
                             R"(<div style="width:320px;height:50px;background:#c03"></div>)");
    checkUntilDone(*adapter);
    EXPECT_THAT(connector->heard, ElementsAre("didReceiveAdView"));
    ASSERT_EQ(connector->views.size(), 1u);
    EXPECT_EQ(connector->views[0], adapter->webView());
    // Handed over for the banner to place.
    EXPECT_EQ(connector->views[0]->superview(), nullptr);
    EXPECT_EQ(adapter->checkRenderingCount(), 1u);
}

// The first picture of a painted page is checked as it arrives: no timed check is due.
TEST_F(HTMLAdapterEngineTest, APaintedPageIsDeliveredWithItsFirstPicture) {
    auto adapter = askBanner(R"(<body style="margin:0">)"
                             R"(<div style="width:320px;height:50px;background:#c03"></div>)");
    ASSERT_TRUE(turnMainContextUntil([&] { return !connector->heard.empty(); }))
        << "nothing was delivered before the next timed check";
    EXPECT_THAT(connector->heard, ElementsAre("didReceiveAdView"));
    EXPECT_EQ(adapter->checkRenderingCount(), 1u);
    EXPECT_FALSE(adapter->isCheckingRendering());
}

// A waterfall asks again and again: the next ad's page goes into the running process
// instead of waiting for a new one to start.
TEST_F(HTMLAdapterEngineTest, TheNextAdsPageStartsNoWebProcess) {
    const std::string page = R"(<body style="margin:0">)"
                             R"(<div style="width:320px;height:50px;background:#c03"></div>)";
    auto first = askBanner(page);
    ASSERT_TRUE(turnMainContextUntil([&] { return !connector->heard.empty(); }));
    const auto before = WebKitWebProcesses::running();
    auto second = askBanner(page);
    ASSERT_TRUE(turnMainContextUntil([&] { return !connector->heard.empty(); }));
    EXPECT_THAT(connector->heard, ElementsAre("didReceiveAdView"));
    EXPECT_THAT(WebKitWebProcesses::startedBetween(before, WebKitWebProcesses::running()),
                IsEmpty());
}

TEST_F(HTMLAdapterEngineTest, AnAllBackgroundPageIsNeverDeliveredAndItsChecksEndSilently) {
    auto adapter = askBanner(R"(<body style="margin:0"><p></p>)");
    checkUntilDone(*adapter);
    EXPECT_THAT(connector->heard, IsEmpty());
    EXPECT_EQ(adapter->checkRenderingCount(), ZADMAdapterHTML::kMaximumChecks);
    environment.fastForwardBy(10);
    EXPECT_EQ(adapter->checkRenderingCount(), ZADMAdapterHTML::kMaximumChecks);
}

} // namespace
