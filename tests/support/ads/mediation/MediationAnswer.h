// A loading slot's answer as the ad server gives a mediation unit: the configuration's
// JSON with the mediation header; and the program log's line per waterfall attempt.
#pragma once

#include <string>
#include <vector>

class ZADSlot;

// The caller runs the task environment afterwards to let the waterfall go.
void answerSlotWithMediation(ZADSlot& slot, const std::string& json);
// The "ad: mediation ..." lines of the program's log, oldest first.
std::vector<std::string> mediationAttemptLines();
