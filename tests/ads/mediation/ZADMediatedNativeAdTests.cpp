// The engine's wrapper of a network's native ad: the click and impression handlers run
// once per event from exactly one side (the engine's or the network's, as the adapter's
// flags say), the network hears of the engine's events only when it leaves them to it, and
// the rendered view is tracked so that the network hears of each view once and of the old
// one's end first.
#include "ads/mediation/ZADMediatedAd.h"
#include "ads/mediation/ZADMediatedNativeAd.h"
#include "platform/uikit/UIView.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/mediation/ScriptedMediatedNativeAppInstallAd.h"

#include <gmock/gmock.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct MediatedGatingCase {
    const char* event;
    bool adapterHandles; // the flag of the event's kind (clicks or impressions)
    int clickRuns;
    int impressionRuns;
    std::vector<std::string> networkHeard;
};

void actOnMediatedAd(ZADMediatedNativeAd& ad, const std::string& event) {
    if (event == "engine click") {
        ad.reportClickOnAssetWithWithNameViewViewController("2001", nullptr, nullptr);
    } else if (event == "network click") {
        ad.reportAdNetworkClick();
    } else if (event == "engine impression") {
        ad.reportImpression();
    } else {
        ad.reportAdNetworkImpression();
    }
}

TEST(ZADMediatedNativeAdTest, EachClickAndImpressionCountsFromTheSideTheAdapterNames) {
    TaskEnvironment environment;
    const MediatedGatingCase cases[] = {
        {"engine click", false, 1, 0, {"click 2001"}},
        {"engine click", true, 0, 0, {}},
        {"network click", false, 0, 0, {}},
        {"network click", true, 1, 0, {}},
        {"engine impression", false, 0, 1, {"impression"}},
        {"engine impression", true, 0, 0, {}},
        {"network impression", false, 0, 0, {}},
        {"network impression", true, 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.event) + (c.adapterHandles ? ", adapter handles" : ""));
        auto network = ScriptedMediatedNativeAppInstallAd::init();
        auto ad = ZADMediatedNativeAd::initWithAd(network);
        // Both flags alike: a flag of the other kind must not gate this event.
        ad->setAdapterHandlesUserClicks(c.adapterHandles);
        ad->setAdapterHandlesUserImpressions(c.adapterHandles);
        int clicks = 0;
        int impressions = 0;
        ad->addClickHandler([&] { ++clicks; });
        ad->addImpressionHandler([&] { ++impressions; });
        actOnMediatedAd(*ad, c.event);
        EXPECT_EQ(clicks, c.clickRuns);
        EXPECT_EQ(impressions, c.impressionRuns);
        EXPECT_EQ(network->heard, c.networkHeard);
    }
}

TEST(ZADMediatedNativeAdTest, OneFlagGatesOnlyItsOwnKind) {
    TaskEnvironment environment;
    auto network = ScriptedMediatedNativeAppInstallAd::init();
    auto ad = ZADMediatedNativeAd::initWithAd(network);
    ad->setAdapterHandlesUserClicks(true);
    int impressions = 0;
    ad->addImpressionHandler([&] { ++impressions; });
    ad->reportImpression();
    ad->reportAdNetworkImpression();
    EXPECT_EQ(impressions, 1) << "the engine's impression counts, the network's does not";
    EXPECT_THAT(network->heard, ElementsAre("impression"));
}

TEST(ZADMediatedNativeAdTest, HandlersRunInTheOrderAddedEveryTime) {
    auto ad = ZADMediatedAd::init();
    std::vector<std::string> ran;
    ad->addClickHandler([&] { ran.push_back("first"); });
    ad->addClickHandler([&] {
        ran.push_back("second");
        // Added while the list runs: not run this time.
        ad->addClickHandler([&] { ran.push_back("late"); });
    });
    ad->reportClick();
    EXPECT_THAT(ran, ElementsAre("first", "second"));
    ran.clear();
    ad->reportClick();
    EXPECT_THAT(ran, ElementsAre("first", "second", "late"));
}

TEST(ZADMediatedNativeAdTest, TheNetworkHearsOfEachNewViewOnceAndOfTheOldOnesEndFirst) {
    TaskEnvironment environment;
    auto network = ScriptedMediatedNativeAppInstallAd::init();
    auto ad = ZADMediatedNativeAd::initWithAd(network);
    auto first = UIView::initWithFrame(CGRectMake(0, 0, 100, 100));
    auto second = UIView::initWithFrame(CGRectMake(0, 0, 100, 100));
    network->viewNames = {{first.get(), "first"}, {second.get(), "second"}};

    ad->reportMediatedAdRenderedInViewViewController(first, nullptr);
    ad->reportMediatedAdRenderedInViewViewController(first, nullptr);
    EXPECT_THAT(network->heard, ElementsAre("render first"));
    EXPECT_EQ(ad->renderedView(), first);

    ad->reportMediatedAdRenderedInViewViewController(second, nullptr);
    EXPECT_THAT(network->heard, ElementsAre("render first", "untrack first", "render second"));

    // Only the tracked view can be untracked.
    ad->reportMediatedAdShouldUntrackView(first);
    ad->reportMediatedAdShouldUntrackView(nullptr);
    EXPECT_EQ(network->heard.size(), 3u);
    ad->reportMediatedAdShouldUntrackView(second);
    EXPECT_EQ(network->heard.back(), "untrack second");
    EXPECT_FALSE(ad->renderedView());
}

TEST(ZADMediatedNativeAdTest, AnAdObjectWithoutTheInterfaceIsToldNothing) {
    auto ad = ZADMediatedNativeAd::initWithAd(std::make_shared<NSObject>());
    int clicks = 0;
    ad->addClickHandler([&] { ++clicks; });
    EXPECT_FALSE(ad->mediatedNativeAd());
    ad->reportClickOnAssetWithWithNameViewViewController("2001", nullptr, nullptr);
    ad->reportMediatedAdRenderedInViewViewController(UIView::initWithFrame(CGRectZero), nullptr);
    EXPECT_EQ(clicks, 1);
}

} // namespace
