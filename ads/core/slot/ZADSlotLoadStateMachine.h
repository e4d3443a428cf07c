// The slot's load states and the moves between them, kept as a table that tests read.
//
// States: 0 idle, 1 the core page failed to load, 2 asking for the ad URL, 3 ad URL
// received, 4 fetching, 5 rendering, 6 a valid ad, 7 the load failed, 8 invalidated. A load
// is under way in states 2 to 5. The slot's entry points decide when to move; the table
// says which moves happen and what each asks of the MRAID interceptor, which lets an ad
// page's MRAID script through only while a load is under way: switched on by a load that
// starts from idle, off by every end of a load (states 1, 6 and 7).
//
// Every move between two different states happens, except out of state 8: an invalidated
// slot stays so. A move to the state the slot is in changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

class ZADSlotLoadStateMachine {
public:
    enum State : int64_t {
        Idle = 0,
        SDKCoreFailed = 1,
        RequestingAdURL = 2,
        ReceivedAdURL = 3,
        Fetching = 4,
        Rendering = 5,
        ValidAd = 6,
        Failed = 7,
        Invalidated = 8,
    };
    static constexpr size_t kStateCount = 9;

    enum class InterceptorSwitch { Unchanged, On, Off };
    struct Move {
        bool happens = false;
        InterceptorSwitch interceptor = InterceptorSwitch::Unchanged;
    };
    // The table's cell: row `from`, column `to`. Out-of-range states move nowhere.
    static Move move(State from, State to);

    // Whether a load is under way (2 to 5).
    static bool isLoadUnderWay(State state) {
        return state >= RequestingAdURL && state <= Rendering;
    }

    State state() const { return state_; }
    // Moves to `to` when the table says so; what the interceptor must do (Unchanged when the
    // move does not happen).
    InterceptorSwitch moveTo(State to);

private:
    State state_ = Idle;
};
