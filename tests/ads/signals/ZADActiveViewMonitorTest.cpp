// What the active-view monitor measures of an ad view and how it describes it: the state
// for views on and off screen, hidden, outside a window and in an inactive application;
// sampling on the scheduler until the view goes; and the impression monitor that counts an
// ad as seen when it loads or when it is first visible.
#include "ads/signals/ZADActiveViewMonitor.h"

#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/signals/ZADActiveViewMonitorDelegate.h"
#include "ads/signals/ZADImpressionMonitor.h"
#include "ads/signals/ZADImpressionMonitorDelegate.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/signals/PlacedView.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fast-forwarding by one kInterval reaches exactly one scheduled sample.
constexpr double kInterval = 0.4;

// Passed as a function; the monitor asks it for the interval at each start, as
// EachStartSamplesAtTheIntervalOfTheMoment shows.
double monitorSamplingInterval() {
    return kInterval;
}

// Keeps monitoredViewVisible at each refresh, so visibleAtRefresh is the sequence of samples. Its
// MRAID answer of true and identifier 42 show up in the state as ad_type_mraid "1" and hashCode
// 42.
class RecordingMonitorDelegate : public ZADActiveViewMonitorDelegate {
public:
    void activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) override {
        visibleAtRefresh.push_back(monitor.monitoredViewVisible());
    }
    std::optional<bool> isMRAIDEnabledForActiveViewMonitor(ZADActiveViewMonitor&) override {
        return true;
    }
    std::optional<uint64_t> identifierForActiveViewMonitor(ZADActiveViewMonitor&) override {
        return 42;
    }
    std::vector<bool> visibleAtRefresh;
};

// Answers only the required question.
class QuietMonitorDelegate : public ZADActiveViewMonitorDelegate {
public:
    // With the optional questions left unanswered, the state falls back to ad_type_mraid "0" and
    // hashCode 0.
    void activeViewMonitorDidRefresh(ZADActiveViewMonitor&) override {}
};

// Builds a rectangle in the dictionary form the monitor writes, so expected boxes compare by value
// with the state.
PlistValue::Dictionary box(double left, double top, double width, double height) {
    return ZADActiveViewBoxDictionary(CGRectMake(left, top, width, height));
}

// window, container and view are references to PlacedView's own pointers, so whatever placeAnew or
// reset does to them is seen through these names.
class ActiveViewMonitorTest : public ::testing::Test {
public:
    void SetUp() override { placed.setUp(); }

    // Takes the first of the state's "units"; each monitor here describes one unit, as the first
    // test checks.
    static const PlistValue& unitOf(const PlistValue::Dictionary& state) {
        return (*state.at("units").array())[0];
    }

    TaskEnvironment environment;
    PlacedView placed;
    std::shared_ptr<UIWindow>& window = placed.window;
    std::shared_ptr<UIView>& container = placed.container;
    std::shared_ptr<UIView>& view = placed.view;
};

