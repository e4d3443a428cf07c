#include "platform/avfoundation/GStreamerPlayerEngine.h"

#include "platform/avfoundation/AVPlayerEngineClient.h"
#include "platform/base/Check.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessEnd.h"

#include <gst/audio/streamvolume.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace {
// playbin's flags: video and audio, with its own volume for sinks that have none.
constexpr guint kPlaybinVideoAudioSoftVolume = 0x1 | 0x2 | 0x10;
// How far before its duration a stream may end and still count as whole (the last
// picture's time is its start, and containers round).
constexpr gint64 kCutShortTolerance = GST_SECOND / 2;

void initializeGStreamer() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

double secondsFromClockTime(gint64 nanoseconds) {
    return static_cast<double>(nanoseconds) / GST_SECOND;
}

// What one source has read since its start or last seek, on its streaming thread.
struct SourceReads {
    GstElement* source = nullptr;
    uint64_t bytes = 0;
};

// Counts the source's buffers on their way out; past the bound, the source is told its
// read failed (it stops reading) and the pipeline posts why.
GstPadProbeReturn countSourceRead(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* reads = static_cast<SourceReads*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP) {
            reads->bytes = 0;
        }
        return GST_PAD_PROBE_OK;
    }
    gsize size = 0;
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        size = gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info));
    } else if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        size = gst_buffer_list_calculate_size(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    }
    reads->bytes += size;
    if (reads->bytes <= GStreamerPlayerEngine::kMaximumSourceBytes) {
        return GST_PAD_PROBE_OK;
    }
    GST_ELEMENT_ERROR(reads->source, RESOURCE, READ,
                      ("The media is larger than the player reads (%" G_GUINT64_FORMAT " bytes).",
                       GStreamerPlayerEngine::kMaximumSourceBytes),
                      (nullptr));
    gst_mini_object_unref(GST_MINI_OBJECT_CAST(GST_PAD_PROBE_INFO_DATA(info)));
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_ERROR;
    return GST_PAD_PROBE_HANDLED;
}

// A message on its way to the main thread, unreferenced whether or not it gets there.
using HeldMessage = std::shared_ptr<GstMessage>;

GstBusSyncReply forwardToMainThread(GstBus*, GstMessage* message, gpointer data) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_BUFFERING:
    case GST_MESSAGE_DURATION_CHANGED: {
        auto weak = *static_cast<std::weak_ptr<GStreamerPlayerEngine::Link>*>(data);
        HeldMessage held(gst_message_ref(message), gst_message_unref);
        NSRunLoop::mainRunLoop().postTask([weak, held] {
            if (auto link = weak.lock(); link && link->engine) {
                link->engine->handleMessage(held.get());
            }
        });
        break;
    }
    default:
        break;
    }
    return GST_BUS_DROP;
}

// Every engine whose pipeline runs, oldest first (main thread only).
std::vector<GStreamerPlayerEngine*>& liveEngines() {
    static auto* engines = new std::vector<GStreamerPlayerEngine*>;
    return *engines;
}

const ProcessEnd::Registration kGStreamerPlayerEngineEnd(ProcessEnd::Stage::MediaPipelines,
                                                         &GStreamerPlayerEngine::endAll);

// The size a picture of `caps` is shown at: its pixels stretched by their aspect ratio.
CGSize displaySize(GstCaps* caps) {
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps) || info.width <= 0 || info.height <= 0) {
        return CGSizeZero;
    }
    double width = info.width;
    if (info.par_n > 0 && info.par_d > 0) {
        width = width * info.par_n / info.par_d;
    }
    return CGSizeMake(width, info.height);
}
} // namespace

std::unique_ptr<AVPlayerEngine> GStreamerPlayerEngine::create(AVPlayerEngineClient& client) {
    return std::unique_ptr<AVPlayerEngine>(new GStreamerPlayerEngine(client));
}

