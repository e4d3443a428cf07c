// A mediated interstitial whose application lets go of it once told it will present, as
// the app's ad placement does: the interstitial keeps itself, its slot and so the winning
// connector and adapter until its network tells the dismissal, which the application still
// hears; only then do they go, on a later turn. A network that never tells its dismissal
// keeps its interstitial only until another mediated interstitial presents. With a scripted
// network and with the engine's own. A web-page network's interstitial that cannot be shown
// is heard as a failure to present.
#include "ads/adapters/ZADMAdapterZividoVaZerAds.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/ads/formats/RecordingInterstitialDelegate.h"
#include "tests/support/ads/mediation/ScriptedAdapter.h"
#include "tests/support/ads/mediation/ScriptedMediationTest.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

constexpr const char* kScriptedNetwork = R"({"id": "n1", "adapters": ["ZADMScriptedFillAdapter"]})";

// Records as the recording delegate does, and lets go of its interstitial at will-present.
class LettingGoInterstitialDelegate : public RecordingInterstitialDelegate {
public:
    void interstitialWillPresentScreen(ZADInterstitial& interstitial) override {
        RecordingInterstitialDelegate::interstitialWillPresentScreen(interstitial);
        owned.reset();
    }
    std::shared_ptr<ZADInterstitial> owned;
};

class HeldMediatedInterstitialTest : public ScriptedMediationTest {
protected:
    // A mediated interstitial filled by the scripted network, owned by `delegate` alone.
    std::weak_ptr<ZADInterstitial> loadMediated(LettingGoInterstitialDelegate& delegate,
                                                const std::shared_ptr<ZADInterstitialDelegate>& as,
                                                const std::string& network = kScriptedNetwork) {
        delegate.owned = ZADInterstitial::initWithAdUnitID("unit-held");
        delegate.owned->setDelegate(as);
        delegate.owned->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        answerWithMediation(*delegate.owned->slot()->wholeSlot(),
                            R"({"ad_type": "interstitial", "ad_networks": [)" + network + "]}");
        return delegate.owned;
    }
};

TEST_F(HeldMediatedInterstitialTest, LetGoAtWillPresentItLivesToTellTheDismissalThenGoes) {
    auto delegate = std::make_shared<LettingGoInterstitialDelegate>();
    const auto interstitial = loadMediated(*delegate, delegate);
    ASSERT_TRUE(interstitial.lock() && interstitial.lock()->isReady());
    auto adapter = ScriptedAdapter::made().back();

    interstitial.lock()->presentFromRootViewController(UIViewController::init());
    auto connector = adapter->connector();
    ASSERT_TRUE(connector);
    connector->adapterWillPresentInterstitial(*adapter);
    connector.reset();
    environment.runUntilIdle();
    EXPECT_EQ(delegate->owned, nullptr);
    EXPECT_FALSE(interstitial.expired()) << "freed while its network's screen is up";

    connector = adapter->connector();
    ASSERT_TRUE(connector) << "the connector went mid-presentation";
    connector->adapterWillDismissInterstitial(*adapter);
    connector->adapterDidDismissInterstitial(*adapter);
    connector.reset();
    EXPECT_FALSE(interstitial.expired()) << "never inside the connector's own call";
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard,
                ElementsAre("received", "will present", "will dismiss", "did dismiss"));
    EXPECT_TRUE(interstitial.expired()) << "kept after its dismissal";
    EXPECT_EQ(adapter->connector(), nullptr);
}

TEST_F(HeldMediatedInterstitialTest, ANetworkThatNeverDismissesPinsOnlyUntilTheNextPresentation) {
    auto firstDelegate = std::make_shared<LettingGoInterstitialDelegate>();
    const auto first = loadMediated(*firstDelegate, firstDelegate);
    auto firstAdapter = ScriptedAdapter::made().back();
    first.lock()->presentFromRootViewController(UIViewController::init());
    firstAdapter->connector()->adapterWillPresentInterstitial(*firstAdapter);
    environment.runUntilIdle();
    ASSERT_FALSE(first.expired());

    auto secondDelegate = std::make_shared<LettingGoInterstitialDelegate>();
    const auto second = loadMediated(*secondDelegate, secondDelegate);
    ASSERT_TRUE(second.lock() && second.lock()->isReady());
    second.lock()->presentFromRootViewController(UIViewController::init());
    auto secondAdapter = ScriptedAdapter::made().back();
    secondAdapter->connector()->adapterWillPresentInterstitial(*secondAdapter);
    environment.runUntilIdle();
    EXPECT_TRUE(first.expired()) << "the silent network's interstitial is still kept";
    EXPECT_FALSE(second.expired());

    secondAdapter->connector()->adapterDidDismissInterstitial(*secondAdapter);
    environment.runUntilIdle();
    EXPECT_TRUE(second.expired());
}