TEST_F(ActiveViewMonitorTest, TheStateDescribesWhereTheViewIsAndWhatOfItIsSeen) {
    // The flags are strings because the state writes "1" and "0", not booleans.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* isVisible;
        PlistValue::Dictionary globalVisibleBox;
        PlistValue::Dictionary viewBox;
        const char* isSubViewOfVisibleWindow;
    };
    // zero is the box for nothing seen, or for a view in no window.
    const auto zero = box(0, 0, 0, 0);
    const auto wholeWindow = box(0, 0, 375, 667);
    // The on-screen box (15, 105) against the half-off case puts the container at (10, 100) in the
    // window. For example, a frame at x 355, 40 wide, spans 365 to 405 in the window; the window
    // ends at 375, so 10 of it is seen. At x 400 it starts at 410, past the edge, so nothing is
    // seen.
    const Case cases[] = {
        {"on screen", [] {}, "1", box(15, 105, 20, 10), wholeWindow, "1"},
        {"half off the right edge", [&] { view->setFrame(CGRectMake(355, 0, 40, 10)); }, "1",
         box(365, 100, 10, 10), wholeWindow, "1"},
        {"off screen", [&] { view->setFrame(CGRectMake(400, 0, 20, 10)); }, "0", zero, wholeWindow,
         "1"},
        {"hidden itself", [&] { view->setHidden(true); }, "0", zero, wholeWindow, "1"},
        {"in a hidden window", [&] { window->setHidden(true); }, "0", zero, wholeWindow, "0"},
        {"in no window", [&] { container->removeFromSuperview(); }, "0", zero, zero, "0"},
        {"while the application is in the background",
         [] { UIApplication::sharedApplication()->enterBackground(); }, "0", zero, wholeWindow,
         "0"},
        {"while the application is inactive in the foreground",
         [] { UIApplication::sharedApplication()->resignActive(); }, "0", zero, wholeWindow, "0"},
    };
    for (const auto& c : cases) {
        placed.placeAnew();
        c.arrange();
        auto monitor = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
            view, "banner_mb", PlistValue::Dictionary{{"v", PlistValue(2)}},
            monitorSamplingInterval);
        // The state read next reflects this one sample.
        monitor->sample();
        const auto state = monitor->activeViewStateWithUnloadedFlag(false);
        ASSERT_EQ(state.at("units").array()->size(), 1u) << c.name;
        const auto& unit = unitOf(state);
        EXPECT_EQ(unit["isVisible"], PlistValue(c.isVisible)) << c.name;
        EXPECT_EQ(unit["globalVisibleBox"], PlistValue(c.globalVisibleBox)) << c.name;
        EXPECT_EQ(unit["viewBox"], PlistValue(c.viewBox)) << c.name;
        EXPECT_EQ(unit["isSubViewOfVisibleWindow"], PlistValue(c.isSubViewOfVisibleWindow))
            << c.name;
        // adBox is worked out from the view itself, not taken from the table, so it is expected
        // even when nothing of the view is seen.
        EXPECT_EQ(unit["adBox"], PlistValue(ZADActiveViewBoxDictionary(
                                     view->convertRectToView(view->bounds(), nullptr))))
            << c.name;
        EXPECT_EQ(unit["screenDimension"], PlistValue(ZADActiveViewBoxDictionary(
                                               UIScreen::mainScreen()->applicationFrame())))
            << c.name;
        EXPECT_EQ(unit["screenOrientation"].integerValue(),
                  static_cast<int64_t>(UIApplication::sharedApplication()->statusBarOrientation()))
            << c.name;
        EXPECT_EQ(unit["rozuVersion"], PlistValue(ZADRequestVersionInfo::sdkVersion())) << c.name;
        EXPECT_EQ(unit["adFormat"], PlistValue("banner_mb")) << c.name;
        EXPECT_EQ(unit["activeViewJSON"]["v"].integerValue(), 2) << c.name;
        EXPECT_GT(unit["timestamp"].integerValue(), 0) << c.name;
        // With the unloaded flag false there is no reason code; true gives "u", as the next test
        // shows.
        EXPECT_TRUE(unit["doneReasonCode"].isNull()) << c.name;
        // The stored flag agrees with the state's isVisible string.
        EXPECT_EQ(monitor->monitoredViewVisible(), std::string(c.isVisible) == "1") << c.name;
    }
}

TEST_F(ActiveViewMonitorTest, TheDelegateNamesTheUnitAndTheUnloadedStateSaysWhyItEnds) {
    auto monitor = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
        view, std::nullopt, std::nullopt, monitorSamplingInterval);
    auto quiet = std::make_shared<QuietMonitorDelegate>();
    monitor->setDelegate(quiet);
    // No format or configuration was given, so those keys are null.
    auto unit = unitOf(monitor->activeViewStateWithUnloadedFlag(true));
    EXPECT_EQ(unit["ad_type_mraid"], PlistValue("0"));
    EXPECT_EQ(unit["hashCode"].integerValue(), 0);
    EXPECT_EQ(unit["doneReasonCode"], PlistValue("u"));
    EXPECT_TRUE(unit["adFormat"].isNull());
    EXPECT_TRUE(unit["activeViewJSON"].isNull());

    // Replacing the delegate changes the answers in the very next state, with no new sample.
    auto answering = std::make_shared<RecordingMonitorDelegate>();
    monitor->setDelegate(answering);
    unit = unitOf(monitor->activeViewStateWithUnloadedFlag(false));
    EXPECT_EQ(unit["ad_type_mraid"], PlistValue("1"));
    EXPECT_EQ(unit["hashCode"].integerValue(), 42);
}