GStreamerPlayerEngine::GStreamerPlayerEngine(AVPlayerEngineClient& client)
    : client_(client), link_(std::make_shared<Link>()) {
    initializeGStreamer();
    link_->engine = this;
    pipeline_ = gst_element_factory_make("playbin", nullptr);
    videoSink_ = gst_element_factory_make("appsink", nullptr);
    GstElement* audioSink = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline_ || !videoSink_ || !audioSink) {
        // Without the media framework's plugins every load fails (see load).
        for (GstElement* element : {pipeline_, videoSink_, audioSink}) {
            if (element) {
                gst_object_unref(gst_object_ref_sink(element));
            }
        }
        pipeline_ = videoSink_ = nullptr;
        return;
    }
    gst_object_ref_sink(pipeline_);
    // The sink keeps the last picture (its "last-sample") for painting; nothing pulls
    // from it, so it holds at most one more and drops older ones.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    // It must not wait at the end for pictures nobody will take.
    g_object_set(videoSink_, "caps", caps, "sync", TRUE, "max-buffers", 1u, "drop", TRUE,
                 "enable-last-sample", TRUE, "wait-on-eos", FALSE, nullptr);
    gst_caps_unref(caps);
    g_object_set(audioSink, "sync", TRUE, nullptr);
    gst_object_ref(videoSink_);
    g_object_set(pipeline_, "video-sink", videoSink_, "audio-sink", audioSink, "flags",
                 kPlaybinVideoAudioSoftVolume, nullptr);
    g_signal_connect(pipeline_, "source-setup", G_CALLBACK(&GStreamerPlayerEngine::setUpSource),
                     nullptr);
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, forwardToMainThread, new std::weak_ptr<Link>(link_),
                             [](gpointer data) { delete static_cast<std::weak_ptr<Link>*>(data); });
    gst_object_unref(bus);
    liveEngines().push_back(this);
}

GStreamerPlayerEngine::~GStreamerPlayerEngine() {
    end();
    if (frameBuffer_) {
        gst_buffer_unref(frameBuffer_);
    }
}

void GStreamerPlayerEngine::endAll() {
    while (!liveEngines().empty()) {
        liveEngines().back()->end();
    }
}

void GStreamerPlayerEngine::end() {
    CHECK_ON_MAIN_THREAD();
    link_->engine = nullptr;
    stopDeadline();
    if (!pipeline_) {
        return;
    }
    std::erase(liveEngines(), this);
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(videoSink_);
    gst_object_unref(pipeline_);
    pipeline_ = videoSink_ = nullptr;
}

void GStreamerPlayerEngine::setUpSource(GstElement*, GstElement* source, void*) {
    // Sources made for http, https and files have one pad, "src"; one without it is not
    // among those an ad's URL reaches.
    GstPad* pad = gst_element_get_static_pad(source, "src");
    if (!pad) {
        return;
    }
    gst_pad_add_probe(pad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                      GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      countSourceRead, new SourceReads{source},
                      [](gpointer data) { delete static_cast<SourceReads*>(data); });
    gst_object_unref(pad);
}

void GStreamerPlayerEngine::load(const std::string& URL) {
    reading_ = false;
    read_ = false;
    failed_ = false;
    pendingSeek_.reset();
    stopDeadline();
    if (!pipeline_) {
        fail("The media framework's playback plugins are missing.");
        return;
    }
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    if (URL.empty()) {
        return;
    }
    g_object_set(pipeline_, "uri", URL.c_str(), nullptr);
    reading_ = true;
    bufferingPercent_ = 100;
    if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        fail("The media could not be opened.");
        return;
    }
    startDeadline("The media did not arrive in time.");
}

void GStreamerPlayerEngine::play() {
    if (pipeline_ && !failed_ && (reading_ || read_)) {
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    }
}

void GStreamerPlayerEngine::pause() {
    if (pipeline_ && !failed_ && (reading_ || read_)) {
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    }
}

