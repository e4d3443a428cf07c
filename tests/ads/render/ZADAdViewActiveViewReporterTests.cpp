// An ad view's active-view reporter: whether it reports is the observer's answer, and the
// observer hears that reporting stopped exactly once, also when the reporter goes first.
#include "ads/render/ZADAdViewActiveViewMonitoring.h"
#include "ads/render/ZADAdViewActiveViewReporter.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

namespace {

class MonitoringObserver : public ZADAdViewActiveViewMonitoring {
public:
    explicit MonitoringObserver(bool starts) : starts_(starts) {}
    bool activeViewMonitoringStarted() override {
        ++started;
        return starts_;
    }
    void activeViewMonitoringDidStop() override { ++stopped; }
    int started = 0;
    int stopped = 0;

private:
    bool starts_;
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

    // A reporter that goes while reporting tells the observer on the main queue.
    reporter->start();
    reporter.reset();
    EXPECT_EQ(observer->stopped, 1);
    environment.runUntilIdle();
    EXPECT_EQ(observer->stopped, 2);
}

} // namespace
