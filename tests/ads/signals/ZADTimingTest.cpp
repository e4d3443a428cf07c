/*
 * Tests timing records, the manager that keeps them per identifier, and the slot statistics built
 * on them. A timing counts from its start to its end on the test environment's clock. A manager's
 * timings are written in the background and read back after the defaults are relaunched, but only
 * under the same identifier. Stored records of the wrong shape are logged and then replaced by the
 * next write. Slot statistics turn adapter durations, exit codes and fill statuses into ping
 * parameters that survive a relaunch.
 */
#include "ads/signals/ZADTiming.h"
#include "ads/signals/ZADSlotStatistics.h"
#include "ads/signals/ZADStatisticsCore.h"
#include "ads/signals/ZADTimingManager.h"

#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

TEST(ZADTimingTest, ATimingMeasuresWhatItWasGiven) {
    TaskEnvironment environment;
    environment.fastForwardBy(1);
    auto timing = ZADTiming::initWithCategory("fetch");
    timing->end();
    EXPECT_EQ(timing->elapsedMilliseconds(), 0u) << "an end before a start does nothing";
    EXPECT_FALSE(timing->isActive());

    timing->start();
    // fastForwardBy takes seconds, so 0.25 moves the clock 250 milliseconds, and that value is
    // read while the timing still runs.
    environment.fastForwardBy(0.25);
    EXPECT_TRUE(timing->isActive());
    EXPECT_EQ(timing->elapsedMilliseconds(), 250u) << "so far";
    timing->setExplicitEnd(true);
    // Once an explicit end is required, a running timing reads zero until end is called, even
    // though it was started 250 ms earlier.
    EXPECT_EQ(timing->elapsedMilliseconds(), 0u) << "not ended, with an explicit end";
    timing->end();
    // The second that passes after end is not counted, so the string still reads "250".
    environment.fastForwardBy(1);
    EXPECT_EQ(timing->elapsedMillisecondsString(), "250");
    timing->reset();
    EXPECT_EQ(timing->elapsedMilliseconds(), 0u);

    // With no category, the name falls back to the type's name followed by a hex value.
    auto unnamed = ZADTiming::initWithCategory(std::nullopt);
    EXPECT_THAT(unnamed->category(), ::testing::StartsWith("ZADTiming (0x"));
}

TEST(ZADTimingTest, TimingsAreRestoredAfterARelaunch) {
    TaskEnvironment environment;
    TestHome home;
    environment.fastForwardBy(5);
    {
        auto manager = ZADTimingManager::init();
        manager->setIdentifier("unit-1");
        auto timing = manager->addTimingWithCategory("adapter");
        // Stamps 1000 and 1300 are read back as 300 elapsed milliseconds after the relaunch.
        timing->setStartTimestamp(1000);
        timing->setEndTimestamp(1300);
        manager->addTimingWithCategory("other");
        // Removing is written by the next add only.
        manager->removeTimingForCategory("other");
        // A null timing is expected to add nothing, so only "adapter" is restored.
        manager->addTiming(nullptr);
    }
    // The record reaches the disk in the background, once the app idles.
    environment.runUntilIdle();
    // A fresh manager with the same identifier sees what the first one wrote.
    home.relaunchDefaults();
    auto manager = ZADTimingManager::init();
    manager->setIdentifier("unit-1");
    EXPECT_EQ(manager->categories(), std::vector<std::string>{"adapter"});
    EXPECT_EQ(manager->timingForCategory("adapter")->elapsedMilliseconds(), 300u);

    // A different identifier reads no categories, so records are kept apart per identifier.
    auto stranger = ZADTimingManager::init();
    stranger->setIdentifier("unit-2");
    EXPECT_TRUE(stranger->categories().empty());
}

