/*
 * Looks up one track's volume; when several parameters name that track, the last in the list wins.
 */
#include "platform/avfoundation/AVMutableAudioMix.h"

float AVMutableAudioMix::volumeForTrackID(CMPersistentTrackID trackID) const {
    float volume = 1;
    for (const auto& parameters : inputParameters_) {
        if (parameters && parameters->trackID() == trackID) {
            volume = parameters->volume();
        }
    }
    return volume;
}
