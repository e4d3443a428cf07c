// One track of a media file: its identifier within the file, its kind (AVMediaTypeVideo,
// AVMediaTypeAudio) and, for a video track, the size of its pictures as shown (the pixel
// aspect ratio applied); zero for an audio track.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <string>

inline constexpr const char* AVMediaTypeVideo = "vide";
inline constexpr const char* AVMediaTypeAudio = "soun";

using CMPersistentTrackID = int32_t;

class AVAssetTrack : public NSObject {
    NS_OBJECT(AVAssetTrack)
public:
    static std::shared_ptr<AVAssetTrack>
    trackWithIDMediaTypeNaturalSize(CMPersistentTrackID trackID, std::string mediaType,
                                    CGSize naturalSize) {
        return make<AVAssetTrack>(trackID, std::move(mediaType), naturalSize);
    }

    CMPersistentTrackID trackID() const { return trackID_; }
    const std::string& mediaType() const { return mediaType_; }
    CGSize naturalSize() const { return naturalSize_; }

private:
    AVAssetTrack(CMPersistentTrackID trackID, std::string mediaType, CGSize naturalSize)
        : trackID_(trackID), mediaType_(std::move(mediaType)), naturalSize_(naturalSize) {}

    CMPersistentTrackID trackID_;
    std::string mediaType_;
    CGSize naturalSize_;
};
