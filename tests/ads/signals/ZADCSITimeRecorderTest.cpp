/*
 * Checks a recorder of timing variables for the action "load_ad_ios". A variable still running
 * when the application is about to resign active ends invalid, with no duration, while one that
 * ended before stays valid. Each collection a caller fills is held to its cap, and over-long text
 * is cut to kMaximumTextLength. The task environment's mock clock drives time.
 */
#include "ads/signals/ZADCSITimeRecorder.h"

#include "ads/signals/ZADCSIVariableTiming.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

class ZADCSITimeRecorderTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
    std::shared_ptr<ZADCSITimeRecorder> recorder =
        ZADCSITimeRecorder::initWithAction("load_ad_ios");
};

TEST_F(ZADCSITimeRecorderTest, AVariableRunningWhenTheApplicationResignsActiveIsNeverValid) {
    recorder->startTimingVariableWithName("awr_ios");
    recorder->startTimingVariableWithName("arf_ios");
    environment.mockClock().advance(0.1);
    recorder->endTimingVariableWithName("arf_ios");
    environment.runUntilIdle();
    // Only awr_ios is still running at this point, and the notification moves it to the completed
    // set, marked invalid.
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        UIApplicationWillResignActiveNotification, nullptr);
    environment.mockClock().advance(0.1);
    // Although 0.1 more passed after the notification, the spoilt variable reports 0.
    EXPECT_EQ(recorder->durationAfterEndTimingVariableWithName("awr_ios"), 0u)
        << "a spoilt interval has no duration";
    const auto completed = recorder->completedVariables();
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_TRUE(completed.at("arf_ios")->isValid()) << "it had ended before";
    EXPECT_FALSE(completed.at("awr_ios")->isValid());
    EXPECT_EQ(recorder->durationAfterEndTimingVariableWithName("never"), 0u);
}

TEST_F(ZADCSITimeRecorderTest, WhatAPageAddsIsBounded) {
    // Three times the cap of names goes into each collection, so every one of them overflows.
    for (size_t i = 0; i < 3 * ZADCSITimeRecorder::kMaximumVariables; ++i) {
        const std::string name = "v" + std::to_string(i);
        auto variable = ZADCSIVariableTiming::initWithNameStartTime(name, 1);
        variable->setLength(1);
        recorder->addCompletedVariable(variable);
        recorder->addExperimentID(name);
        recorder->setCustomizedParameterValueForKey(name, name);
        recorder->startTimingVariableWithName(name);
    }
    // The value comes first and the key second: an over-long value under the existing key "v0" is
    // cut to kMaximumTextLength and adds no key.
    recorder->setCustomizedParameterValueForKey(
        std::string(10 * ZADCSITimeRecorder::kMaximumTextLength, 'x'), "v0");
    recorder->addExperimentID(std::string(ZADCSITimeRecorder::kMaximumTextLength + 1, 'x'));
    EXPECT_EQ(recorder->completedVariables().size(), ZADCSITimeRecorder::kMaximumVariables);
    EXPECT_EQ(recorder->ongoingVariables().size(), ZADCSITimeRecorder::kMaximumVariables);
    EXPECT_EQ(recorder->experimentIDs().size(), ZADCSITimeRecorder::kMaximumExperimentIDs);
    const auto parameters = recorder->customizedParameters();
    EXPECT_EQ(parameters.size(), ZADCSITimeRecorder::kMaximumCustomizedParameters);
    EXPECT_EQ(parameters.at("v0").size(), ZADCSITimeRecorder::kMaximumTextLength);
}

} // namespace
