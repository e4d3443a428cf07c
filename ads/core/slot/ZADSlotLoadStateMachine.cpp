#include "ads/core/slot/ZADSlotLoadStateMachine.h"

#include <array>
#include <string_view>

namespace {
// One row per state moved from, one column per state moved to:
//   '=' the state the slot is in: nothing happens
//   'x' refused: nothing happens
//   '.' the move happens
//   '+' the move happens and switches the interceptor on
//   '-' the move happens and switches the interceptor off
constexpr std::array<std::string_view, ZADSlotLoadStateMachine::kStateCount> kTable = {
    // to: 012345678
    "=-+...--.", // from 0 idle
    ".=....--.", // from 1 core page failed
    ".-=...--.", // from 2 asking for the ad URL
    ".-.=..--.", // from 3 ad URL received
    ".-..=.--.", // from 4 fetching
    ".-...=--.", // from 5 rendering
    ".-....=-.", // from 6 valid ad
    ".-....-=.", // from 7 failed
    "xxxxxxxx=", // from 8 invalidated: final
};

constexpr bool isState(int64_t state) {
    return state >= 0 && static_cast<size_t>(state) < ZADSlotLoadStateMachine::kStateCount;
}
} // namespace

ZADSlotLoadStateMachine::Move ZADSlotLoadStateMachine::move(State from, State to) {
    if (!isState(from) || !isState(to)) {
        return {};
    }
    switch (kTable[static_cast<size_t>(from)][static_cast<size_t>(to)]) {
    case '.':
        return {true, InterceptorSwitch::Unchanged};
    case '+':
        return {true, InterceptorSwitch::On};
    case '-':
        return {true, InterceptorSwitch::Off};
    default:
        return {};
    }
}

ZADSlotLoadStateMachine::InterceptorSwitch ZADSlotLoadStateMachine::moveTo(State to) {
    const Move cell = move(state_, to);
    if (!cell.happens) {
        return InterceptorSwitch::Unchanged;
    }
    state_ = to;
    return cell.interceptor;
}