TEST_F(ActiveViewMonitorTest, TheStoredFlagCountsOnlyWhileTheApplicationIsActive) {
    auto monitor = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
        view, std::nullopt, std::nullopt, monitorSamplingInterval);
    // Before any sample the flag is false and the bounds are zero.
    EXPECT_FALSE(monitor->monitoredViewVisible());
    EXPECT_EQ(monitor->monitoredViewVisibleBounds(), CGRectZero);
    monitor->sample();
    EXPECT_TRUE(monitor->monitoredViewVisible());
    // The flag follows the application's state with no new sample between, so being in the
    // background or inactive hides a view that was last sampled as seen.
    UIApplication::sharedApplication()->enterBackground();
    EXPECT_FALSE(monitor->monitoredViewVisible());
    UIApplication::sharedApplication()->enterForeground();
    EXPECT_TRUE(monitor->monitoredViewVisible());
    UIApplication::sharedApplication()->resignActive();
    EXPECT_FALSE(monitor->monitoredViewVisible());
    UIApplication::sharedApplication()->becomeActive();
    EXPECT_TRUE(monitor->monitoredViewVisible());
    // Setting the rectangle leaves the flag alone.
    monitor->setMonitoredViewVisibleBounds(CGRectZero);
    EXPECT_EQ(monitor->monitoredViewVisibleBounds(), CGRectZero);
    EXPECT_TRUE(monitor->monitoredViewVisible());
}

TEST_F(ActiveViewMonitorTest, SamplesEveryIntervalUntilTheViewGoes) {
    auto monitor = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
        view, "banner_mb", std::nullopt, monitorSamplingInterval);
    auto delegate = std::make_shared<RecordingMonitorDelegate>();
    monitor->setDelegate(delegate);
    monitor->startMonitoring();
    // A second start still gives one sample per interval, so it does not add a second schedule.
    monitor->startMonitoring();
    EXPECT_TRUE(monitor->isMonitoring());
    environment.fastForwardBy(kInterval);
    EXPECT_EQ(delegate->visibleAtRefresh, std::vector<bool>{true});

    // The ad scrolls away: the next sample sees it gone.
    view->setFrame(CGRectMake(5, 700, 20, 10));
    environment.fastForwardBy(kInterval);
    EXPECT_EQ(delegate->visibleAtRefresh, (std::vector<bool>{true, false}));
    EXPECT_EQ(monitor->monitoredViewVisibleBounds(), CGRectZero);

    // Stopped, it samples no more; started again, it does.
    monitor->stopMonitoring();
    // Stopping twice is harmless, and no samples come while stopped.
    monitor->stopMonitoring();
    EXPECT_FALSE(monitor->isMonitoring());
    environment.fastForwardBy(3 * kInterval);
    EXPECT_EQ(delegate->visibleAtRefresh.size(), 2u);
    monitor->startMonitoring();

    // A view that has gone is sampled one last time, and the monitor stops itself.
    container->removeFromSuperview();
    // Through the references, these resets clear PlacedView's own pointers too, so the test keeps
    // nothing of the view.
    container.reset();
    view.reset();
    environment.fastForwardBy(kInterval);
    EXPECT_EQ(delegate->visibleAtRefresh, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(monitor->isMonitoring());
    // Having stopped itself, the monitor takes no more samples.
    environment.fastForwardBy(3 * kInterval);
    EXPECT_EQ(delegate->visibleAtRefresh.size(), 3u);
}

TEST_F(ActiveViewMonitorTest, EachStartSamplesAtTheIntervalOfTheMoment) {
    double interval = kInterval;
    auto monitor = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
        view, std::nullopt, std::nullopt, [&interval] { return interval; });
    auto delegate = std::make_shared<RecordingMonitorDelegate>();
    monitor->setDelegate(delegate);
    monitor->startMonitoring();
    environment.fastForwardBy(kInterval);
    EXPECT_EQ(delegate->visibleAtRefresh.size(), 1u);
    // The server's new interval counts from the next start.
    interval = 2.5;
    environment.fastForwardBy(kInterval);
    EXPECT_EQ(delegate->visibleAtRefresh.size(), 2u);
    monitor->stopMonitoring();
    monitor->startMonitoring();
    environment.fastForwardBy(2.4);
    EXPECT_EQ(delegate->visibleAtRefresh.size(), 2u);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(delegate->visibleAtRefresh.size(), 3u);
    monitor->stopMonitoring();
}

