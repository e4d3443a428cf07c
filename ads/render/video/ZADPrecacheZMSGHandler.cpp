/*
 * Downloads one web source per page into a private temporary file and reports to the page through
 * "onPrecacheEvent". A "precache" message starts a download, replays a finished one, refuses a
 * second source, or aborts. Connection events run on a serial queue, which writes the file and
 * hands each page event to the main thread tagged with a download number. stopDownloadEvents
 * raises that number, so stale events are dropped. An abort, the deadline and the page's end share
 * one stop-and-delete path; destruction cancels the connection and deletes the file.
 */
#include "ads/render/video/ZADPrecacheZMSGHandler.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/signals/NSURLRequest+ZADNSURLRequestUtilities.h"
#include "ads/signals/ZADDevice.h"
#include "platform/base/Check.h"
#include "platform/base/FileWriteScope.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/foundation/NSUUID.h"
#include "platform/uikit/WeakAction.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace ZADNSURLRequestUtilities;
using namespace ZADNSURLUtilities;

namespace {
constexpr const char* kPrecacheQueueLabel = "com.zivido.vazer.precache";
// Longest file name kept, in bytes; safeFileName cuts longer names to this.
constexpr size_t kLongestFileName = 255;
} // namespace

ZADPrecacheZMSGHandler::~ZADPrecacheZMSGHandler() {
    // Nothing of the download runs any more: its events hold the handler while they run.
    if (preloadConnection_) {
        preloadConnection_->cancel();
    }
    deleteCacheFile();
}

const ZADZMSGHandler::ActionTable& ZADPrecacheZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table{
        {"precache", action(&ZADPrecacheZMSGHandler::adViewDidReceivePrecacheNotification)}};
    return table;
}

void ZADPrecacheZMSGHandler::adViewDidReceivePrecacheNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    // The first ad view that sends a message is kept weakly, and is replaced only after it has
    // gone.
    if (!adView_.lock()) {
        adView_ = adView;
    }
    const std::string* source = valueForKey(parameters, "src");
    auto url = source ? NSURL::URLWithString(*source) : nullptr;
    // Only a web address is downloaded; a text that does not parse gives no URL and is refused
    // below like any other non-web source.
    const bool webSource = url && zad_isWebURL(*url);
    // Presence counts: "abort=0" aborts too.
    if (valueForKey(parameters, "abort")) {
        // An abort names its source only when that source is a web address; otherwise the canceled
        // event carries whatever source was already kept.
        if (webSource) {
            sourceURL_ = std::move(url);
        }
        // Stops any running download, deletes its file and tells the page how many bytes it had,
        // even when nothing ran.
        abort();
    } else if (source && !webSource) {
        refuseSource(*source, "a source that is no web address is not downloaded");
    } else if (source && completion_) {
        // The page's one download is done: the same source hears its end again.
        if (url->absoluteString() == completion_->source) {
            postPageEvent(completion_->bytesLoaded, completion_->totalBytes, "precacheComplete",
                          completion_->source, completion_->cachedSource);
        } else {
            refuseSource(*source, "a page downloads one source");
        }
    } else if (source && hasStartedPreloading_) {
        // The running download ends naming its own source, which hears it then.
        if (!sourceURL_ || url->absoluteString() != sourceURL_->absoluteString()) {
            refuseSource(*source, "a page downloads one source");
        }
    } else if (source) {
        sourceURL_ = std::move(url);
        preload();
    }
}

void ZADPrecacheZMSGHandler::refuseSource(const std::string& source, const char* why) {
    // The log is rate-limited, but the page hears each refusal while the ad view exists.
    if (logLimiter().admit()) {
        NSLog("ZADPrecacheZMSGHandler: %@", why);
    }
    // A total of -1 and an empty cached source mark a refusal here: nothing was downloaded.
    postPageEvent(0, -1, "precacheCanceled", source, "");
}

