// What a video player tells the one that shows it (the ad view): the media player it made
// for its first source, so that its picture can be shown; and a file it cached (never
// called: the player caches nothing itself).
#pragma once

#include <memory>

class AVPlayer;
class NSURL;
class ZADVideoPlayer;

class ZADVideoPlayerDelegate {
public:
    virtual ~ZADVideoPlayerDelegate() = default;
    virtual void playerDidCreateAVPlayer(ZADVideoPlayer& player,
                                         const std::shared_ptr<AVPlayer>& avPlayer) = 0;
    virtual void playerDidCacheFileAtURL(ZADVideoPlayer& player,
                                         const std::shared_ptr<NSURL>& URL) = 0;
};
