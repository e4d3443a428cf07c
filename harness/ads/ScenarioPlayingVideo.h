// What "wait-for-playing-video-if-shown" waits for: the screen on top (what the root presents
// last) showing a video that plays, with a picture out, or holding no video player at all. A
// video ad's impression is counted when it is shown, before or after its clip starts: a shot
// of the ad while its clip plays (before the close control its end brings) waits for this,
// and a shot of an ad without a video goes on at once. Main thread.
#pragma once

class CALayer;

class ScenarioPlayingVideo {
public:
    static constexpr const char* kIfShownUsage = "wait-for-playing-video-if-shown [SECONDS]";
    static constexpr const char* kIfShownAwaited =
        "the screen on top showing a playing video, or no video player";

    // Whether the screen on top shows a playing video, or holds no video player.
    static bool isOnTopScreenOrAbsent();
    // Whether `layer` or one under it, none hidden or transparent, is a player layer whose
    // player plays (a rate, playback past its start) and that has a picture.
    static bool holdsPlayingVideo(const CALayer& layer);
    // Whether `layer` or one under it, shown or not, is a player layer with a player.
    static bool holdsVideoPlayer(const CALayer& layer);
};
