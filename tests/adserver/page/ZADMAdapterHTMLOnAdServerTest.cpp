// The HTML adapter end to end on the real web engine against our ad server, through a real
// banner's slot and the engine's mediation with its adapters registered as the engine
// registers them: a unit whose first network's page passes back and whose second paints its
// creative is filled by the second (its pixels on screen), and a unit whose only network
// passes back ends in no fill, pinged as such.
#include "ads/adapters/ZADMAdapterHTML.h"
#include "ads/core/ZADSlot.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/render/adview/ZADAdViewRenderedChecker.h"
#include "platform/uikit/UIColor.h"
#include "platform/webkit/UIWebView.h"
#include "tests/adserver/page/MediationOnAdServerTest.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

class HTMLAdapterOnAdServer : public MediationOnAdServerTest {
protected:
    // A banner of the unit asked for an ad; what its delegate heard first.
    std::vector<std::string> loadBanner(const std::string& unit) {
        startBanner(unit);
        // The rendered checks, like the networks' time-outs, run on the mock clock: it moves
        // on only once the engine has painted the asked network's page.
        EXPECT_TRUE(turnMainContextUntil([&] {
            if (askedPagePainted()) {
                environment.fastForwardBy(ZADMAdapterHTML::kCheckInterval);
            }
            return !delegate->heard.empty();
        }));
        return delegate->heard;
    }

    bool askedPagePainted() const {
        auto manager = std::dynamic_pointer_cast<ZADMAdManager>(
            banner->slot()->wholeSlot()->mediationManager());
        const auto& connector = manager ? manager->requestingConnector() : nullptr;
        auto adapter =
            connector ? std::dynamic_pointer_cast<ZADMAdapterHTML>(connector->adapter()) : nullptr;
        return adapter && adapter->webView() && adapter->webView()->pageSnapshot();
    }
};

TEST_F(HTMLAdapterOnAdServer, APassbackIsPassedAndAPaintingNetworkFillsTheBanner) {
    EXPECT_THAT(loadBanner("mediation-html-fill"), ElementsAre("received"));
    EXPECT_EQ(banner->slot()->wholeSlot()->adNetworkClassName(), "ZADMAdapterHTML");
    // The delivered view is the network's page, painted.
    auto webView = std::dynamic_pointer_cast<UIWebView>(banner->mediatedAdView());
    ASSERT_TRUE(webView);
    ASSERT_TRUE(webView->pageSnapshot()) << "delivered before the page had painted";
    EXPECT_LT(ZADAdViewRenderedChecker::percentOfViewOfColor(*webView, UIColor::clearColor().get()),
              ZADAdViewRenderedChecker::kRenderedShare);
    EXPECT_TRUE(serverHad("/fill", "net", "html-network"));
    EXPECT_TRUE(serverHad("/imp", "net", "html-network"));
    EXPECT_FALSE(server.hadRequest("/nofill", "unit", "mediation-html-fill"));
}

TEST_F(HTMLAdapterOnAdServer, AUnitWhoseOnlyNetworkPassesBackEndsInNoFill) {
    EXPECT_THAT(loadBanner("mediation-html-passback"), ElementsAre(StartsWith("failed 9 ")));
    EXPECT_TRUE(serverHad("/nofill", "unit", "mediation-html-passback"));
    EXPECT_FALSE(server.hadRequest("/fill", "unit", "mediation-html-passback"));
}

} // namespace
