// When the headless driver resets between tests: after the app and its services, whose
// screens it touched, and before the ad engine.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kHarnessResetStage = ProcessResets::Stage::abovePlatform(60);
