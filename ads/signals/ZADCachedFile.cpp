#include "ads/signals/ZADCachedFile.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/signals/ZADCachedFileDelegate.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/foundation/NSURLError.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {
// A stable hash of the URL's text (64-bit FNV-1a): the file's name is the same in every
// run, so a later launch revalidates the file an earlier one wrote.
uint64_t stableHash(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    // Each byte is folded in as unsigned char, so the result does not depend on whether char is
    // signed on the platform.
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}
} // namespace

std::shared_ptr<ZADCachedFile> ZADCachedFile::initWithURL(std::shared_ptr<NSURL> url) {
    // Both the source and the destination URL start as the given one; redirects later move only
    // the destination.
    if (!url) {
        return nullptr;
    }
    auto file = make<ZADCachedFile>();
    file->sourceURL_ = url;
    file->HTTPDestinationURL_ = std::move(url);
    return file;
}

ZADCachedFile::~ZADCachedFile() {
    // Cancelling here stops the connection from calling back into an object that is being
    // destroyed.
    if (connection_) {
        connection_->cancel();
    }
}

NSDateFormatter& ZADCachedFile::formatterForHTTPDate() {
    // Built once on first use, thread-safe by the language's rules for function-local statics; its
    // pattern has no zone field, which is why received dates are stripped of "GMT" before parsing.
    static const auto formatter = [] {
        auto made = NSDateFormatter::init();
        made->setDateFormat("EEE, dd MMM yyyy HH:mm:ss");
        return made;
    }();
    return *formatter;
}

std::optional<NSHTTPHeaderFields>
ZADCachedFile::headersForResponse(const std::shared_ptr<NSURLResponse>& response) {
    // Null and non-HTTP responses both give nothing.
    if (const auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response)) {
        return http->allHeaderFields();
    }
    return std::nullopt;
}

std::optional<std::string> ZADCachedFile::filePath() const {
    // Only a successful result is kept in filePath_; a missing caches folder or a refused host is
    // checked again on the next call. A URL on host "a.example" gives "<caches>/a.example/<hash in
    // hex>".
    if (!filePath_) {
        const auto caches =
            NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
        if (caches.empty()) {
            return std::nullopt;
        }
        const std::string& host = sourceURL_->host();
        // The host names a folder of its own: one that would climb out of the caches
        // folder, or reach into another, names no file at all.
        if (host == "." || host == ".." ||
            host.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
            return std::nullopt;
        }
        // An empty host, as in a file URL, goes under the fixed folder "@local".
        const std::string folder = host.empty() ? "@local" : host;
        filePath_ = stringByAppendingPathComponent(
            stringByAppendingPathComponent(caches.front(), folder),
            NSString::stringWithFormat("%lx", stableHash(sourceURL_->absoluteString())));
    }
    return filePath_;
}

bool ZADCachedFile::fileExists() {
    const auto path = filePath();
    // The error_code overloads report problems instead of throwing; any error reads as no file.
    std::error_code error;
    return path && std::filesystem::is_regular_file(*path, error);
}

