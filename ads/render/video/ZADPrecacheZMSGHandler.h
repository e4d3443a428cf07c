// The handler of "precache": the page has a video file downloaded ahead of its playing,
// into a folder of its own under the engine's temporary folder, and hears of the download
// as "onPrecacheEvent" messages ("precacheProgress", "precacheComplete",
// "precacheCanceled", each with the bytes loaded, the announced total, the source and the
// cached file's URL). "src" starts the one download of the page (the same source again
// while it runs hears its end, once it completed hears that end again; any other source is
// cancelled at once); "abort", whatever its value, stops it, deletes the file and lets a
// new download start. Every "src" ends in "precacheComplete" or "precacheCanceled" naming
// it: one that names no web address (a relative path, "ftp:", "javascript:") is cancelled
// at once, and so a page that floods sources has one download at a time.
//
// The download and its file belong to the page that asked: a download that fails or is
// stopped deletes its partial file at once (and a new "src" may start another), and the
// next page of the ad view (a refreshing banner's next ad) starts with none, the last
// one's stopped and its file deleted. Whatever is left goes with the handler.
//
// A server and a page are not trusted with the disk:
// - the file's name is the server's suggested name reduced to a plain name in that folder
//   (safeFileName);
// - a download stops, as cancelled, beyond kMaximumDownloadBytes or kDownloadDeadline
//   seconds, when its answer is no success, or when its file cannot be made or written;
// - progress messages are not sent faster than the main thread hands them on (one waits
//   at most, and tells the bytes loaded when it is sent), nor more often than once in
//   kProgressIntervalMilliseconds: a page's script costs more than a piece of the file.
//
// The messages come on the main thread; the download's own events on the handler's serial
// queue, where the file is written; the page's messages leave from the main thread.
#pragma once

#include "ads/base/ZADDeadline.h"
#include "ads/render/zmsg/ZADZMSGHandler.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSURLConnectionDataDelegate.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NSURL;
class NSURLConnection;

class ZADPrecacheZMSGHandler : public ZADZMSGHandler, public NSURLConnectionDataDelegate {
    NS_OBJECT(ZADPrecacheZMSGHandler)
public:
    // A video an ad precaches is a few megabytes; a larger answer is no ad's video.
    static constexpr size_t kMaximumDownloadBytes = size_t{64} << 20;
    // From the start to the end of a download, in seconds: a slow link still brings the
    // largest file in this time, an answer that only trickles does not hold a file open.
    static constexpr double kDownloadDeadline = 600;
    // The least time between two progress messages after the first.
    static constexpr uint64_t kProgressIntervalMilliseconds = 100;
    // The name of the file when the server's suggestion leaves nothing usable.
    static constexpr const char* kFallbackFileName = "video";

    static std::shared_ptr<ZADPrecacheZMSGHandler> init() { return make<ZADPrecacheZMSGHandler>(); }
    // Stops a download and deletes its file.
    ~ZADPrecacheZMSGHandler() override;

    const ActionTable& actionBlockDictionary() const override;
    void adViewDidReceivePrecacheNotification(const std::shared_ptr<ZADAdView>& adView,
                                              const Parameters& parameters);

    // Starts the download of the source, unless there is none or one has started.
    void preload();
    // Stops the download, deletes its file, and tells the page "precacheCanceled".
    void abort();
    // Stops the download and deletes its file; the bytes it had written.
    int64_t lastBytesAfterCleanUp();
    // Tells the remembered ad view's page, now.
    void dispatchPrecacheEventWithBytesLoadedTotalBytesEvent(int64_t bytesLoaded,
                                                             int64_t totalBytes,
                                                             const std::string& event,
                                                             const std::string& cachedSource);

    // The last component of `suggested` (after any "/" or "\"), without control
    // characters, at most 255 bytes, never "." or ".."; kFallbackFileName when nothing
    // is left.
    static std::string safeFileName(const std::string& suggested);

    const std::shared_ptr<NSURL>& sourceURL() const { return sourceURL_; }
    bool hasStartedPreloading() const { return hasStartedPreloading_; }
    // The cached file's path while a download has one; empty otherwise. Main thread, not
    // while a download runs.
    std::string cachedFilePath() const;

protected:
    ZADPrecacheZMSGHandler() = default;

private:
    // The download's events, on the handler's queue.
    void connectionDidReceiveResponse(NSURLConnection& connection,
                                      const std::shared_ptr<NSURLResponse>& response) override;
    void connectionDidReceiveData(NSURLConnection& connection,
                                  const std::vector<uint8_t>& data) override;
    void connectionDidFinishLoading(NSURLConnection& connection) override;
    void connectionDidFailWithError(NSURLConnection& connection,
                                    const std::shared_ptr<NSError>& error) override;

    // Main thread: the download's connection stops and its events end (a running one
    // finishes first); those on their way to the main thread are dropped.
    void stopDownloadEvents();
    // Main thread: the ad view's page is replaced; its download ends without a word.
    void pageDidEnd();
    // Tells the page that its "src" of `source` is not downloaded, and the log why.
    void refuseSource(const std::string& source, const char* why);
    void postPageEvent(int64_t bytesLoaded, int64_t totalBytes, const std::string& event,
                       const std::string& source, const std::string& cachedSource);
    // Makes the cache file for the response's name; false when it cannot be made.
    bool prepareCacheFileNamed(const std::string& suggestedName);
    // Ends the download on the queue: the connection stops, the page hears "cancelled".
    void cancelDownload(NSURLConnection& connection, const char* why);
    // Queue: hands an event of this download to the main thread.
    void postEvent(int64_t bytesLoaded, const char* event);
    // Queue: a progress message, unless one is already on its way.
    void postProgress();
    void closeCacheFile();
    // Closes and deletes the cache file and its folder (the queue's fields).
    void deleteCacheFile();

    // Main thread.
    std::weak_ptr<ZADAdView> adView_;
    std::shared_ptr<NSURL> sourceURL_;
    bool hasStartedPreloading_ = false;
    // The page's download's end once it completed: told again to a "src" after it.
    struct Completion {
        int64_t bytesLoaded = 0;
        int64_t totalBytes = 0;
        std::string source;
        std::string cachedSource;
    };
    std::optional<Completion> completion_;
    std::shared_ptr<NSURLConnection> preloadConnection_;
    dispatch_queue_t cacheOperationQueue_;
    ZADDeadline deadline_;
    // Counts the downloads started; events of an earlier one are dropped. Written on the
    // main thread only while no download event runs.
    uint64_t downloadNumber_ = 0;
    int64_t reportedProgressBytes_ = 0;
    uint64_t lastProgressTime_ = 0;

    // The download's, written on the queue (and by the clean-up once the queue is idle).
    std::string cacheFolder_;
    std::string cachedURLString_;
    int cacheFile_ = -1;
    int64_t expectedDataLength_ = -1;
    int64_t bytesWritten_ = 0;

    // Between the queue and the main thread.
    std::atomic<int64_t> progressBytes_ = 0;
    std::atomic<bool> progressEventPending_ = false;
};