void ZADPrecacheZMSGHandler::preload() {
    // Does nothing without a source or while a download already runs, so a page has one download
    // at a time.
    if (!sourceURL_ || hasStartedPreloading_) {
        return;
    }
    if (!cacheOperationQueue_) {
        cacheOperationQueue_ = dispatch_queue_create(kPrecacheQueueLabel, DISPATCH_QUEUE_SERIAL);
    }
    auto request = zad_requestForURLDataHeadersType(sourceURL_, std::nullopt, {}, std::nullopt);
    request->setMaximumBodySize(kMaximumDownloadBytes);
    // The new number makes events left over from an earlier download fail their number check; the
    // progress counters start from zero.
    ++downloadNumber_;
    progressEventPending_ = false;
    progressBytes_ = 0;
    reportedProgressBytes_ = 0;
    lastProgressTime_ = 0;
    // Created without starting, so the delegate queue is set first and every connection event runs
    // on the serial queue, one after another.
    preloadConnection_ = NSURLConnection::initWithRequestDelegateStartImmediately(
        request,
        std::static_pointer_cast<NSURLConnectionDataDelegate>(self<ZADPrecacheZMSGHandler>()),
        false);
    preloadConnection_->setDelegateQueue(cacheOperationQueue_);
    preloadConnection_->start();
    hasStartedPreloading_ = true;
    if (auto adView = adView_.lock()) {
        // The video host calls this when the page ends, which stops the download and deletes its
        // file; the weak call does nothing once the handler is gone.
        adView->videoHost()->setPrecacheCleanUp(
            weakCall(weakSelf<ZADPrecacheZMSGHandler>(), [](auto& self) { self.pageDidEnd(); }));
    }
    // A download still running after kDownloadDeadline is aborted; the end and cancel events stop
    // this timer.
    deadline_.startWithIntervalAction(
        kDownloadDeadline, weakCall(weakSelf<ZADPrecacheZMSGHandler>(), [](auto& self) {
            NSLog("ZADPrecacheZMSGHandler: a download took longer than %@ s and was stopped",
                  kDownloadDeadline);
            self.abort();
        }));
}

void ZADPrecacheZMSGHandler::abort() {
    stopDownloadEvents();
    // Copied before lastBytesAfterCleanUp clears them, so the page hears about the download as it
    // was; the returned byte count is read before it is zeroed.
    const std::string cachedSource = cachedURLString_;
    const int64_t expected = expectedDataLength_;
    const int64_t bytes = lastBytesAfterCleanUp();
    dispatchPrecacheEventWithBytesLoadedTotalBytesEvent(bytes, expected, "precacheCanceled",
                                                        cachedSource);
}

void ZADPrecacheZMSGHandler::stopDownloadEvents() {
    // Must run on the main thread; called on the handler's own serial queue, the dispatch_sync
    // below would wait on itself forever.
    DCHECK_ON_MAIN_THREAD();
    deadline_.stop();
    if (preloadConnection_) {
        preloadConnection_->cancel();
        preloadConnection_.reset();
    }
    if (cacheOperationQueue_) {
        // An event that was running when the connection stopped finishes first; those
        // queued behind it hear nothing.
        dispatch_sync(cacheOperationQueue_, [] {});
    }
    // Events of this download already on their way to the main thread are dropped.
    ++downloadNumber_;
}

void ZADPrecacheZMSGHandler::pageDidEnd() {
    // The page's end tells it nothing: the bytes are discarded and the source is forgotten, so a
    // later "abort" names no source.
    lastBytesAfterCleanUp();
    sourceURL_.reset();
}

// Events stop before the file is deleted, so no running write outlives the file, and the byte
// count is read before it is zeroed.
int64_t ZADPrecacheZMSGHandler::lastBytesAfterCleanUp() {
    stopDownloadEvents();
    const int64_t bytes = bytesWritten_;
    deleteCacheFile();
    expectedDataLength_ = -1;
    bytesWritten_ = 0;
    // Clearing these lets a new "src" start another download and forgets a finished one.
    hasStartedPreloading_ = false;
    completion_.reset();
    return bytes;
}

void ZADPrecacheZMSGHandler::deleteCacheFile() {
    closeCacheFile();
    // An empty folder means no file was made, or it was already deleted, so a second call only
    // clears the strings.
    if (!cacheFolder_.empty()) {
        // Through the home's own folders only: never through a link put in place of one.
        const std::filesystem::path folder(cacheFolder_);
        HomeFolder(folder.parent_path().string()).removeTree(folder.filename().string());
    }
    cacheFolder_.clear();
    cachedURLString_.clear();
}

std::string ZADPrecacheZMSGHandler::cachedFilePath() const {
    // The file URL kept as text is turned back into a path; with no file the path is empty.
    auto url = cachedURLString_.empty() ? nullptr : NSURL::URLWithString(cachedURLString_);
    return url ? url->path() : std::string();
}

void ZADPrecacheZMSGHandler::dispatchPrecacheEventWithBytesLoadedTotalBytesEvent(
    int64_t bytesLoaded, int64_t totalBytes, const std::string& event,
    const std::string& cachedSource) {
    // The page hears the current source, or an empty text when none is kept.
    postPageEvent(bytesLoaded, totalBytes, event, sourceURL_ ? sourceURL_->absoluteString() : "",
                  cachedSource);
}