void GStreamerPlayerEngine::seekToSeconds(double seconds) {
    if (!std::isfinite(seconds)) {
        return;
    }
    seconds = std::max(0.0, seconds);
    if (!read_) {
        pendingSeek_ = seconds;
        return;
    }
    if (pipeline_ && !failed_) {
        gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                static_cast<gint64>(seconds * GST_SECOND));
    }
}

double GStreamerPlayerEngine::currentSeconds() const {
    gint64 position = 0;
    if (!pipeline_ || !read_ ||
        !gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position)) {
        return 0;
    }
    return secondsFromClockTime(position);
}

bool GStreamerPlayerEngine::hasVolume() const {
    return pipeline_ && GST_IS_STREAM_VOLUME(pipeline_);
}

void GStreamerPlayerEngine::setVolume(double volume) {
    if (hasVolume()) {
        gst_stream_volume_set_volume(GST_STREAM_VOLUME(pipeline_), GST_STREAM_VOLUME_FORMAT_LINEAR,
                                     std::clamp(volume, 0.0, 1.0));
    }
}

void GStreamerPlayerEngine::setMuted(bool muted) {
    if (hasVolume()) {
        gst_stream_volume_set_mute(GST_STREAM_VOLUME(pipeline_), muted);
    }
}

CGImageRef GStreamerPlayerEngine::currentFrame() {
    if (!videoSink_ || !read_) {
        return nullptr;
    }
    GstSample* sample = nullptr;
    g_object_get(videoSink_, "last-sample", &sample, nullptr);
    if (!sample) {
        return frame_;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (buffer && buffer != frameBuffer_ &&
        gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) {
        GstVideoFrame video;
        if (gst_video_frame_map(&video, &info, buffer, GST_MAP_READ)) {
            const auto* pixels = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0));
            const size_t stride = GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0);
            const size_t width = info.width;
            const size_t height = info.height;
            frame_ = CGImage::createFilled(
                width, height, CGImagePixelFormat::RGB24, width * 4, [&](uint8_t* out) {
                    for (size_t y = 0; y < height; ++y) {
                        std::memcpy(out + y * width * 4, pixels + y * stride, width * 4);
                    }
                    return true;
                });
            gst_video_frame_unmap(&video);
            if (frameBuffer_) {
                gst_buffer_unref(frameBuffer_);
            }
            frameBuffer_ = gst_buffer_ref(buffer);
        }
    }
    gst_sample_unref(sample);
    return frame_;
}

void GStreamerPlayerEngine::handleMessage(GstMessage* message) {
    // Messages of a pipeline stopped by a new load or a failure are stale.
    if (failed_ || (!reading_ && !read_)) {
        return;
    }
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::string text = error && error->message ? error->message : "The media cannot be played.";
        g_clear_error(&error);
        fail(text);
        break;
    }
    case GST_MESSAGE_EOS:
        if (read_) {
            stopDeadline();
            reachEnd();
        }
        break;
    case GST_MESSAGE_ASYNC_DONE:
        // The first after a load: the media has been read and its first picture is in.
        if (reading_ && GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_)) {
            readMedia();
        }
        break;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 0;
        gst_message_parse_buffering(message, &percent);
        watchBuffering(percent);
        client_.engineBufferingDidChange(percent);
        break;
    }
    case GST_MESSAGE_DURATION_CHANGED: {
        gint64 duration = 0;
        if (read_ && gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration)) {
            client_.engineDurationDidChange(secondsFromClockTime(duration));
        }
        break;
    }
    default:
        break;
    }
}

