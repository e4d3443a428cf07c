// An ad page's precache of a 50 MB video from our ad server in-process on loopback: from
// the page's "precache" message to its "precacheComplete" on the main thread, through the
// engine's URL connection streaming the body to the handler's queue, the file written
// there and the page's progress messages sent to a real web view. Side by side with the
// anchor: libcurl downloading the same URL into a file of its own, blocking, on its own
// handle (what a program that only wants the file would do).
// Wall-clock times; "vsCurl" is our time over the anchor's (under 1.25 means at least 0.8
// of curl's rate); "MB/s" is ours.
#include "AdBenchWindow.h"
#include "SideBySide.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/video/ZADPrecacheZMSGHandler.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "adserver/AdServer.h"
#include "adserver/AdServerThread.h"
#include "platform/base/NSRunLoop.h"
#include "platform/foundation/PlistValue.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr size_t kVideoBytes = size_t{50} << 20;

// Our ad server with a folder holding one 50 MB "video", made once for the process.
struct VideoServer {
    std::filesystem::path folder;
    std::unique_ptr<AdServerThread> server;
    std::string url;
};

const VideoServer* videoServer(benchmark::State& state) {
    static const auto made = [] {
        auto video = std::make_unique<VideoServer>();
        video->folder = std::filesystem::temp_directory_path() / "mixphotos-bench-video";
        std::filesystem::create_directories(video->folder);
        const auto file = video->folder / "large.mp4";
        if (!std::filesystem::exists(file) || std::filesystem::file_size(file) != kVideoBytes) {
            std::ofstream out(file, std::ios::binary);
            std::string block(1 << 20, '\0');
            for (size_t i = 0; i < block.size(); ++i) {
                block[i] = static_cast<char>(i * 31 % 251);
            }
            for (size_t written = 0; written < kVideoBytes; written += block.size()) {
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
        }
        const std::filesystem::path adserver = MP_BENCH_ADSERVER_DIR;
        auto started = AdServerThread::start(
            {adserver / "site", adserver / "inventory", {}, "127.0.0.1", {}, video->folder});
        if (!started.hasError()) {
            video->server = std::move(started).value();
            video->url = video->server->baseURL() + AdServer::kVideoPath + "/large.mp4";
        }
        return video;
    }();
    if (!made->server) {
        state.SkipWithError("our ad server with the video does not run");
        return nullptr;
    }
    return made.get();
}

// An ad view that also notes the last precache event its page was sent.
class WatchedAdView : public ZADAdView {
public:
    static std::shared_ptr<WatchedAdView> initWithFrame(const CGRect& frame) {
        auto view = make<WatchedAdView>();
        view->setUp(frame);
        return view;
    }
    void
    postJSNotificationUserInfo(const std::string& name,
                               const std::optional<PlistValue::Dictionary>& userInfo) override {
        if (name == "onPrecacheEvent" && userInfo && userInfo->contains("event")) {
            lastEvent = userInfo->at("event").stringValue();
        }
        ZADAdView::postJSNotificationUserInfo(name, userInfo);
    }
    WatchedAdView() = default;

    std::string lastEvent;
};

size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// The anchor: the URL into a file, as curl -o does.
size_t curlDownload(const std::string& url, const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
    const bool loaded = curl_easy_perform(easy) == CURLE_OK;
    curl_easy_cleanup(easy);
    std::fclose(file);
    const size_t bytes = loaded ? std::filesystem::file_size(path) : 0;
    std::filesystem::remove(path);
    return bytes;
}

void BM_PrecacheVideo(benchmark::State& state) {
    const auto* video = videoServer(state);
    if (!video) {
        return;
    }
    AdBenchWindow stage;
    auto adView = WatchedAdView::initWithFrame(CGRectMake(0, 0, 320, 480));
    // The page answers once loaded: its messages are run as they come.
    adView->loadHTMLStringBaseURL("<html><body>video</body></html>", nullptr);
    AdBenchWindow::turnMainContextUntil([&] { return !adView->isLoading(); });
    bool allComplete = true;
    size_t curlBytes = 0;
    state.counters["vsCurl"] = timeSideBySide(
        state,
        [&] {
            adView->lastEvent.clear();
            auto handler = ZADPrecacheZMSGHandler::init();
            handler->handleNotificationAdView(
                ZADNotification::initWithNameParameters("precache", {{"src", video->url}}), adView);
            AdBenchWindow::turnMainContextUntil([&] {
                return adView->lastEvent == "precacheComplete" ||
                       adView->lastEvent == "precacheCanceled";
            });
            allComplete = allComplete && adView->lastEvent == "precacheComplete" &&
                          std::filesystem::file_size(handler->cachedFilePath()) == kVideoBytes;
        },
        [&] { curlBytes = curlDownload(video->url, video->folder / "anchor.mp4"); });
    if (!allComplete || curlBytes != kVideoBytes) {
        state.SkipWithError("a download did not complete");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kVideoBytes));
}
BENCHMARK(BM_PrecacheVideo)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

} // namespace
