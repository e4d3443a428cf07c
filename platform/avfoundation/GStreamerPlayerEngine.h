// A player's engine on a GStreamer pipeline: playbin reads and decodes the media (files,
// http and https), the pictures go to a sink that keeps the last one (as opaque 32-bit
// pixels, ready to paint), the sound to a sink that only keeps time (this machine has no
// sound card), and the pipeline's volume and mute act on the sound on its way there. Both
// sinks run on the pipeline's clock, so the media plays in real time.
//
// A file cut short (its pictures end well before the duration it gave) fails, as does one
// that is not media; neither stops the run loop. One cut inside its headers may fail only
// at the read deadline (below): GStreamer's decoder bin drops what a demuxer reports while
// it is still trying the demuxer, which a quick failure on a busy machine can be.
//
// The media comes from wherever the URL says, ad servers among them, so what it may cost is
// bounded: the source reads at most kMaximumSourceBytes in one run (from the start or a
// seek), since a demuxer may read on through a stream without end and hold what it read;
// a load whose media has not been read (its first picture in) within kReadDeadline fails,
// since a source that trickles would otherwise keep the player waiting forever without a
// word; and so does one whose media, once read, stays short of a full buffer for
// kReadDeadline without its buffer filling any further (a source that sends a clip's start
// and then a byte now and then).
//
// The pipeline works on threads of its own; what it reports (read, failed, ended,
// buffering) is carried to the main run loop as tasks, and none arrives once the engine
// has gone: the destructor stops the pipeline and waits for its threads. The program's end
// stops every pipeline still alive the same way (endAll), before the libraries' clean-up.
#pragma once

#include "platform/avfoundation/AVPlayerEngine.h"

#include <cstdint>
#include <memory>
#include <optional>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstBuffer GstBuffer;

class GStreamerPlayerEngine : public AVPlayerEngine {
public:
    // As much as a precached video may hold.
    static constexpr uint64_t kMaximumSourceBytes = uint64_t{64} << 20;
    // Seconds of the run loop's clock.
    static constexpr double kReadDeadline = 20;
    static constexpr const char* kStalledMessage = "The media stopped arriving.";

    static std::unique_ptr<AVPlayerEngine> create(AVPlayerEngineClient& client);
    ~GStreamerPlayerEngine() override;

    // Stops every engine's pipeline and waits for its threads, as the program ends. An
    // ended engine does nothing more (its calls are ignored, it reports nothing). Main
    // thread.
    static void endAll();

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
    // Stops the pipeline and lets go of it (once).
    void end();
    void readMedia();
    void reachEnd();
    void fail(const std::string& message);
    // The source of a load, as the pipeline makes it: its reads are counted and bounded.
    static void setUpSource(GstElement* pipeline, GstElement* source, void* data);
    // A buffering report: once the media is read, a buffer short of full starts the
    // deadline, a buffer filling further starts it anew, and a full one stops it.
    void watchBuffering(int percent);
    // The one deadline at a time: to read the media, or for a short buffer to fill on.
    void startDeadline(const char* message);
    void stopDeadline();

    AVPlayerEngineClient& client_;
    std::shared_ptr<Link> link_;
    GstElement* pipeline_ = nullptr;
    GstElement* videoSink_ = nullptr;
    // A load under way whose media has not been read yet.
    bool reading_ = false;
    bool read_ = false;
    bool failed_ = false;
    uint64_t deadline_ = 0;
    // The last buffering report's percentage (100 until one comes).
    int bufferingPercent_ = 100;
    std::optional<double> pendingSeek_;
    // The last picture made, and the buffer it was made from (held, to know it again).
    GstBuffer* frameBuffer_ = nullptr;
    CGImageRef frame_;
};