void GStreamerPlayerEngine::readMedia() {
    reading_ = false;
    read_ = true;
    stopDeadline();
    // The first picture may come while the rest is still short; it must then keep coming.
    if (bufferingPercent_ < 100) {
        startDeadline(kStalledMessage);
    }
    gint64 nanoseconds = 0;
    double duration = gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &nanoseconds)
                          ? secondsFromClockTime(nanoseconds)
                          : std::numeric_limits<double>::quiet_NaN();
    gint videoStreams = 0;
    gint audioStreams = 0;
    g_object_get(pipeline_, "n-video", &videoStreams, "n-audio", &audioStreams, nullptr);
    // Tracks are numbered from 1, the video streams first, as playbin counts them.
    std::vector<std::shared_ptr<AVAssetTrack>> tracks;
    CMPersistentTrackID trackID = 1;
    for (gint i = 0; i < videoStreams; ++i) {
        GstPad* pad = nullptr;
        g_signal_emit_by_name(pipeline_, "get-video-pad", i, &pad);
        CGSize size = CGSizeZero;
        if (pad) {
            GstCaps* caps = gst_pad_get_current_caps(pad);
            size = displaySize(caps);
            if (caps) {
                gst_caps_unref(caps);
            }
            gst_object_unref(pad);
        }
        tracks.push_back(
            AVAssetTrack::trackWithIDMediaTypeNaturalSize(trackID++, AVMediaTypeVideo, size));
    }
    for (gint i = 0; i < audioStreams; ++i) {
        tracks.push_back(
            AVAssetTrack::trackWithIDMediaTypeNaturalSize(trackID++, AVMediaTypeAudio, CGSizeZero));
    }
    if (pendingSeek_) {
        double seconds = *pendingSeek_;
        pendingSeek_.reset();
        seekToSeconds(seconds);
    }
    client_.engineDidReadMedia(duration, std::move(tracks));
}

void GStreamerPlayerEngine::reachEnd() {
    // A file cut short plays what it has and ends without an error: the demuxer fills the
    // missing rest with gaps, and the position runs on to the duration. The last picture
    // shown tells: it ends well before the duration its header gave.
    gint64 duration = 0;
    gint64 shownUntil = 0;
    GstSample* sample = nullptr;
    g_object_get(videoSink_, "last-sample", &sample, nullptr);
    if (sample) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstSegment* segment = gst_sample_get_segment(sample);
        if (buffer && segment && GST_BUFFER_PTS_IS_VALID(buffer)) {
            shownUntil = static_cast<gint64>(gst_segment_to_stream_time(segment, GST_FORMAT_TIME,
                                                                        GST_BUFFER_PTS(buffer))) +
                         (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
        }
        gst_sample_unref(sample);
    }
    if (sample && gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) &&
        shownUntil + kCutShortTolerance < duration) {
        fail("The media ends before its duration: the file is cut short.");
        return;
    }
    client_.engineDidReachEnd();
}

void GStreamerPlayerEngine::fail(const std::string& message) {
    failed_ = true;
    reading_ = false;
    read_ = false;
    stopDeadline();
    if (pipeline_) {
        // A broken stream's threads stop now rather than retry or wait on it.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
    }
    // Told from the run loop, never from inside the caller's call.
    std::weak_ptr<Link> weak = link_;
    NSRunLoop::mainRunLoop().postTask([weak, message] {
        if (auto link = weak.lock(); link && link->engine) {
            link->engine->client_.engineDidFail(message);
        }
    });
}

void GStreamerPlayerEngine::watchBuffering(int percent) {
    const int before = std::exchange(bufferingPercent_, percent);
    if (!read_) {
        return; // the read deadline bounds the wait for the first picture
    }
    if (percent >= 100) {
        stopDeadline();
    } else if (!deadline_ || percent > before) {
        // Each step forward earns the source a new deadline; a trickle makes none.
        stopDeadline();
        startDeadline(kStalledMessage);
    }
}

void GStreamerPlayerEngine::startDeadline(const char* message) {
    std::weak_ptr<Link> weak = link_;
    deadline_ = NSRunLoop::mainRunLoop().addTimer(kReadDeadline, [weak, message] {
        if (auto link = weak.lock(); link && link->engine && !link->engine->failed_) {
            link->engine->deadline_ = 0;
            link->engine->fail(message);
        }
    });
}

void GStreamerPlayerEngine::stopDeadline() {
    if (deadline_) {
        NSRunLoop::mainRunLoop().cancelTimer(deadline_);
        deadline_ = 0;
    }
}
