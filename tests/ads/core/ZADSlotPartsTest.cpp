// A slot works with the parts its owner made for it, through the core's interfaces alone:
// its ads load in the owner's ad view, a network's script page loads under the delegate the
// owner's maker makes, and the swipe is the owner's presenter's to switch; a part the owner
// left out leaves its feature off, and an invalidated slot lets the owner's view go, as does a
// slot let go on another thread, there on the main thread. Played with fakes, without the
// rendering layer.
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADMSlotDelegate.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotSwipeToViewController.h"
#include "ads/core/ZADSlotWebViewDelegate.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "platform/base/NSThread.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/core/FakeSlotAdView.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class RecordingWebViewDelegate : public ZADSlotWebViewDelegate {
public:
    void setAutoClickProtection(std::shared_ptr<ZADAutoClickProtection> protection) override {
        protections.push_back(protection);
    }
    std::vector<std::shared_ptr<ZADAutoClickProtection>> protections;
};

class SwitchedPresenter : public ZADSlotSwipeToViewController {
public:
    void scheduleSwipeToViewControllerChecker() override {}
    void unscheduleSwipeToViewControllerChecker() override {}
    void enableSwipeToViewController() override { enabled = true; }
    void disableSwipeToViewController() override { enabled = false; }
    bool swipeToViewControllerEnabled() const override { return enabled; }
    void dropStoreProductViewController() override {}
    bool enabled = false;
};

// Parts that note on which thread (true: the main one) the slot ends them.
class ThreadNotingMediationManager : public ZADMSlotDelegate {
public:
    void processMediationAdResponse(const std::shared_ptr<ZADAd>&) override {}
    bool changeAdTypeTo(const std::shared_ptr<ZADAdType>&) override { return false; }
    void
    presentInterstitialFromRootViewController(const std::shared_ptr<UIViewController>&) override {}
    void cancel() override { cancelledOnMainThread.push_back(NSThread::isMainThread()); }
    std::optional<std::string> winningAdapterClassName() const override { return std::nullopt; }
    std::vector<bool> cancelledOnMainThread;
};

class ThreadNotingAdView : public FakeSlotAdView {
public:
    void clearDelegate() override {
        FakeSlotAdView::clearDelegate();
        clearedOnMainThread.push_back(NSThread::isMainThread());
    }
    std::vector<bool> clearedOnMainThread;
};

class SlotPartsTest : public ::testing::Test {
public:
    void SetUp() override {
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    }