void ZADPrecacheZMSGHandler::postPageEvent(int64_t bytesLoaded, int64_t totalBytes,
                                           const std::string& event, const std::string& source,
                                           const std::string& cachedSource) {
    auto adView = adView_.lock();
    // Without the ad view the event is dropped, since nobody is left to hear it.
    if (!adView) {
        return;
    }
    adView->postJSNotificationUserInfo(
        "onPrecacheEvent", PlistValue::Dictionary{{"bytesLoaded", PlistValue(bytesLoaded)},
                                                  {"totalBytes", PlistValue(totalBytes)},
                                                  {"event", PlistValue(event)},
                                                  {"src", PlistValue(source)},
                                                  {"cachedSrc", PlistValue(cachedSource)}});
}

// Example: a/b\c.mp4 keeps c.mp4. Control characters and DEL are removed, the name is cut to at
// most kLongestFileName bytes, and an empty result, "." or ".." becomes kFallbackFileName, so no
// separator or dot-only name remains.
std::string ZADPrecacheZMSGHandler::safeFileName(const std::string& suggested) {
    const size_t separator = suggested.find_last_of("/\\");
    std::string name;
    for (const char c :
         separator == std::string::npos ? suggested : suggested.substr(separator + 1)) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            name += c;
        }
    }
    name.resize(NSString::prefixOfAtMostBytes(name, kLongestFileName).size());
    if (name.empty() || name == "." || name == "..") {
        return kFallbackFileName;
    }
    return name;
}

// The download's events, on the handler's queue.

bool ZADPrecacheZMSGHandler::prepareCacheFileNamed(const std::string& suggestedName) {
    const std::string folder = stringByAppendingPathComponent(
        ZADDevice::temporaryPathWithCreation(true), NSUUID::lowercaseUUIDString());
    // A fresh folder with a random name for each download, owner-only; if mkdir fails,
    // cacheFolder_ stays unset and there is nothing to delete.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        return false;
    }
    cacheFolder_ = folder;
    const std::string path = stringByAppendingPathComponent(folder, safeFileName(suggestedName));
    // O_EXCL and O_NOFOLLOW make open fail rather than reuse an existing file or follow a link at
    // that path.
    cacheFile_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (cacheFile_ < 0) {
        return false;
    }
    auto url = NSURL::fileURLWithPath(path);
    cachedURLString_ = url ? url->absoluteString() : std::string();
    return true;
}

void ZADPrecacheZMSGHandler::connectionDidReceiveResponse(
    NSURLConnection& connection, const std::shared_ptr<NSURLResponse>& response) {
    DCHECK_ON_QUEUE(cacheOperationQueue_);
    const auto* http = dynamic_cast<const NSHTTPURLResponse*>(response.get());
    // Only HTTP answers are checked for status, and a non-HTTP response counts as success.
    // Example: 304 or 404 cancels the download.
    if (http && (http->statusCode() < 200 || http->statusCode() > 299)) {
        cancelDownload(connection, "its answer is no success");
        return;
    }
    if (!prepareCacheFileNamed(response->suggestedFilename())) {
        cancelDownload(connection, "its file could not be made");
        return;
    }
    expectedDataLength_ = response->expectedContentLength();
    postEvent(0, "precacheProgress");
}

void ZADPrecacheZMSGHandler::connectionDidReceiveData(NSURLConnection& connection,
                                                      const std::vector<uint8_t>& data) {
    DCHECK_ON_QUEUE(cacheOperationQueue_);
    // With no open file (it failed, or the download was cancelled) the chunk is dropped.
    if (cacheFile_ < 0) {
        return;
    }
    // Each chunk is written whole or not begun: a program that ends meanwhile waits for it.
    const FileWriteScope writing(cachedFilePath());
    size_t written = 0;
    while (written < data.size()) {
        const ssize_t result = ::write(cacheFile_, data.data() + written, data.size() - written);
        // A write interrupted by a signal is retried, and a partial write loops for the rest; zero
        // bytes written counts as failure so the loop cannot spin.
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            cancelDownload(connection, "its file could not be written");
            return;
        }
        written += static_cast<size_t>(result);
        bytesWritten_ += result;
    }
    postProgress();
}

