// An ad view's active-view reporter: whether it reports is the observer's answer, and the
// observer hears that reporting stopped exactly once, also when the reporter goes first.
// The page's active-view messages start and stop it, or name units the handler's delegate
// watches.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/zmsg/ZADActiveViewZMSGHandler.h"
#include "ads/render/zmsg/ZADActiveViewZMSGHandlerDelegate.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "ads/signals/ZADAdViewActiveViewMonitoring.h"
#include "ads/signals/ZADAdViewActiveViewReporter.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class MonitoringObserver : public ZADAdViewActiveViewMonitoring {
public:
    explicit MonitoringObserver(bool starts) : starts(starts) {}
    bool activeViewMonitoringStarted() override {
        ++started;
        return starts;
    }
    void activeViewMonitoringDidStop() override { ++stopped; }
    // The answer to the next start: a slot whose monitor runs already says no.
    bool starts;
    int started = 0;
    int stopped = 0;
};

TEST(AdViewActiveViewReporterTest, ReportsWhileTheObserverMonitorsAndStopsOnce) {
    TaskEnvironment environment;
    auto reporter = ZADAdViewActiveViewReporter::init();
    reporter->start(); // no observer: nothing to report to
    EXPECT_FALSE(reporter->isReporting());

    auto refusing = std::make_shared<MonitoringObserver>(false);
    reporter->setObserver(refusing);
    reporter->start();
    reporter->stop();
    EXPECT_FALSE(reporter->isReporting());
    EXPECT_EQ(refusing->stopped, 0);

    auto observer = std::make_shared<MonitoringObserver>(true);
    reporter->setObserver(observer);
    reporter->start();
    EXPECT_TRUE(reporter->isReporting());
    reporter->stop();
    reporter->stop();
    EXPECT_EQ(observer->stopped, 1);

    // The page asking again while reporting keeps the reporting, whatever the observer
    // would answer now, so that the stop still reaches it.
    reporter->start();
    observer->starts = false;
    reporter->start();
    EXPECT_TRUE(reporter->isReporting());
    reporter->stop();
    EXPECT_EQ(observer->stopped, 2);
    observer->starts = true;

    // A reporter that goes while reporting tells the observer on the main queue.
    reporter->start();
    reporter.reset();
    EXPECT_EQ(observer->stopped, 2);
    environment.runUntilIdle();
    EXPECT_EQ(observer->stopped, 3);
}

class UnitWatcher : public ZADActiveViewZMSGHandlerDelegate {
public:
    void activeViewZMSGHandlerDidReceiveVisibilityNotificationForActiveViewID(
        ZADActiveViewZMSGHandler&, bool visible, int64_t activeViewID) override {
        heard.push_back((visible ? "visible " : "hidden ") + std::to_string(activeViewID));
    }
    void activeViewZMSGHandlerDidReceiveUntrackNotificationForActiveViewID(
        ZADActiveViewZMSGHandler&, int64_t activeViewID) override {
        heard.push_back("untrack " + std::to_string(activeViewID));
    }
    std::vector<std::string> heard;
};

TEST(ActiveViewZMSGHandlerTest, TheAdsOwnReportingTakesTheUntrackBeforeAnyUnitOfTheDelegate) {
    TaskEnvironment environment;
    ScriptedAdView page;
    auto observer = std::make_shared<MonitoringObserver>(true);
    page.adView->activeViewReporter()->setObserver(observer);
    auto watcher = std::make_shared<UnitWatcher>();
    auto handler = ZADActiveViewZMSGHandler::init();
    handler->setDelegate(watcher);
    const auto send = [&](const std::string& name, ZADNotification::Parameters parameters) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(name, std::move(parameters)), page.adView));
    };

    send("untrackActiveViewUnit", {{"hashCode", "7"}});
    send("untrackActiveViewUnit", {});
    EXPECT_THAT(watcher->heard, ElementsAre("untrack 7"));

    send("trackActiveViewUnit", {{"hashCode", "7"}});
    EXPECT_TRUE(page.adView->activeViewReporter()->isReporting());
    EXPECT_EQ(observer->started, 1);
    send("untrackActiveViewUnit", {{"hashCode", "7"}});
    EXPECT_FALSE(page.adView->activeViewReporter()->isReporting());
    EXPECT_EQ(observer->stopped, 1);
    EXPECT_THAT(watcher->heard, ElementsAre("untrack 7"));

    // Once stopped, untracking names the delegate's units again.
    send("untrackActiveViewUnit", {{"hashCode", "8"}});
    EXPECT_THAT(watcher->heard, ElementsAre("untrack 7", "untrack 8"));
    EXPECT_EQ(observer->stopped, 1);
}

} // namespace
