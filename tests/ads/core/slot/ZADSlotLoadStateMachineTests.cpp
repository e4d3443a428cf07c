// The slot's load states as a table: which moves happen, which switch the MRAID
// interceptor, and the machine walking a load's roads through it.
#include "ads/core/slot/ZADSlotLoadStateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Machine = ZADSlotLoadStateMachine;
using Switch = Machine::InterceptorSwitch;

std::vector<Machine::State> allStates() {
    std::vector<Machine::State> states;
    for (size_t i = 0; i < Machine::kStateCount; ++i) {
        states.push_back(static_cast<Machine::State>(i));
    }
    return states;
}

// Every cell of the table: a move happens between two different states unless it leaves
// the final state; the interceptor goes on only when a load starts from idle, off when one
// ends (the core page failing, a valid ad, a failure), whatever state it ends from.
TEST(SlotLoadStateMachineTest, TheTableSaysWhichMovesHappenAndWhatTheyAskOfTheInterceptor) {
    for (auto from : allStates()) {
        for (auto to : allStates()) {
            SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
            const Machine::Move move = Machine::move(from, to);
            EXPECT_EQ(move.happens, from != to && from != Machine::Invalidated);
            Switch expected = Switch::Unchanged;
            if (move.happens && from == Machine::Idle && to == Machine::RequestingAdURL) {
                expected = Switch::On;
            } else if (move.happens && (to == Machine::SDKCoreFailed || to == Machine::ValidAd ||
                                        to == Machine::Failed)) {
                expected = Switch::Off;
            }
            EXPECT_EQ(move.interceptor, expected);
        }
    }
    // A state outside the table moves nowhere.
    EXPECT_FALSE(Machine::move(static_cast<Machine::State>(9), Machine::Idle).happens);
    EXPECT_FALSE(Machine::move(Machine::Idle, static_cast<Machine::State>(-1)).happens);
}

TEST(SlotLoadStateMachineTest, ALoadIsUnderWayFromAskingForTheAdURLToRendering) {
    for (auto state : allStates()) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        EXPECT_EQ(Machine::isLoadUnderWay(state),
                  state == Machine::RequestingAdURL || state == Machine::ReceivedAdURL ||
                      state == Machine::Fetching || state == Machine::Rendering);
    }
}

// The machine on the roads a slot takes: each step's state and interceptor switch.
TEST(SlotLoadStateMachineTest, TheMachineWalksALoadsRoads) {
    struct Step {
        Machine::State to;
        Machine::State then;
        Switch interceptor;
    };
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"to a rendered ad (the fetch starts from a reset)",
         {{Machine::RequestingAdURL, Machine::RequestingAdURL, Switch::On},
          {Machine::ReceivedAdURL, Machine::ReceivedAdURL, Switch::Unchanged},
          {Machine::Idle, Machine::Idle, Switch::Unchanged},
          {Machine::Fetching, Machine::Fetching, Switch::Unchanged},
          {Machine::Rendering, Machine::Rendering, Switch::Unchanged},
          {Machine::ValidAd, Machine::ValidAd, Switch::Off}}},
        {"the core page fails",
         {{Machine::RequestingAdURL, Machine::RequestingAdURL, Switch::On},
          {Machine::SDKCoreFailed, Machine::SDKCoreFailed, Switch::Off}}},
        {"asking twice switches once",
         {{Machine::RequestingAdURL, Machine::RequestingAdURL, Switch::On},
          {Machine::RequestingAdURL, Machine::RequestingAdURL, Switch::Unchanged}}},
        {"a load after a failure starts from idle again",
         {{Machine::Failed, Machine::Failed, Switch::Off},
          {Machine::RequestingAdURL, Machine::RequestingAdURL, Switch::Unchanged},
          {Machine::Idle, Machine::Idle, Switch::Unchanged},
          {Machine::RequestingAdURL, Machine::RequestingAdURL, Switch::On}}},
        {"invalidated is final",
         {{Machine::Fetching, Machine::Fetching, Switch::Unchanged},
          {Machine::Invalidated, Machine::Invalidated, Switch::Unchanged},
          {Machine::Idle, Machine::Invalidated, Switch::Unchanged},
          {Machine::Failed, Machine::Invalidated, Switch::Unchanged},
          {Machine::RequestingAdURL, Machine::Invalidated, Switch::Unchanged}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        EXPECT_EQ(machine.state(), Machine::Idle);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "to " << step.to);
            EXPECT_EQ(machine.moveTo(step.to), step.interceptor);
            EXPECT_EQ(machine.state(), step.then);
        }
    }
}

} // namespace