void ZADPrecacheZMSGHandler::connectionDidFinishLoading(NSURLConnection&) {
    DCHECK_ON_QUEUE(cacheOperationQueue_);
    // The file is closed but kept, because the cached source the page is told about points at it.
    closeCacheFile();
    postEvent(bytesWritten_, "precacheComplete");
}

void ZADPrecacheZMSGHandler::connectionDidFailWithError(NSURLConnection&,
                                                        const std::shared_ptr<NSError>& error) {
    DCHECK_ON_QUEUE(cacheOperationQueue_);
    NSLog("ZADPrecacheZMSGHandler: a download failed: %@", error->localizedDescription());
    deleteCacheFile();
    postEvent(bytesWritten_, "precacheCanceled");
}

void ZADPrecacheZMSGHandler::cancelDownload(NSURLConnection& connection, const char* why) {
    DCHECK_ON_QUEUE(cacheOperationQueue_);
    NSLog("ZADPrecacheZMSGHandler: a download was stopped: %@", why);
    connection.cancel();
    // A partial file is of no use to the page: it goes at once, not with the handler.
    deleteCacheFile();
    postEvent(bytesWritten_, "precacheCanceled");
}

void ZADPrecacheZMSGHandler::postProgress() {
    DCHECK_ON_QUEUE(cacheOperationQueue_);
    progressBytes_ = bytesWritten_;
    // Only one progress message is pending at a time. Later chunks only raise progressBytes_, and
    // the message reports the latest count when it runs.
    if (progressEventPending_.exchange(true)) {
        return;
    }
    dispatch_async(
        dispatch_get_main_queue(),
        weakCall(weakSelf<ZADPrecacheZMSGHandler>(),
                 [number = downloadNumber_, total = expectedDataLength_,
                  cached = cachedURLString_](ZADPrecacheZMSGHandler& self) {
                     // Cleared first, so a chunk arriving now schedules another message.
                     self.progressEventPending_ = false;
                     const int64_t bytes = self.progressBytes_;
                     const uint64_t now = ZADMonotonicTimeInMilliseconds();
                     // A message sent before this one may have told these bytes;
                     // one came too recently: the page hears the next, or the end.
                     if (number == self.downloadNumber_ && bytes > self.reportedProgressBytes_ &&
                         (self.lastProgressTime_ == 0 ||
                          now - self.lastProgressTime_ >= kProgressIntervalMilliseconds)) {
                         self.reportedProgressBytes_ = bytes;
                         self.lastProgressTime_ = now;
                         self.dispatchPrecacheEventWithBytesLoadedTotalBytesEvent(
                             bytes, total, "precacheProgress", cached);
                     }
                 }));
}

// The first progress event, the end and the cancel go through here, each carrying a snapshot of
// the download's state taken on the queue.
void ZADPrecacheZMSGHandler::postEvent(int64_t bytesLoaded, const char* event) {
    DCHECK_ON_QUEUE(cacheOperationQueue_);
    dispatch_async(
        dispatch_get_main_queue(),
        weakCall(weakSelf<ZADPrecacheZMSGHandler>(),
                 [number = downloadNumber_, bytesLoaded, total = expectedDataLength_, event,
                  cached = cachedURLString_, folder = cacheFolder_](ZADPrecacheZMSGHandler& self) {
                     // A stopped or newer download makes this event stale, so it is dropped.
                     if (number != self.downloadNumber_) {
                         return;
                     }
                     // The ad view's player may play what lands there.
                     if (auto adView = self.adView_.lock(); adView && !folder.empty()) {
                         adView->videoHost()->addVideoCacheFolder(folder);
                     }
                     const std::string name = event;
                     if (name == "precacheComplete") {
                         // Remembered so a later "precache" with the same source replays the
                         // completion instead of downloading again.
                         self.completion_ = Completion{
                             bytesLoaded, total,
                             self.sourceURL_ ? self.sourceURL_->absoluteString() : "", cached};
                     } else if (name == "precacheCanceled") {
                         // Its file is gone: a new "src" may start another.
                         self.hasStartedPreloading_ = false;
                     }
                     // Progress keeps the deadline running; completion and cancellation stop it.
                     if (name != "precacheProgress") {
                         self.deadline_.stop();
                     }
                     self.dispatchPrecacheEventWithBytesLoadedTotalBytesEvent(bytesLoaded, total,
                                                                              event, cached);
                 }));
}

void ZADPrecacheZMSGHandler::closeCacheFile() {
    // -1 marks no open file, so a second close does nothing.
    if (cacheFile_ >= 0) {
        ::close(cacheFile_);
        cacheFile_ = -1;
    }
}
