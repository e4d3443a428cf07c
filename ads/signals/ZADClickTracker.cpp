#include "ads/signals/ZADClickTracker.h"

#include "ads/signals/ZADCachedFile.h"
#include "ads/signals/ZADClickTrackerDelegate.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"

#include <strings.h>

#include <utility>

namespace {
constexpr const char* kErrorDomain = "com.zivido.ads";

// Web addresses are followed; "http" also starts "https".
bool isWebScheme(const std::string& scheme) {
    return scheme.size() >= 4 && strncasecmp(scheme.c_str(), "http", 4) == 0;
}
} // namespace

ZADClickTracker::~ZADClickTracker() {
    dropDownload();
    endBackgroundTask();
}

void ZADClickTracker::trackURL(const std::shared_ptr<NSURL>& URL) {
    reset();
    if (!URL) {
        return;
    }
    beginBackgroundTask();
    tracker_ = ZADCachedFile::initWithURL(URL);
    lastHTTPURL_ = URL;
    tracker_->setDelegate(std::static_pointer_cast<ZADCachedFileDelegate>(self<ZADClickTracker>()));
    if (!cacheEnabled_) {
        tracker_->setCachePolicy(NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    }
    // The file may answer at once (a request it cannot make): hold it meanwhile.
    auto file = tracker_;
    file->validate();
}

void ZADClickTracker::reset() {
    hasTracked_ = false;
    dropDownload();
    endBackgroundTask();
}

void ZADClickTracker::dropDownload() {
    if (auto file = std::exchange(tracker_, nullptr)) {
        file->setDelegate({});
        file->invalidate();
    }
}

void ZADClickTracker::beginBackgroundTask() {
    std::weak_ptr<ZADClickTracker> weak = self<ZADClickTracker>();
    backgroundTaskID_ =
        UIApplication::sharedApplication()->beginBackgroundTaskWithExpirationHandler([weak] {
            if (auto tracker = weak.lock()) {
                tracker->backgroundTimeExpired();
            }
        });
}

void ZADClickTracker::endBackgroundTask() {
    if (const auto task = std::exchange(backgroundTaskID_, UIBackgroundTaskInvalid);
        task != UIBackgroundTaskInvalid) {
        UIApplication::sharedApplication()->endBackgroundTask(task);
    }
}

std::shared_ptr<NSError>
ZADClickTracker::cachedFileShouldRedirectToURL(ZADCachedFile& file,
                                               const std::shared_ptr<NSURL>& URL) {
    if (URL && isWebScheme(URL->scheme())) {
        lastHTTPURL_ = URL;
        return nullptr;
    }
    // Leaving the web is where the chain was meant to end: the hit has reached every
    // tracking server on the way.
    cachedFileDownloadDidEnd(file);
    return NSError::errorWithDomainCodeUserInfo(kErrorDomain, 0, {});
}

void ZADClickTracker::cachedFileDownloadDidEnd(ZADCachedFile&) {
    if (std::exchange(hasTracked_, true)) {
        return;
    }
    auto keep = self<ZADClickTracker>();
    if (auto delegate = delegate_.lock()) {
        delegate->trackerDidRedirect(*this, lastHTTPURL_);
    }
    endBackgroundTask();
}

void ZADClickTracker::backgroundTimeExpired() {
    // The chain ends unfinished, and says so: whoever runs the tracker lets it go, rather
    // than keeping an idle tracker that never reports.
    dropDownload();
    fail(NSError::errorWithDomainCodeUserInfo(
        kErrorDomain, 0,
        {{NSLocalizedDescriptionKey, PlistValue("The background time for tracking ran out.")}}));
}

void ZADClickTracker::cachedFileDownloadDidFail(ZADCachedFile&,
                                                const std::shared_ptr<NSError>& error) {
    fail(error);
}

void ZADClickTracker::fail(const std::shared_ptr<NSError>& error) {
    if (std::exchange(hasTracked_, true)) {
        return;
    }
    auto keep = self<ZADClickTracker>();
    if (auto delegate = delegate_.lock()) {
        delegate->trackerDidFailWithError(*this, error);
    }
    endBackgroundTask();
}