    // A banner slot on the fake parts; the script delegate maker and the presenter only
    // when asked for.
    void makeSlot(bool withScriptDelegateMaker, bool withPresenter) {
        slot = ZADSlot::initWithParts([&](const std::shared_ptr<ZADSlot>&) {
            ZADSlotParts parts;
            parts.adView = adView;
            parts.webViewDelegate = ordinaryDelegate;
            if (withScriptDelegateMaker) {
                parts.makeAdNetworkJavaScriptDelegate = [this](const std::shared_ptr<NSURL>& url) {
                    passbacks.push_back(url ? url->absoluteString() : "none");
                    return scriptDelegate;
                };
            }
            if (withPresenter) {
                parts.swipeToViewController = presenter;
            }
            parts.mediationManager = mediationManager;
            return parts;
        });
        slot->setAdUnitID("unit-1");
        slot->setAdTypeAndReloadRequest(
            ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(CGSizeMake(320, 50))), false);
    }

    // A load of a network's script page, as a ready ad in the request's extras: it skips
    // the core page.
    void loadScriptPage() {
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(PlistValue::Dictionary{
            {"_ad", PlistValue(PlistValue::Dictionary{
                        {"ad_is_javascript", PlistValue(int64_t{1})},
                        {"ad_html", PlistValue("  <p>network</p>\n")},
                        {"ad_base_url", PlistValue("https://network.test/ad")},
                        {"ad_passback_url", PlistValue("https://network.test/none/")}})}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        slot->loadRequest(request);
        environment.runUntilIdle();
    }

    TaskEnvironment environment;
    // Where the device keeps its advertising identifier.
    TestHome home;
    std::shared_ptr<FakeSlotAdView> adView = std::make_shared<FakeSlotAdView>();
    std::shared_ptr<RecordingWebViewDelegate> ordinaryDelegate =
        std::make_shared<RecordingWebViewDelegate>();
    std::shared_ptr<RecordingWebViewDelegate> scriptDelegate =
        std::make_shared<RecordingWebViewDelegate>();
    std::shared_ptr<SwitchedPresenter> presenter = std::make_shared<SwitchedPresenter>();
    std::vector<std::string> passbacks;
    // None unless a test gives one.
    std::shared_ptr<ZADMSlotDelegate> mediationManager;
    std::shared_ptr<ZADSlot> slot;
};

TEST_F(SlotPartsTest, ANetworksScriptPageLoadsUnderTheDelegateTheOwnersMakerMakes) {
    for (const bool withMaker : {true, false}) {
        SCOPED_TRACE(withMaker ? "with a maker" : "without one");
        adView->loaded.clear();
        ordinaryDelegate->protections.clear();
        scriptDelegate->protections.clear();
        passbacks.clear();
        makeSlot(withMaker, false);
        loadScriptPage();
        EXPECT_THAT(adView->loaded, ElementsAre("<p>network</p> at https://network.test/ad"));
        EXPECT_EQ(slot->state(), ZADSlot::Fetching) << "the page has not loaded yet";
        // The ad's click protection goes to the delegate the page loads under.
        const auto& underPage = withMaker ? scriptDelegate : ordinaryDelegate;
        const auto& other = withMaker ? ordinaryDelegate : scriptDelegate;
        EXPECT_EQ(underPage->protections.size(), 1u);
        EXPECT_THAT(other->protections, IsEmpty());
        EXPECT_EQ(slot->adViewDelegate(), underPage);
        if (withMaker) {
            EXPECT_THAT(passbacks, ElementsAre("https://network.test/none/"));
        }
        slot->cancelPendingAndFutureActions();
    }
}

TEST_F(SlotPartsTest, TheSwipeIsOnlyAsTheOwnersPresenterSays) {
    for (const bool withPresenter : {true, false}) {
        SCOPED_TRACE(withPresenter ? "with a presenter" : "without one");
        presenter->enabled = false;
        makeSlot(false, withPresenter);
        slot->adViewEvents()->enableSwipeToViewController();
        EXPECT_EQ(slot->swipeToViewControllerEnabled(), withPresenter);
        EXPECT_EQ(presenter->enabled, withPresenter);
        slot->adViewEvents()->disableSwipeToViewController();
        EXPECT_FALSE(slot->swipeToViewControllerEnabled());
        EXPECT_FALSE(presenter->enabled);
    }
}

// Render and mediation hold the slot through interfaces of their own: a hold on either is a
// hold on the slot (a presentation under way keeps it), and one held weakly goes with it.
TEST_F(SlotPartsTest, AHoldOnTheSlotsInterfacesIsAHoldOnTheSlot) {
    makeSlot(false, false);
    const std::weak_ptr<ZADSlot> weakSlot = slot;
    const std::weak_ptr<ZADSlotAdViewEvents> adViewEvents = slot->adViewEvents();
    auto mediationEvents = slot->mediationEvents();
    slot.reset();
    environment.runUntilIdle();
    ASSERT_FALSE(weakSlot.expired()) << "mediation's hold keeps the slot";
    ASSERT_FALSE(adViewEvents.expired());
    EXPECT_EQ(adViewEvents.lock()->adUnitID(), "unit-1");
    EXPECT_EQ(mediationEvents->adUnitID(), "unit-1");
    mediationEvents.reset();
    environment.runUntilIdle();
    EXPECT_TRUE(weakSlot.expired());
    EXPECT_TRUE(adViewEvents.expired());
}

TEST_F(SlotPartsTest, AnInvalidatedSlotLetsTheOwnersViewGo) {
    makeSlot(false, false);
    auto container = UIView::initWithFrame(CGRectMake(0, 0, 320, 480));
    container->addSubview(adView->view());
    adView->setWebViewDelegate(ordinaryDelegate);
    slot->invalidate();
    environment.runUntilIdle();
    EXPECT_FALSE(slot->adView());
    EXPECT_FALSE(slot->adViewDelegate());
    EXPECT_FALSE(adView->delegate.lock()) << "the view reports to no delegate";
    EXPECT_FALSE(adView->view()->superview());
}

// The last hold on a slot may go on any thread: the mediation manager it cancels and the ad
// view whose delegate it clears are the main thread's, and hear of its end there.
TEST_F(SlotPartsTest, ASlotLetGoOnAnotherThreadEndsItsPartsOnTheMainThread) {
    auto manager = std::make_shared<ThreadNotingMediationManager>();
    auto view = std::make_shared<ThreadNotingAdView>();
    mediationManager = manager;
    adView = view;
    makeSlot(false, false);
    adView->setWebViewDelegate(ordinaryDelegate);
    std::weak_ptr<ZADSlot> gone = slot;
    std::thread([last = std::exchange(slot, nullptr)]() mutable { last.reset(); }).join();
    ASSERT_TRUE(gone.expired());
    environment.runUntilIdle();
    EXPECT_THAT(manager->cancelledOnMainThread, ElementsAre(true));
    EXPECT_THAT(view->clearedOnMainThread, ElementsAre(true));
    EXPECT_FALSE(adView->delegate.lock());
}

} // namespace
