// What showing one banner adds to the memory of the program and the processes it started,
// beside what a bare WebKitGTK view showing the same creative adds ("vsBareView": ours over
// the bare view's, for the proportional share and for the private pages), and beside such a
// view painting in software as ours do ("vsSoftwareBareView"), which leaves the engine's own
// cost alone in the gap. Each side is measured in a process of its own, started from this
// program: its tree's figures once the surroundings are set up (display, ad server, the
// engine's classes, the window: the app without ads), and again once the side has shown the
// creative. In one process the side measured second would find the libraries' pages already
// counted for the first. The creative is the banner unit's, fetched from our ad server by its
// URL; each side ends once the creative's pixels have been painted and the tree's figures
// hold still.
#include "AdBenchWindow.h"
#include "AdEngineOnServer.h"
#include "BannerArrival.h"
#include "PlainWebKitView.h"
#include "ProcessTreeMemory.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Set in a measuring process: "engine", "bare" or "software-bare", a colon, and the file that
// takes its figures.
constexpr const char* kProbeVariable = "MP_BANNER_MEMORY_PROBE";
constexpr const char* kProbeBenchmark = "BannerMemoryProbe";

// The tree's figures once they hold still, the main loop turning meanwhile. A web process
// goes on setting itself up after its first picture (a bare view's doubles, from about 40 MB
// to 80 MB, within the next second as its window is composited), and a process started just
// before may still be loading its libraries: figures read at once catch each side at its own
// point of that, which made one run's ratio half the next one's. Still means two periods in a
// row with every figure within kStillMB; after kMostPeriods the last figures stand.
ProcessTreeMemory settledTree() {
    constexpr double kStillMB = 0.5;
    constexpr guint kPeriodMilliseconds = 500;
    constexpr int kStillPeriods = 2;
    constexpr int kMostPeriods = 30;
    ProcessTreeMemory last = ProcessTreeMemory::now();
    int still = 0;
    for (int period = 0; period < kMostPeriods && still < kStillPeriods; ++period) {
        bool due = false;
        g_timeout_add(
            kPeriodMilliseconds,
            [](gpointer flag) {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &due);
        AdBenchWindow::turnMainContextUntil([&] { return due; });
        ProcessTreeMemory next = ProcessTreeMemory::now();
        const auto was = last.total();
        const auto is = next.total();
        const bool unchanged = was.processes == is.processes &&
                               std::abs(was.pssMB - is.pssMB) < kStillMB &&
                               std::abs(was.privateMB - is.privateMB) < kStillMB;
        still = unchanged ? still + 1 : 0;
        last = std::move(next);
    }
    return last;
}

// The engine's banner loaded and its page painted.
bool showBanner(AdBenchWindow& app) {
    auto arrival = std::make_shared<BannerArrival>();
    auto banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
    banner->setAdUnitID("default");
    banner->setRootViewController(app.root());
    banner->setDelegate(arrival);
    banner->setFrame(CGRectMake(0, 0, 320, 50));
    app.window()->addSubview(banner);
    banner->loadRequest(ZADRequest::request());
    AdBenchWindow::turnMainContextUntil([&] { return arrival->arrived; });
    auto webView = banner->adView() ? banner->adView()->webView() : nullptr;
    if (!arrival->received || !webView) {
        return false;
    }
    AdBenchWindow::turnMainContextUntil([&] { return webView->pageSnapshot() != nullptr; });
    return true;
}

// The measuring process's one run: the surroundings, its tree's figures, the side asked
// for, the figures again, the difference written out. The views stay until the process
// ends, so that nothing is let go before the figures are read.
void BannerMemoryProbe(benchmark::State& state, std::string side, std::string out) {
    static AdEngineOnServer* engine = new AdEngineOnServer(state);
    static AdBenchWindow* app = new AdBenchWindow();
    static PlainWebKitView* bare = nullptr;
    if (!engine->failure().empty()) {
        state.SkipWithError(engine->failure().c_str());
        return;
    }
    for (auto _ : state) {
        const ProcessTreeMemory before = settledTree();
        bool shown = false;
        if (side == "engine") {
            shown = showBanner(*app);
        } else {
            const double scale = UIScreen::mainScreen()->scale();
            // A context of its own: the engine's network process is its own too, and an
            // app without web views has none.
            bare = new PlainWebKitView(std::filesystem::path(out).parent_path() / "data");
            if (side == "software-bare") {
                bare->paintInSoftware();
            }
            bare->resize(int(320 * scale), int(50 * scale), scale);
            bare->loadURI(engine->server().baseURL() + "/ads?slotname=default&sz=320x50");
            shown = bare->snapshotPixel(int(12 * scale), int(25 * scale)) != 0;
        }
        if (!shown) {
            state.SkipWithError("the creative was not shown");
            return;
        }
        const auto added = settledTree().addedSince(before);
        std::ofstream(out) << added.pssMB << ' ' << added.privateMB << ' ' << added.processes
                           << '\n';
    }
}

// What `side` adds, measured in a process of this program of its own; nothing when that
// failed.
std::optional<ProcessTreeMemory::Figures> measureInOwnProcess(const std::string& side) {
    gchar* folder = g_dir_make_tmp("banner-memory-XXXXXX", nullptr);
    if (!folder) {
        return std::nullopt;
    }
    const std::string out = std::string(folder) + "/figures";
    const std::string filter = std::string("--benchmark_filter=^") + kProbeBenchmark + "/";
    gchar* argv[] = {const_cast<gchar*>("/proc/self/exe"), const_cast<gchar*>(filter.c_str()),
                     nullptr};
    gchar** env =
        g_environ_setenv(g_get_environ(), kProbeVariable, (side + ":" + out).c_str(), TRUE);
    gint status = 0;
    const bool ran =
        g_spawn_sync(nullptr, argv, env,
                     GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                     nullptr, nullptr, nullptr, &status, nullptr) &&
        g_spawn_check_wait_status(status, nullptr);
    g_strfreev(env);
    std::optional<ProcessTreeMemory::Figures> added;
    std::ifstream figures(out);
    ProcessTreeMemory::Figures read;
    if (ran && figures >> read.pssMB >> read.privateMB >> read.processes) {
        added = read;
    }
    std::filesystem::remove_all(folder);
    g_free(folder);
    return added;
}

void BM_BannerMemoryVsBareView(benchmark::State& state) {
    std::optional<ProcessTreeMemory::Figures> engine, bare, softwareBare;
    for (auto _ : state) {
        engine = measureInOwnProcess("engine");
        bare = measureInOwnProcess("bare");
        softwareBare = measureInOwnProcess("software-bare");
    }
    if (!engine || !bare || !softwareBare) {
        state.SkipWithError("a measuring process failed");
        return;
    }
    state.counters["oursPssMB"] = engine->pssMB;
    state.counters["barePssMB"] = bare->pssMB;
    state.counters["oursPrivateMB"] = engine->privateMB;
    state.counters["barePrivateMB"] = bare->privateMB;
    state.counters["oursProcesses"] = engine->processes;
    state.counters["bareProcesses"] = bare->processes;
    state.counters["vsBareViewPss"] = engine->pssMB / bare->pssMB;
    state.counters["vsBareViewPrivate"] = engine->privateMB / bare->privateMB;
    state.counters["softwareBarePssMB"] = softwareBare->pssMB;
    state.counters["softwareBarePrivateMB"] = softwareBare->privateMB;
    state.counters["vsSoftwareBareViewPss"] = engine->pssMB / softwareBare->pssMB;
    state.counters["vsSoftwareBareViewPrivate"] = engine->privateMB / softwareBare->privateMB;
}

// The measuring processes' benchmark exists only in them.
const bool registered = [] {
    const char* probe = std::getenv(kProbeVariable);
    if (probe) {
        const std::string value = probe;
        const size_t colon = value.find(':');
        benchmark::RegisterBenchmark(kProbeBenchmark, BannerMemoryProbe, value.substr(0, colon),
                                     value.substr(colon + 1))
            ->Iterations(1);
    } else {
        benchmark::RegisterBenchmark("BM_BannerMemoryVsBareView", BM_BannerMemoryVsBareView)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    return true;
}();

} // namespace
