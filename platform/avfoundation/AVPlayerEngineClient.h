// What a player's engine tells its player, always on the main thread, in the order it
// happened; never from inside a call the player made on the engine.
#pragma once

#include "platform/avfoundation/AVAssetTrack.h"

#include <memory>
#include <string>
#include <vector>

class AVPlayerEngineClient {
public:
    virtual ~AVPlayerEngineClient() = default;

    // The media loaded last has been read and its first picture decoded: its duration in
    // seconds (NaN when the file does not say) and its tracks.
    virtual void engineDidReadMedia(double durationSeconds,
                                    std::vector<std::shared_ptr<AVAssetTrack>> tracks) = 0;
    virtual void engineDurationDidChange(double durationSeconds) = 0;
    // How full the buffer ahead of playback is, 0 to 100 (network sources).
    virtual void engineBufferingDidChange(int percent) = 0;
    // The media cannot be played: not found, not media, broken or cut short.
    virtual void engineDidFail(const std::string& message) = 0;
    virtual void engineDidReachEnd() = 0;
};