TEST(ZADTimingTest, RecordsOfAnotherShapeAreIgnoredAndRewritten) {
    TaskEnvironment environment;
    TestHome home;
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Each case stores a timings value and a statistics value under keys that end in the
    // identifier: "zivido_timing_" + "broken" and "zivido_stats_" + "broken".
    struct Case {
        const char* name;
        PlistValue timings;
        PlistValue statistics;
    };
    // The first case holds no dictionaries at all. The second holds a string entry, a timing with
    // a negative start, one valid timing, an exit list holding a string and a duration that is not
    // a list.
    const Case cases[] = {
        {"not dictionaries", PlistValue("garbage"), PlistValue(7)},
        {"entries of another kind",
         PlistValue(PlistValue::Dictionary{
             {"bad", PlistValue("x")},
             {"negative", PlistValue(PlistValue::Dictionary{
                              {"category", "negative"}, {"start", -5}, {"end", 0}})},
             {"good", PlistValue(PlistValue::Dictionary{
                          {"category", "good"}, {"start", 10}, {"end", 30}})}}),
         PlistValue(PlistValue::Dictionary{{"adapter_exit", PlistValue(PlistValue::Array{"1"})},
                                           {"adapter_duration", "not a list"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->setObjectForKey(c.timings, "zivido_timing_broken");
        defaults->setObjectForKey(c.statistics, "zivido_stats_broken");
        defaults->synchronize();
        home.relaunchDefaults();
        CapturedLog log;
        auto statistics = ZADSlotStatistics::init();
        statistics->setIdentifier("broken");
        // Asking for the statistics loads both records, and each malformed key is expected in the
        // log.
        statistics->statistics();
        EXPECT_THAT(log.lines(), Contains(HasSubstr("zivido_timing_broken")));
        EXPECT_THAT(log.lines(), Contains(HasSubstr("zivido_stats_broken")));
        // The next change writes records of the right shape.
        statistics->startTimingAdapter();
        statistics->endTimingAdapterWithExitCode(2);
        // The write delay has to pass before the statistics are written, and
        // applicationWillTerminate is what pushes out the timing manager's record.
        environment.fastForwardBy(ZADStatisticsCore::kWriteDelay);
        statistics->timingManager()->applicationWillTerminate();
        defaults = NSUserDefaults::standardUserDefaults();
        const PlistValue timings = defaults->objectForKey("zivido_timing_broken");
        ASSERT_TRUE(timings.dictionary());
        EXPECT_TRUE(timings.dictionary()->contains("adapter"));
        // The rewritten timings drop the string entry "bad".
        EXPECT_FALSE(timings.dictionary()->contains("bad"));
        const PlistValue stored = defaults->objectForKey("zivido_stats_broken");
        ASSERT_TRUE(stored.dictionary());
        EXPECT_TRUE(stored.dictionary()->at("adapter_duration").array());
        // Exit codes are stored as strings, so code 2 reads back as "2".
        EXPECT_EQ(stored.dictionary()->at("adapter_exit").array()->back(), PlistValue("2"));
    }
}

TEST(ZADSlotStatisticsTest, AdapterResultsBecomePingParametersAndSurviveARelaunch) {
    TaskEnvironment environment;
    TestHome home;
    environment.fastForwardBy(1);
    {
        auto statistics = ZADSlotStatistics::init();
        statistics->setIdentifier("unit");
        // Before any fill status is recorded, the parameter is absent rather than empty.
        EXPECT_EQ(statistics->adapterFillStatusParameter(), std::nullopt);
        // Durations of 0.125 s and 0.5 s become 125 and 500 ms, paired with exit codes 0 and 3.
        for (auto [milliseconds, code] : {std::pair{0.125, 0L}, std::pair{0.5, 3L}}) {
            statistics->startTimingAdapter();
            environment.fastForwardBy(milliseconds);
            statistics->endTimingAdapterWithExitCode(code);
        }
        for (auto [allocation, milliseconds] : {std::pair{"a1", 0.25}, std::pair{"a2", 0.375}}) {
            statistics->startTimingAdapter();
            environment.fastForwardBy(milliseconds);
            // Each fill status is recorded as allocation, status and duration in ms. For example,
            // a1 with status 1 after 0.25 s gives a1.1.250.
            statistics->endTimingAdapterWithFillStatusAllocationID(1, allocation);
        }
        // The statistics reach the disk in the background, once their write's delay has
        // passed.
        environment.fastForwardBy(ZADStatisticsCore::kWriteDelay);
    }
    home.relaunchDefaults();
    auto statistics = ZADSlotStatistics::init();
    statistics->setIdentifier("unit");
    EXPECT_EQ(statistics->adapterDurationsParameter(), "125,500");
    EXPECT_EQ(statistics->adapterExitCodesParameter(), "0,3");
    // Fill statuses are joined with underscores, in the order they were recorded.
    EXPECT_EQ(statistics->adapterFillStatusParameter(), "a1.1.250_a2.1.375");
    // Resetting either list makes its parameter absent again.
    statistics->resetTimingAdapters();
    statistics->resetFillStatus();
    EXPECT_EQ(statistics->adapterDurationsParameter(), std::nullopt);
    EXPECT_EQ(statistics->adapterFillStatusParameter(), std::nullopt);
}

} // namespace
