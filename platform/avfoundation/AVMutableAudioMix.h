// The volumes an item's audio tracks play at, one set of input parameters per track; a
// track without parameters plays at full volume. (The platform's read-only base class is
// left out: nothing here hands a mix to code that must not change it.)
#pragma once

#include "platform/avfoundation/AVMutableAudioMixInputParameters.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <vector>

class AVMutableAudioMix : public NSObject {
    NS_OBJECT(AVMutableAudioMix)
public:
    static std::shared_ptr<AVMutableAudioMix> audioMix() { return make<AVMutableAudioMix>(); }

    const std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>>& inputParameters() const {
        return inputParameters_;
    }
    void
    setInputParameters(std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> parameters) {
        inputParameters_ = std::move(parameters);
    }
    // The volume of the track `trackID`: its parameters' volume, 1 without any.
    float volumeForTrackID(CMPersistentTrackID trackID) const;

private:
    AVMutableAudioMix() = default;

    std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> inputParameters_;
};