TEST_F(ActiveViewMonitorTest, AReleasedMonitorIsNotSampled) {
    auto delegate = std::make_shared<RecordingMonitorDelegate>();
    auto monitor = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
        view, std::nullopt, std::nullopt, monitorSamplingInterval);
    monitor->setDelegate(delegate);
    monitor->startMonitoring();
    // The weak pointer expiring shows the running schedule does not keep the monitor alive, and no
    // refresh reaches the delegate after its release.
    std::weak_ptr<ZADActiveViewMonitor> gone = monitor;
    monitor.reset();
    environment.fastForwardBy(3 * kInterval);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(delegate->visibleAtRefresh.empty());
}

class CountingImpressionDelegate : public ZADImpressionMonitorDelegate {
public:
    void impressionMonitorDidMonitorImpression(ZADImpressionMonitor&) override { ++impressions; }
    int impressions = 0;
};

TEST_F(ActiveViewMonitorTest, AnImpressionCountsWhenLoadedOrWhenFirstVisible) {
    // definition is passed as it stands. atStart counts impressions right after start, watches
    // says whether a view monitor is running then, and onceShown is the total after the view is
    // moved on screen.
    struct Case {
        const char* name;
        int64_t definition;
        bool onScreenAtStart;
        int atStart;
        bool watches;
        int onceShown;
    };
    const Case cases[] = {
        {"loaded, off screen", 0, false, 1, false, 1},
        {"first visible, already on screen", 1, true, 1, false, 1},
        {"first visible, shown later", 1, false, 0, true, 1},
        {"unknown definition", 7, true, 0, false, 0},
    };
    for (const auto& c : cases) {
        placed.placeAnew();
        if (!c.onScreenAtStart) {
            // Set at y 600, the view sits at 700 in the window, because the container starts 100
            // down; that is past the window's 667.
            view->setFrame(CGRectMake(5, 600, 20, 10));
        }
        auto delegate = std::make_shared<CountingImpressionDelegate>();
        auto monitor = ZADImpressionMonitor::initWithViewImpressionDefinition(
            view, c.definition, monitorSamplingInterval);
        monitor->setDelegate(delegate);
        monitor->startMonitoring();
        EXPECT_EQ(delegate->impressions, c.atStart) << c.name;
        // viewMonitor can be null, so it is checked before being asked.
        EXPECT_EQ(monitor->viewMonitor() && monitor->viewMonitor()->isMonitoring(), c.watches)
            << c.name;
        environment.fastForwardBy(3 * kInterval);
        EXPECT_EQ(delegate->impressions, c.atStart) << c.name << ": still off screen";

        view->setFrame(CGRectMake(5, 5, 20, 10));
        environment.fastForwardBy(3 * kInterval);
        // A total, so an impression already counted at start is not counted again once the view is
        // seen. The unknown definition counts nothing, even on screen.
        EXPECT_EQ(delegate->impressions, c.onceShown) << c.name;
        // Once shown, no case leaves a view monitor running.
        EXPECT_FALSE(monitor->viewMonitor() && monitor->viewMonitor()->isMonitoring()) << c.name;
    }
}

TEST_F(ActiveViewMonitorTest, AnImpressionMonitorStoppedOrReleasedCountsNothing) {
    view->setFrame(CGRectMake(5, 600, 20, 10));
    auto delegate = std::make_shared<CountingImpressionDelegate>();
    auto stopped = ZADImpressionMonitor::initWithViewImpressionDefinition(
        view, ZADImpressionMonitor::kDisplayedDefinition, monitorSamplingInterval);
    stopped->setDelegate(delegate);
    stopped->startMonitoring();
    stopped->stopMonitoring();
    auto released = ZADImpressionMonitor::initWithViewImpressionDefinition(
        view, ZADImpressionMonitor::kDisplayedDefinition, monitorSamplingInterval);
    released->setDelegate(delegate);
    released->startMonitoring();
    // Released while monitoring, this one still counts nothing when the view is later shown.
    released.reset();

    view->setFrame(CGRectMake(5, 5, 20, 10));
    environment.fastForwardBy(3 * kInterval);
    EXPECT_EQ(delegate->impressions, 0);
    // Stopping keeps the stopped monitor's view monitor but leaves it idle.
    EXPECT_FALSE(stopped->viewMonitor()->isMonitoring());
}

} // namespace
