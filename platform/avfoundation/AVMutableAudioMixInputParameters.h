// How loud one audio track of an item plays: a volume from a time on. Only a volume held
// from its time to the end is kept (no ramps); the last one set wins.
#pragma once

#include "platform/avfoundation/AVAssetTrack.h"
#include "platform/avfoundation/CMTime.h"
#include "platform/base/NSObject.h"

#include <memory>

class AVMutableAudioMixInputParameters : public NSObject {
    NS_OBJECT(AVMutableAudioMixInputParameters)
public:
    static std::shared_ptr<AVMutableAudioMixInputParameters> audioMixInputParameters() {
        return make<AVMutableAudioMixInputParameters>();
    }

    CMPersistentTrackID trackID() const { return trackID_; }
    void setTrackID(CMPersistentTrackID trackID) { trackID_ = trackID; }
    // Volumes outside 0...1 are held to it, as the platform does.
    void setVolumeAtTime(float volume, const CMTime& time);
    float volume() const { return volume_; }
    const CMTime& volumeTime() const { return volumeTime_; }

private:
    AVMutableAudioMixInputParameters() = default;

    CMPersistentTrackID trackID_ = 0;
    float volume_ = 1;
    CMTime volumeTime_ = kCMTimeZero;
};
