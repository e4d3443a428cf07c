// Opening the image editor on a 12-megapixel photo: from the camera's JPEG bytes to the
// editor on screen (decoded, copied, presented, its bars, menu and fitted picture laid
// out) and drawn once at the screen's scale. Beside it, in the same loop, what the editor
// needs of the picture done by libvips: the whole picture decoded into memory (the tools
// work on it) and a copy of it at the screen's width in pixels (what is shown). The
// "vsVips" counter is ours over theirs.
#include "bench/PhotoLikeImage.h"
#include "bench/SideBySide.h"
#include "editor/EditorClasses.h"
#include "editor/PEImageEditor.h"
#include "platform/base/NSRunLoop.h"
#include "platform/coreimage/VipsRuntime.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"

#include <benchmark/benchmark.h>
#include <vips/vips8>

namespace {
constexpr size_t kWidth = 4000, kHeight = 3000;

const std::vector<uint8_t>& cameraJpeg() {
    static const auto bytes = photoLikeJpeg(kWidth, kHeight, false);
    return bytes;
}

void BM_ImageEditorOpen(benchmark::State& state) {
    NSRunLoop::mainRunLoop();
    registerEditorClasses();
    VipsRuntime::start();
    const auto& jpeg = cameraJpeg();
    const auto screen = UIScreen::mainScreen();
    const int pixelWidth = static_cast<int>(screen->bounds().size.width * screen->scale());
    auto window = UIWindow::initWithFrame(screen->bounds());
    auto root = UIViewController::init();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    const double ratio = timeSideBySide(
        state,
        [&] {
            auto editor = PEImageEditor::initWithImage(UIImage::imageWithData(jpeg));
            root->presentViewControllerAnimatedCompletion(editor, false, nullptr);
            benchmark::DoNotOptimize(ViewRenderer::snapshotWindow(*window, screen->scale()));
            editor->dismissViewControllerAnimatedCompletion(false, nullptr);
        },
        [&] {
            const vips::VImage whole = vips::VImage::new_from_buffer(jpeg.data(), jpeg.size(), "");
            size_t size = 0;
            void* pixels = whole.write_to_memory(&size);
            const vips::VImage decoded = vips::VImage::new_from_memory(
                pixels, size, whole.width(), whole.height(), whole.bands(), VIPS_FORMAT_UCHAR);
            const vips::VImage screenCopy = decoded.resize(double(pixelWidth) / whole.width());
            size_t screenSize = 0;
            void* screenPixels = screenCopy.write_to_memory(&screenSize);
            benchmark::DoNotOptimize(screenPixels);
            g_free(screenPixels);
            g_free(pixels);
        });
    state.counters["vsVips"] = ratio;
    state.counters["megapixels"] = double(kWidth * kHeight) / 1e6;
}
BENCHMARK(BM_ImageEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