// The engine's own network as the mediated one: its own interstitial's screens, told to
// the adapter, reach the application that let go of the mediated interstitial.
TEST_F(HeldMediatedInterstitialTest, TheOwnNetworksAdapterLivesToTellTheDismissal) {
    auto delegate = std::make_shared<LettingGoInterstitialDelegate>();
    const auto interstitial = loadMediated(
        *delegate, delegate,
        R"({"id": "own", "adapters": ["ZADMAdapterZividoVaZerAds"], "data": {"pubid": "unit-own"}})");
    ASSERT_FALSE(interstitial.expired());
    const auto manager = std::dynamic_pointer_cast<ZADMAdManager>(
        interstitial.lock()->slot()->wholeSlot()->mediationManager());
    ASSERT_TRUE(manager && manager->requestingConnector());
    const std::weak_ptr<ZADMAdapterZividoVaZerAds> adapter =
        std::dynamic_pointer_cast<ZADMAdapterZividoVaZerAds>(
            manager->requestingConnector()->adapter());
    ASSERT_FALSE(adapter.expired());
    const auto own = adapter.lock()->interstitial();
    ASSERT_TRUE(own);
    adapter.lock()->interstitialDidReceiveAd(*own);
    environment.runUntilIdle();
    ASSERT_TRUE(interstitial.lock()->isReady());

    interstitial.lock()->presentFromRootViewController(UIViewController::init());
    adapter.lock()->interstitialWillPresentScreen(*own);
    environment.runUntilIdle();
    ASSERT_FALSE(adapter.expired()) << "the adapter went mid-presentation";
    adapter.lock()->interstitialWillDismissScreen(*own);
    adapter.lock()->interstitialDidDismissScreen(*own);
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard,
                ElementsAre("received", "will present", "will dismiss", "did dismiss"));
    EXPECT_TRUE(interstitial.expired());
    EXPECT_TRUE(adapter.expired());
}

// With no screen to present from, or one the platform refuses (its view in no window, or
// already presenting another), the web page's browser does not come: the application hears
// that the interstitial could not be shown, never that it will present, and nothing keeps
// the interstitial for a dismissal.
TEST_F(HeldMediatedInterstitialTest, AWebPageInterstitialThatCannotBeShownIsHeardAsAFailure) {
    FakeWebViewEngine::install();
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    const auto failsFrom = [&](const std::shared_ptr<UIViewController>& root) {
        auto delegate = std::make_shared<LettingGoInterstitialDelegate>();
        const auto interstitial = loadMediated(
            *delegate, delegate,
            R"({"id": "web", "adapters": ["ZADMAdapterSafariViewControllerInterstitial"],
                "data": {"pubid": "unit-web", "tab_url": "https://ads.test/landing"}})");
        ASSERT_TRUE(interstitial.lock() && interstitial.lock()->isReady());
        interstitial.lock()->presentFromRootViewController(root);
        environment.runUntilIdle();
        EXPECT_THAT(delegate->heard, ElementsAre("received", "failed to present"));
        delegate->owned.reset();
        environment.runUntilIdle();
        EXPECT_TRUE(interstitial.expired()) << "kept for a dismissal that never comes";
    };
    {
        SCOPED_TRACE("no screen at all");
        failsFrom(nullptr);
    }
    {
        SCOPED_TRACE("a screen in no window");
        failsFrom(UIViewController::init());
    }
    const auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    const auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    root->presentViewControllerAnimatedCompletion(UIViewController::init(), false, nullptr);
    SCOPED_TRACE("a screen already presenting");
    failsFrom(root);
}
} // namespace
