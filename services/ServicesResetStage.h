// When the app's services reset between tests: after the app and the image editor, which
// hold on to them, and before the driver and the ad engine they use.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kServicesResetStage = ProcessResets::Stage::abovePlatform(70);
