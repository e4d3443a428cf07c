// An ad page's "instrument" messages: ticks measured against a start label's timestamp,
// experiments and extras, all on the hub's "make_wv" recorder; messages missing what they
// need, or with a timestamp that is no number, change nothing. The hub itself: a sampled-out
// hub records nothing; its recorders carry the engine's version and the query id.
#include "ads/render/zmsg/ZADCSIZMSGHandler.h"

#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADCSIVariableTiming.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class CSIZMSGHandlerTest : public ::testing::Test {
protected:
    // A probability of 1 samples every test's hub in.
    void SetUp() override { reportingProbability(1); }

    // The probability is stored and the shared hub is reset, so the next sharedInstance() is built
    // under the new setting.
    static void reportingProbability(double probability) {
        NSUserDefaults::standardUserDefaults()->setObjectForKey(
            PlistValue(probability), ZADCSIConfiguration::kReportingProbabilityKey);
        ZADCSI::resetForTesting();
    }
    void pageSends(const ZADZMSGHandler::Parameters& parameters) {
        // Instrument messages are handled here without any ad view.
        handler->adViewDidReceiveInstrumentAction(nullptr, parameters);
        environment.runUntilIdle();
    }
    static std::shared_ptr<ZADCSITimeRecorder> pageRecorder() {
        // Returns null when the hub is sampled out, as one test checks.
        return ZADCSI::sharedInstance()->timeRecorderForAction("make_wv");
    }
    // Completed variable name to length in milliseconds.
    static std::map<std::string, long long> completed() {
        std::map<std::string, long long> lengths;
        for (const auto& [key, variable] : pageRecorder()->completedVariables()) {
            // Lengths are in seconds, scaled and rounded to milliseconds; for example, 0.25 s
            // gives 250.
            lengths[key] = std::llround(variable->length() * 1000);
        }
        return lengths;
    }

    TaskEnvironment environment;
    std::shared_ptr<ZADCSIZMSGHandler> handler = ZADCSIZMSGHandler::init();
};

TEST_F(CSIZMSGHandlerTest, ATickRecordsTheIntervalFromItsStartLabel) {
    // Timestamps are in milliseconds against a default start of 1000000, so 1000250 gives 250.
    // From "mid" at 1000500, 1000900 gives 400. Earlier than the start, an unknown start label, a
    // missing label or timestamp, a zero timestamp, and another action all record nothing.
    const struct {
        const char* name;
        ZADZMSGHandler::Parameters tick;
        std::map<std::string, long long> completed;
    } cases[] = {
        {"from the page's load by default",
         {{"action", "tick"}, {"label", "ready"}, {"timestamp", "1000250"}},
         {{"ready", 250}}},
        {"from a label the page names",
         {{"action", "tick"}, {"label", "shown"}, {"start_label", "mid"}, {"timestamp", "1000900"}},
         {{"shown", 400}}},
        {"the same moment: a zero interval, recorded but never valid",
         {{"action", "tick"}, {"label", "now"}, {"timestamp", "1000000"}},
         {{"now", 0}}},
        {"earlier than its start",
         {{"action", "tick"}, {"label", "e"}, {"timestamp", "999999"}},
         {}},
        {"a start label without a timestamp",
         {{"action", "tick"}, {"label", "x"}, {"start_label", "nope"}, {"timestamp", "1000100"}},
         {}},
        {"no label", {{"action", "tick"}, {"timestamp", "1000100"}}, {}},
        {"no timestamp", {{"action", "tick"}, {"label", "x"}}, {}},
        {"a zero timestamp", {{"action", "tick"}, {"label", "x"}, {"timestamp", "0"}}, {}},
        {"another action", {{"action", "tock"}, {"label", "x"}, {"timestamp", "1000100"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hub is reset for each case, so completed variables do not carry over between cases.
        reportingProbability(1);
        auto hub = ZADCSI::sharedInstance();
        hub->setTimestampForLabel(1000000, "native:view_load");
        hub->setTimestampForLabel(1000500, "mid");
        pageSends(c.tick);
        EXPECT_EQ(completed(), c.completed);
    }
    // A tick's own timestamp is kept as a start for later ticks.
    pageSends({{"action", "tick"}, {"label", "ready"}, {"timestamp", "1000250"}});
    // The later tick measures from "ready" at 1000250: 1000300 - 1000250 = 50.
    pageSends({{"action", "tick"},
               {"label", "later"},
               {"start_label", "ready"},
               {"timestamp", "1000300"}});
    EXPECT_EQ(completed().at("later"), 50);
}

TEST_F(CSIZMSGHandlerTest, ATimestampThatIsNoNumberIsLoggedAndIgnored) {
    CapturedLog log;
    ZADCSI::sharedInstance()->setTimestampForLabel(1000, "native:view_load");
    // Trailing text, an empty string, an exponent, an overflow, and a leading space are each
    // refused, one log line apiece, five in all.
    for (const char* text : {"12x", "", "1e9", "99999999999999999999999", " 5"}) {
        pageSends({{"action", "tick"}, {"label", "bad"}, {"timestamp", text}});
    }
    // An unset label reads as 0, so "bad" was never stored.
    EXPECT_EQ(ZADCSI::sharedInstance()->timestampForLabel("bad"), 0);
    EXPECT_THAT(completed(), IsEmpty());
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_THAT(log.lines().front(), HasSubstr("no whole number"));
}

TEST_F(CSIZMSGHandlerTest, ExperimentsAndExtrasJoinThePageRecorder) {
    pageSends({{"action", "experiment"}, {"value", "e1"}});
    // An experiment without a value, and an extra without a value, add nothing.
    pageSends({{"action", "experiment"}});
    pageSends({{"action", "extra"}, {"name", "ad_format"}, {"value", "banner"}});
    pageSends({{"action", "extra"}, {"name", "no value"}});
    auto recorder = pageRecorder();
    // The first experiment id and the "sdkVersion" extra carry the same version text, with the
    // page's "e1" after it.
    EXPECT_THAT(recorder->experimentIDs(), ElementsAre("rozu-sdk-i-v7.8.1", "e1"));
    EXPECT_EQ(recorder->customizedParameters(),
              (std::map<std::string, std::string>{{"ad_format", "banner"},
                                                  {"sdkVersion", "rozu-sdk-i-v7.8.1"}}));

    // Set after the recorder was made, the query id still shows up as "gqi".
    ZADCSI::sharedInstance()->setZWSQueryID("q-1");
    EXPECT_EQ(pageRecorder()->customizedParameters().at("gqi"), "q-1");
}

TEST_F(CSIZMSGHandlerTest, ASampledOutHubRecordsNothing) {
    // At probability 0 there is no page recorder at all.
    reportingProbability(0);
    EXPECT_FALSE(pageRecorder());
    pageSends({{"action", "extra"}, {"name", "n"}, {"value", "v"}});
    ZADCSI::sharedInstance()->setTimestampForLabel(1000, "native:view_load");
    // The tick is not recorded, yet its label's timestamp is still kept on the hub.
    pageSends({{"action", "tick"}, {"label", "ready"}, {"timestamp", "2000"}});
    EXPECT_FALSE(pageRecorder());
    EXPECT_EQ(ZADCSI::sharedInstance()->timestampForLabel("ready"), 2000)
        << "timestamps are the hub's own";
}

} // namespace