std::optional<std::string> ZADCachedFile::contentAsString() {
    const auto path = filePath();
    // At most the limit is read, and a result still over it is refused, so memory stays bounded
    // even if the file is larger.
    const auto data =
        path ? NSData::dataWithContentsOfFile(*path, kMaximumContentLength) : std::nullopt;
    if (!data || data->size() > kMaximumContentLength) {
        return std::nullopt;
    }
    std::string text(data->begin(), data->end());
    // Binary or damaged content gives nothing rather than a malformed string.
    if (!NSString::isValidUTF8(text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> ZADCachedFile::fileModificationRFC1123DateString() {
    const auto path = filePath();
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) {
        return std::nullopt;
    }
    const auto written = std::filesystem::last_write_time(*path, error);
    if (error) {
        return std::nullopt;
    }
    // Converted to the system clock and truncated to whole seconds, matching the precision of HTTP
    // dates.
    const auto since1970 = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    return formatterForHTTPDate().stringFromDate(
        NSDate::dateWithTimeIntervalSince1970(static_cast<double>(since1970.count())));
}

std::string ZADCachedFile::description() const {
    char address[32];
    // The object's address is formatted separately and then passed as a string argument.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return NSString::stringWithFormat("<%@: %@> HTTP code: %ld\n\turl: %@\n\tfile: %@", className(),
                                      std::string(address), HTTPStatusCode_,
                                      sourceURL_->absoluteString(), filePath().value_or("(null)"));
}

void ZADCachedFile::validate() {
    // A second call while a download runs does nothing; the running download stands for it.
    if (!connection_) {
        startDownload(false);
    }
}

void ZADCachedFile::validateWithCacheBuster() {
    if (!connection_) {
        startDownload(true);
    }
}

void ZADCachedFile::cancel() {
    // Only the connection and buffers go; the file and filePath_ remain.
    cleanUp();
}

void ZADCachedFile::invalidate() {
    cleanUp();
    // Through folders of the home's own only: a link in place of one leads elsewhere.
    if (const auto path = filePath()) {
        HomeFolder::removeRegularFileAt(*path);
    }
}

void ZADCachedFile::startDownload(bool cacheBuster) {
    auto url = sourceURL_;
    if (cacheBuster) {
        // The value is the current time in whole seconds, so two validations within the same
        // second send the same URL.
        url = ZADNSURLUtilities::zad_URLByAppendingQueryParameters(
            *url, {{"unique", PlistValue(NSString::stringWithFormat(
                                  "%.0f", NSDate::date().timeIntervalSinceReferenceDate))}});
        // Set on the member, not just this request, so every later validate() also ignores local
        // cache data.
        cachePolicy_ = NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    }
    std::shared_ptr<NSURLConnection> connection;
    if (url) {
        auto request = NSMutableURLRequest::requestWithURL(url);
        request->setCachePolicy(cachePolicy_);
        // A click URL's server may set cookies on its way through the redirects; the next
        // hop, and the next validation, send them back as a browser would.
        request->setHTTPShouldHandleCookies(true);
        const std::string userAgent = ZADDevice::sharedInstance()->userAgent();
        if (!userAgent.empty()) {
            request->setValueForHTTPHeaderField(userAgent, "User-Agent");
        }
        // Sent only when a regular file exists, so a first download always gets a full answer.
        if (const auto date = fileModificationRFC1123DateString()) {
            request->setValueForHTTPHeaderField(*date, "If-Modified-Since");
        }
        connection = NSURLConnection::initWithRequestDelegateStartImmediately(
            request, std::static_pointer_cast<NSURLConnectionDataDelegate>(self<ZADCachedFile>()),
            false);
    }
    // Both a URL that could not be built and a connection that could not be made end here, with a
    // null error. connection_ stays empty, so validate() can try again.
    if (!connection) {
        if (auto delegate = delegate_.lock()) {
            delegate->cachedFileDownloadDidFail(*this, nullptr);
        }
        return;
    }
    connection_ = std::move(connection);
    // The buffer is made before the start so the data callbacks have somewhere to write; cleanUp()
    // resets it, and data arriving after that is ignored.
    receivedData_.emplace();
    connection_->start();
}

std::shared_ptr<NSURLRequest> ZADCachedFile::connectionWillSendRequestRedirectResponse(
    NSURLConnection&, std::shared_ptr<NSURLRequest> request,
    const std::shared_ptr<NSURLResponse>& redirectResponse) {
    // Updated on every hop, so after the redirects it names the last request made.
    HTTPDestinationURL_ = request->URL();
    if (auto headers = headersForResponse(redirectResponse)) {
        HTTPHeaders_ = std::move(*headers);
        // Holds this object alive through the delegate call, even if the delegate releases it
        // there.
        auto keep = self<ZADCachedFile>();
        if (auto delegate = delegate_.lock()) {
            // A refusal stops the download, but the request is still returned to the connection.
            if (auto refusal = delegate->cachedFileShouldRedirectToURL(*this, request->URL())) {
                cleanUp();
                delegate->cachedFileDownloadDidFail(*this, refusal);
            }
        }
    }
    return request;
}

void ZADCachedFile::connectionDidReceiveResponse(NSURLConnection&,
                                                 const std::shared_ptr<NSURLResponse>& response) {
    if (const auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response)) {
        HTTPStatusCode_ = http->statusCode();
        HTTPHeaders_ = http->allHeaderFields();
        auto keep = self<ZADCachedFile>();
        auto delegate = delegate_.lock();
        // 304 means the file is current: nothing is written and the delegate hears of a successful
        // end.
        if (HTTPStatusCode_ == 304) {
            cleanUp();
            if (delegate) {
                delegate->cachedFileDownloadDidEnd(*this);
            }
            return;
        }
        // Any other non-200 status fails with a null error and leaves the old file in place.
        if (HTTPStatusCode_ != 200) {
            cleanUp();
            if (delegate) {
                delegate->cachedFileDownloadDidFail(*this, nullptr);
            }
            return;
        }
        receivedModificationDate_ = http->valueForHTTPHeaderField("Last-Modified");
        if (receivedModificationDate_) {
            // Everything from "GMT" on is cut, leaving the trailing blank that save() trims.
            const auto zone = receivedModificationDate_->find("GMT");
            if (zone != std::string::npos) {
                receivedModificationDate_->erase(zone);
            }
        }
    }
    // A new response starts the body afresh, so bytes from an earlier response are not mixed in.
    if (receivedData_) {
        receivedData_->clear();
    }
}

