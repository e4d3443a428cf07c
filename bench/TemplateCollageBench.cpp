// The template collage of five twelve-megapixel photos, as the editor makes it: the
// photos read at screen size, laid out in style 1, and the collage rendered as the
// finished picture; and a style change alone (the cells rebuilt from loaded photos).
// Beside the collage, libvips doing the same through its own API in the same loop: each
// file shrunk on load to cover its cell at the screen's scale, cut to the cell and put in
// place on a canvas of the finished picture's size ("vsVips", our time over its). The
// collage must have that size (the background view's at the screen's scale), or the
// benchmark fails. "peak_MB" and "vips_peak_MB" are the most each side holds at once in one
// more run, beyond what was resident before it.
#include "app/MixPhotosEditView.h"
#include "app/MixPhotosEditViewController.h"
#include "bench/LargeAlbum.h"
#include "bench/ProcessMemory.h"
#include "bench/SideBySide.h"
#include "platform/base/NSRunLoop.h"
#include "platform/coreimage/VipsRuntime.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/photos/PHAsset.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <benchmark/benchmark.h>
#include <vips/vips8>

#include <cmath>
#include <malloc.h>

namespace {
constexpr size_t kPhotoCount = 5;

struct OpenEditor {
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<MixPhotosEditViewController> editor = MixPhotosEditViewController::init();
};

// Opens an editor on the album's first five photos and waits until they are laid out.
std::unique_ptr<OpenEditor> openEditor() {
    const auto& assets = LargeAlbum::shared().assets();
    auto chosen = std::make_shared<MixPhotosEditViewController::AssetList>(
        assets.begin(), assets.begin() + static_cast<long>(std::min(kPhotoCount, assets.size())));
    auto open = std::make_unique<OpenEditor>();
    open->editor->setSelectedAssets(chosen);
    open->window->setRootViewController(
        UINavigationController::initWithRootViewController(open->editor));
    open->window->makeKeyAndVisible();
    while (open->editor->editViewArr().empty()) {
        NSRunLoop::mainRunLoop().runForSeconds(0.001);
    }
    return open;
}

// Where each photo's cell lies in the finished picture, in its pixels.
struct Cell {
    std::string file;
    int x, y, width, height;
};

// libvips' collage: every photo shrunk on load to cover its cell, cut to it and put in
// place, then the canvas rendered into memory.
void vipsCollage(const std::vector<Cell>& cells, int width, int height) {
    vips::VImage canvas =
        vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3));
    for (const Cell& cell : cells) {
        const vips::VImage photo =
            vips::VImage::thumbnail(cell.file.c_str(), cell.width,
                                    vips::VImage::option()
                                        ->set("height", cell.height)
                                        ->set("crop", VIPS_INTERESTING_CENTRE));
        canvas = canvas.insert(photo, cell.x, cell.y);
    }
    size_t size = 0;
    void* pixels = canvas.write_to_memory(&size);
    benchmark::DoNotOptimize(pixels);
    g_free(pixels);
}

void TemplateCollageFromFivePhotos(benchmark::State& state) {
    NSRunLoop::mainRunLoop();
    VipsRuntime::start();
    LargeAlbum::shared();
    const double scale = UIScreen::mainScreen()->scale();
    // The cells and the picture's size, as the editor lays them out.
    std::vector<Cell> cells;
    int width = 0, height = 0;
    {
        auto open = openEditor();
        const auto& assets = LargeAlbum::shared().assets();
        const auto& views = open->editor->editViewArr();
        for (size_t i = 0; i < views.size() && i < assets.size(); ++i) {
            const CGRect frame = views[i]->frame();
            cells.push_back({assets[i]->filePath(), int(std::lround(frame.origin.x * scale)),
                             int(std::lround(frame.origin.y * scale)),
                             std::max(1, int(std::lround(frame.size.width * scale))),
                             std::max(1, int(std::lround(frame.size.height * scale)))});
        }
        const CGSize bounds = open->editor->backgrandView()->bounds().size;
        width = int(std::lround(bounds.width * scale));
        height = int(std::lround(bounds.height * scale));
    }
    std::shared_ptr<UIImage> collage;
    state.counters["vsVips"] = timeSideBySide(
        state,
        [&] {
            auto open = openEditor();
            collage = open->editor->saveAndGetMixdImage();
        },
        [&] { vipsCollage(cells, width, height); });
    const CGImageRef pixels = collage ? collage->cgImage() : nullptr;
    if (!pixels || int(pixels->width()) != width || int(pixels->height()) != height) {
        state.SkipWithError("the collage does not have the background view's size in pixels");
        return;
    }
    state.counters["photos"] = kPhotoCount;
    state.counters["width"] = width;
    state.counters["height"] = height;
    collage.reset();
    // One more run of each side, untimed: what it holds at once beyond what was resident
    // before it (not the process's lifetime peak, which the album's making sets). The
    // allocator first gives back what the timed runs freed, or the run would reuse it
    // unseen.
    ::malloc_trim(0);
    reportPeakMemory(state, "peak_MB", [&] {
        auto open = openEditor();
        benchmark::DoNotOptimize(open->editor->saveAndGetMixdImage());
    });
    ::malloc_trim(0);
    reportPeakMemory(state, "vips_peak_MB", [&] { vipsCollage(cells, width, height); });
}
BENCHMARK(TemplateCollageFromFivePhotos)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void TemplateStyleChange(benchmark::State& state) {
    NSRunLoop::mainRunLoop();
    LargeAlbum::shared();
    auto open = openEditor();
    long row = 0;
    for (auto _ : state) {
        row = (row + 1) % 6;
        open->editor->collectionViewDidSelectItemAtIndexPath(
            *open->editor->mixStyleCollection(), NSIndexPath::indexPathForItemInSection(row, 0));
    }
}
BENCHMARK(TemplateStyleChange)->Unit(benchmark::kMillisecond);
} // namespace
