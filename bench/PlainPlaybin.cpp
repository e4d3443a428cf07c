/*
 * Builds a playbin whose appsink keeps only the newest BGRx picture and whose fakesink paces sound
 * by the clock, then drives it by blocking on its bus. The constructor leaves it prerolling in
 * PAUSED, and waitUntilReadable must come next to read duration and size. paintCurrentPicture
 * draws the appsink's last sample onto a Cairo surface, and playFor plays until a timeout, the end
 * or an error.
 */
#include "PlainPlaybin.h"

#include <cairo.h>
#include <gst/gst.h>
#include <gst/video/video.h>

PlainPlaybin::PlainPlaybin(const std::string& uri) {
    gst_init(nullptr, nullptr);
    pipeline_ = gst_element_factory_make("playbin", nullptr);
    videoSink_ = gst_element_factory_make("appsink", nullptr);
    GstElement* audioSink = gst_element_factory_make("fakesink", nullptr);
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    // One buffer kept and older ones dropped, so decoding never waits for a reader; EOS is not
    // held back for unread buffers.
    g_object_set(videoSink_, "caps", caps, "max-buffers", 1u, "drop", TRUE, "wait-on-eos", FALSE,
                 nullptr);
    gst_caps_unref(caps);
    g_object_set(audioSink, "sync", TRUE, nullptr);
    // Our own reference, dropped in the destructor, keeps the sink usable by paintCurrentPicture.
    gst_object_ref(videoSink_);
    // Video and audio with playbin's own volume, as our engine asks (no subtitles, no
    // colour balance or deinterlacing stages).
    g_object_set(pipeline_, "uri", uri.c_str(), "video-sink", videoSink_, "audio-sink", audioSink,
                 "flags", 0x1 | 0x2 | 0x10, nullptr);
    // Going to PAUSED starts the asynchronous preroll whose ASYNC_DONE waitUntilReadable waits
    // for.
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
}

PlainPlaybin::~PlainPlaybin() {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(videoSink_);
    gst_object_unref(pipeline_);
}

bool PlainPlaybin::waitUntilReadable() {
    GstBus* bus = gst_element_get_bus(pipeline_);
    // Blocks with no timeout until preroll finishes or fails; a null message counts as failure.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
    const bool read = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE;
    if (message) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    if (!read) {
        return false;
    }
    gint64 nanoseconds = 0;
    // Nanoseconds to seconds, e.g. 2,500,000,000 gives 2.5; left at 0 when the query fails.
    if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &nanoseconds)) {
        duration_ = static_cast<double>(nanoseconds) / GST_SECOND;
    }
    GstPad* pad = nullptr;
    // The pad of video stream 0 comes back with a reference, or null without video, which leaves
    // width and height at 0.
    g_signal_emit_by_name(pipeline_, "get-video-pad", 0, &pad);
    if (pad) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            GstVideoInfo info;
            if (gst_video_info_from_caps(&info, caps)) {
                width_ = info.width;
                height_ = info.height;
            }
            gst_caps_unref(caps);
        }
        gst_object_unref(pad);
    }
    return true;
}

bool PlainPlaybin::paintCurrentPicture(cairo_surface_t* surface) const {
    GstSample* sample = nullptr;
    g_object_get(videoSink_, "last-sample", &sample, nullptr);
    if (!sample) {
        return false;
    }
    GstVideoInfo info;
    GstVideoFrame frame;
    bool painted = false;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        // Wraps the mapped plane without copying; on a little-endian machine RGB24 reads BGRx
        // bytes as the same pixels, ignoring the padding byte.
        cairo_surface_t* picture = cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), CAIRO_FORMAT_RGB24,
            info.width, info.height, GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
        cairo_t* cr = cairo_create(surface);
        // Stretches to the surface, e.g. 1280x720 onto 320x180 scales by 0.25 each way; the aspect
        // ratio is not kept.
        cairo_scale(cr, double(cairo_image_surface_get_width(surface)) / info.width,
                    double(cairo_image_surface_get_height(surface)) / info.height);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(picture);
        // Unmapped only after the wrapping surface is gone, since that surface pointed into the
        // frame.
        gst_video_frame_unmap(&frame);
        painted = true;
    }
    gst_sample_unref(sample);
    return painted;
}

void PlainPlaybin::playFor(double seconds) {
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline_);
    if (GstMessage* message =
            gst_bus_timed_pop_filtered(bus, static_cast<GstClockTime>(seconds * GST_SECOND),
                                       GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}
