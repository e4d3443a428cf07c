/*
 * Filters the asset's tracks by media type, keeping their order and sharing the same track
 * objects.
 */
#include "platform/avfoundation/AVAsset.h"

std::vector<std::shared_ptr<AVAssetTrack>>
AVAsset::tracksWithMediaType(const std::string& mediaType) const {
    std::vector<std::shared_ptr<AVAssetTrack>> found;
    for (const auto& track : tracks_) {
        if (track->mediaType() == mediaType) {
            found.push_back(track);
        }
    }
    return found;
}
