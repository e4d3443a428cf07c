// A media file at a URL and its tracks. The tracks are known once a player has read the
// file (its item became ready to play): before that, and for a file that could not be
// read, there are none.
#pragma once

#include "platform/avfoundation/AVAssetTrack.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <string>
#include <vector>

class NSURL;

class AVAsset : public NSObject {
    NS_OBJECT(AVAsset)
public:
    static std::shared_ptr<AVAsset> assetWithURL(std::shared_ptr<NSURL> URL) {
        return make<AVAsset>(std::move(URL));
    }

    const std::shared_ptr<NSURL>& URL() const { return URL_; }
    const std::vector<std::shared_ptr<AVAssetTrack>>& tracks() const { return tracks_; }
    std::vector<std::shared_ptr<AVAssetTrack>>
    tracksWithMediaType(const std::string& mediaType) const;

    // What the player that read the file found in it.
    void setTracks(std::vector<std::shared_ptr<AVAssetTrack>> tracks) {
        tracks_ = std::move(tracks);
    }

private:
    explicit AVAsset(std::shared_ptr<NSURL> URL) : URL_(std::move(URL)) {}

    std::shared_ptr<NSURL> URL_;
    std::vector<std::shared_ptr<AVAssetTrack>> tracks_;
};
