// When the image editor resets between tests: after the app that opens it, before the
// services, the driver and the ad engine.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kEditorResetStage = ProcessResets::Stage::abovePlatform(80);
