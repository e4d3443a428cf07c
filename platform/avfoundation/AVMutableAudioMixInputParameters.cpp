/*
 * Stores one volume and its start time; NaN becomes 1 and other values are held to 0...1.
 */
#include "platform/avfoundation/AVMutableAudioMixInputParameters.h"

#include <algorithm>
#include <cmath>

void AVMutableAudioMixInputParameters::setVolumeAtTime(float volume, const CMTime& time) {
    volume_ = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
    volumeTime_ = time;
}
