// An ad's native video on the real pipeline, side by side with GStreamer's playbin built
// plainly (PlainPlaybin, the anchor) on the same clip of ours, in one loop: from the
// page's "src" to "canplaythrough" (the clip read: duration and picture size), and to the
// first picture painted (ours: the ad view's tree painted, whose player layer paints the
// picture under the page; the anchor: the sink's picture painted; both into a picture of
// the same pixels made beforehand). Each side starts
// a fresh pipeline every time; making the ad view is left out of the timing. Wall-clock
// times, since pipelines decode on threads of their own; "vsPlaybin" is what our layers
// cost. And the most memory a second of playing holds beyond what was resident before,
// ours (ad view, player, layer, the view painted as a screen would) and the plain
// pipeline's, as counters.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/video/ZADVideoPlayer.h"
#include "ads/render/video/ZADVideoPlayerZMSGHandler.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "bench/AdBenchWindow.h"
#include "bench/PlainPlaybin.h"
#include "bench/ProcessMemory.h"
#include "bench/SideBySide.h"
#include "platform/avfoundation/AVPlayer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/ViewRenderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr double kWidth = 320;
constexpr double kHeight = 180;

std::string clipFolder() {
    return std::string(MP_BENCH_ADSERVER_DIR) + "/video";
}
std::string clipURL() {
    return "file://" + clipFolder() + "/clip.mp4";
}

// An ad view whose page asks for the clip.
struct VideoAd {
    VideoAd() { adView->videoHost()->addVideoCacheFolder(clipFolder()); }
    void source() {
        handler->handleNotificationAdView(ZADNotification::initWithNameParameters(
                                              "video", {{"action", "src"}, {"src", clipURL()}}),
                                          adView);
    }
    bool canPlayThrough() const {
        return adView->videoHost()->videoPlayer() &&
               adView->videoHost()->videoPlayer()->hasPostedCanPlayThrough();
    }
    bool hasPicture() const {
        return adView->videoHost()->videoPlayer() &&
               adView->videoHost()->videoPlayer()->player()->currentFrame();
    }

    std::shared_ptr<ZADAdView> adView =
        ZADAdView::initEnginePageWithFrame(CGRectMake(0, 0, kWidth, kHeight));
    std::shared_ptr<ZADVideoPlayerZMSGHandler> handler = ZADVideoPlayerZMSGHandler::init();
};

void BM_VideoSourceToCanPlayThrough(benchmark::State& state) {
    AdBenchWindow bench;
    std::unique_ptr<VideoAd> ad;
    std::unique_ptr<PlainPlaybin> plain;
    state.counters["vsPlaybin"] = timeSideBySide(
        state,
        [&] {
            ad->source();
            AdBenchWindow::turnMainContextUntil([&] { return ad->canPlayThrough(); });
        },
        [&] {
            plain = std::make_unique<PlainPlaybin>(clipURL());
            if (!plain->waitUntilReadable() || plain->width() != kWidth) {
                state.SkipWithError("the plain pipeline could not read the clip");
            }
        },
        [&] {
            ad.reset();
            ad = std::make_unique<VideoAd>();
        },
        [&] { plain.reset(); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoSourceToCanPlayThrough)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_VideoSourceToFirstPaintedPicture(benchmark::State& state) {
    AdBenchWindow bench;
    std::unique_ptr<VideoAd> ad;
    std::unique_ptr<PlainPlaybin> plain;
    // Each side paints into a picture of its own made beforehand, of the same pixels: the
    // view's points at the screen's scale.
    const double scale = UIScreen::mainScreen()->scale();
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(kWidth, kHeight), true, scale);
    const CGContextRef context = UIGraphicsGetCurrentContext();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth * scale, kHeight * scale);
    state.counters["vsPlaybin"] = timeSideBySide(
        state,
        [&] {
            ad->source();
            AdBenchWindow::turnMainContextUntil([&] { return ad->hasPicture(); });
            ViewRenderer::renderInContext(*ad->adView, context);
        },
        [&] {
            plain = std::make_unique<PlainPlaybin>(clipURL());
            if (!plain->waitUntilReadable() || !plain->paintCurrentPicture(surface)) {
                state.SkipWithError("the plain pipeline painted no picture");
            }
        },
        [&] {
            ad.reset();
            ad = std::make_unique<VideoAd>();
        },
        [&] { plain.reset(); });
    cairo_surface_destroy(surface);
    UIGraphicsEndImageContext();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoSourceToFirstPaintedPicture)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();

// One second of the clip playing, once, each side (memory, not time).
void BM_VideoPlayingMemory(benchmark::State& state) {
    AdBenchWindow bench;
    // Both sides once before measuring: the libraries and plugins they load stay loaded.
    {
        VideoAd warm;
        warm.source();
        AdBenchWindow::turnMainContextUntil([&] { return warm.canPlayThrough(); });
        PlainPlaybin plain(clipURL());
        plain.waitUntilReadable();
    }
    for (auto _ : state) {
        reportPeakMemory(state, "playing_peak_MB", [] {
            VideoAd ad;
            ad.source();
            ad.adView->videoHost()->videoPlayer()->playNativePlayer();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            AdBenchWindow::turnMainContextUntil([&] {
                benchmark::DoNotOptimize(ViewRenderer::snapshotView(*ad.adView));
                return std::chrono::steady_clock::now() >= end;
            });
        });
        reportPeakMemory(state, "plain_playing_peak_MB", [] {
            PlainPlaybin plain(clipURL());
            plain.waitUntilReadable();
            plain.playFor(1);
        });
    }
}
BENCHMARK(BM_VideoPlayingMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
