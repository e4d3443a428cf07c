// GStreamer's playbin built plainly, as a program would without our player: the anchor the
// video benchmarks measure our player against. The same elements as our engine (playbin,
// a sink keeping the last picture as opaque 32-bit pixels, a sink that only keeps time for
// the sound), driven by blocking on its bus instead of the run loop.
#pragma once

#include <string>

typedef struct _GstElement GstElement;
typedef struct _cairo_surface cairo_surface_t;

class PlainPlaybin {
public:
    // Starts reading the media at `uri`, paused at its start.
    explicit PlainPlaybin(const std::string& uri);
    ~PlainPlaybin();
    PlainPlaybin(const PlainPlaybin&) = delete;
    PlainPlaybin& operator=(const PlainPlaybin&) = delete;

    // Waits until the media has been read and its first picture decoded, then reads its
    // duration and picture size; false when it could not be played.
    bool waitUntilReadable();
    double duration() const { return duration_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Paints the picture shown now into `surface`, scaled to fill it; false without one.
    bool paintCurrentPicture(cairo_surface_t* surface) const;
    // Plays, and returns after `seconds` of playback or at the end.
    void playFor(double seconds);

private:
    GstElement* pipeline_ = nullptr;
    GstElement* videoSink_ = nullptr;
    double duration_ = 0;
    int width_ = 0;
    int height_ = 0;
};
