// A player's engine on a GStreamer pipeline: playbin reads and decodes the media (files,
// http and https), the pictures go to a sink that keeps the last one (as opaque 32-bit
// pixels, ready to paint), the sound to a sink that only keeps time (this machine has no
// sound card), and the pipeline's volume and mute act on the sound on its way there. Both
// sinks run on the pipeline's clock, so the media plays in real time.
//
// A file cut short (its pictures end well before the duration it gave) fails, as does one
// that is not media; neither stops the run loop.
//
// The pipeline works on threads of its own; what it reports (read, failed, ended,
// buffering) is carried to the main run loop as tasks, and none arrives once the engine
// has gone: the destructor stops the pipeline and waits for its threads.
#pragma once

#include "platform/avfoundation/AVPlayerEngine.h"

#include <memory>
#include <optional>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstBuffer GstBuffer;

class GStreamerPlayerEngine : public AVPlayerEngine {
public:
    static std::unique_ptr<AVPlayerEngine> create(AVPlayerEngineClient& client);
    ~GStreamerPlayerEngine() override;

    void load(const std::string& URL) override;
    void play() override;
    void pause() override;
    void seekToSeconds(double seconds) override;
    double currentSeconds() const override;
    bool hasVolume() const override;
    void setVolume(double volume) override;
    void setMuted(bool muted) override;
    CGImageRef currentFrame() override;

    // What the pipeline's threads reach the engine through: null once the engine is gone.
    struct Link {
        GStreamerPlayerEngine* engine = nullptr;
    };
    // A message of the pipeline's, on the main thread.
    void handleMessage(GstMessage* message);

private:
    explicit GStreamerPlayerEngine(AVPlayerEngineClient& client);
    void readMedia();
    void reachEnd();
    void fail(const std::string& message);

    AVPlayerEngineClient& client_;
    std::shared_ptr<Link> link_;
    GstElement* pipeline_ = nullptr;
    GstElement* videoSink_ = nullptr;
    // A load under way whose media has not been read yet.
    bool reading_ = false;
    bool read_ = false;
    bool failed_ = false;
    std::optional<double> pendingSeek_;
    // The last picture made, and the buffer it was made from (held, to know it again).
    GstBuffer* frameBuffer_ = nullptr;
    CGImageRef frame_;
};
