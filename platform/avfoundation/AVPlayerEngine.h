// What plays a player's media: the real engine is a GStreamer pipeline
// (GStreamerPlayerEngine); tests of code above the platform script a fake one on the mock
// clock (AVPlayer::setEngineFactory). One engine per player, reused for each item: a new
// load replaces the media.
#pragma once

#include "platform/graphics/CGImage.h"

#include <functional>
#include <memory>
#include <string>

class AVPlayerEngineClient;

class AVPlayerEngine {
public:
    using Factory = std::function<std::unique_ptr<AVPlayerEngine>(AVPlayerEngineClient& client)>;

    // Stops playback and lets go of the media at once; nothing reaches the client after.
    virtual ~AVPlayerEngine() = default;

    // Starts reading the media at the URL, paused at its start; the client hears how that
    // goes. An empty URL only stops what played.
    virtual void load(const std::string& URL) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Moves playback to `seconds`; before the media has been read, once it has.
    virtual void seekToSeconds(double seconds) = 0;
    virtual double currentSeconds() const = 0;
    // Whether the engine turns its sound down and mutes it itself (else a player can only
    // do it through an item's audio mix).
    virtual bool hasVolume() const = 0;
    // 0...1; only when hasVolume.
    virtual void setVolume(double volume) = 0;
    virtual void setMuted(bool muted) = 0;
    // The picture shown now: the last one played, or the first once the media has been
    // read; null before.
    virtual CGImageRef currentFrame() = 0;
};
