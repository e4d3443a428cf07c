// The ports an audio route records from and plays through.
#pragma once

#include "platform/avfoundation/AVAudioSessionPortDescription.h"

#include <vector>

struct AVAudioSessionRouteDescription {
    std::vector<AVAudioSessionPortDescription> outputs;
    std::vector<AVAudioSessionPortDescription> inputs;
};