void ZADCachedFile::connectionDidReceiveData(NSURLConnection& connection,
                                             const std::vector<uint8_t>& data) {
    // No buffer means the download was cleaned up; late data is dropped.
    if (!receivedData_) {
        return;
    }
    // The server is not to be trusted with this process's memory: an answer longer than
    // anything the cache keeps ends the download, the old file kept.
    if (receivedData_->size() + data.size() > kMaximumContentLength) {
        // The failure path cancels the connection and resets the buffer, so later chunks hit the
        // check above.
        connectionDidFailWithError(
            connection,
            NSError::errorWithDomainCodeUserInfo(
                NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum,
                {{NSLocalizedDescriptionKey, PlistValue("The answer is longer than the " +
                                                        std::to_string(kMaximumContentLength) +
                                                        " bytes a cached file may hold")}}));
        return;
    }
    // The check above keeps the buffer at or under kMaximumContentLength.
    receivedData_->insert(receivedData_->end(), data.begin(), data.end());
}

void ZADCachedFile::connectionDidFinishLoading(NSURLConnection&) {
    // save() tells the delegate first and cleanUp() runs after, so the object must outlive a
    // delegate that releases it.
    auto keep = self<ZADCachedFile>();
    save();
    cleanUp();
}

void ZADCachedFile::connectionDidFailWithError(NSURLConnection&,
                                               const std::shared_ptr<NSError>& error) {
    auto keep = self<ZADCachedFile>();
    cleanUp();
    if (auto delegate = delegate_.lock()) {
        delegate->cachedFileDownloadDidFail(*this, error);
    }
}

void ZADCachedFile::save() {
    auto delegate = delegate_.lock();
    const auto path = filePath();
    std::error_code error;
    if (path) {
        // The host folder may not exist yet; any error from creating it counts as a failed write.
        std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), error);
    }
    if (!path || error ||
        !NSData::writeToFileAtomically(receivedData_.value_or(std::vector<uint8_t>()), *path)) {
        if (delegate) {
            delegate->cachedFileDownloadDidFail(
                *this, NSError::errorWithDomainCodeUserInfo(
                           NSCocoaErrorDomain, NSFileWriteUnknownError,
                           {{NSLocalizedDescriptionKey,
                             PlistValue("The cached file could not be written: " +
                                        path.value_or("(no file path)"))}}));
        }
        return;
    }
    if (delegate) {
        delegate->cachedFileDownloadDidEnd(*this);
    }
    // Applied after the write, so the next validation sends the server's own date back. The
    // blank left before the zone is not part of the date.
    if (receivedModificationDate_ && !receivedModificationDate_->empty()) {
        const auto date = formatterForHTTPDate().dateFromString(
            NSString::stringByTrimmingWhitespaceAndNewlines(*receivedModificationDate_));
        if (date) {
            const auto since1970 = std::chrono::sys_seconds(
                std::chrono::seconds(static_cast<int64_t>(date->timeIntervalSince1970())));
            // A failure to set the date is not reported; the file keeps the time it was written.
            std::filesystem::last_write_time(*path, std::chrono::file_clock::from_sys(since1970),
                                             error);
        }
    }
    receivedModificationDate_.reset();
}

void ZADCachedFile::cleanUp() {
    // The member is cleared before cancelling, so a second cleanUp() cancels nothing and
    // validate() sees no running download.
    if (auto connection = std::exchange(connection_, nullptr)) {
        connection->cancel();
    }
    receivedData_.reset();
    receivedModificationDate_.reset();
}
