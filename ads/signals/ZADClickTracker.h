// Pings one tracking URL by downloading it and following its redirects to the end, so
// that every tracking server of the chain sees the hit. A redirect to a scheme outside the
// web (an application's own scheme, a store link) is not loaded: it ends the chain as a
// success. The delegate hears once how the chain ended; while it runs the tracker holds a
// background task, whose expiry stops the download and ends the chain as a failure. Main
// thread.
#pragma once

#include "ads/signals/ZADCachedFileDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/uikit/UIApplication.h"

#include <memory>

class NSURL;
class ZADCachedFile;
class ZADClickTrackerDelegate;

class ZADClickTracker : public NSObject, public ZADCachedFileDelegate {
    NS_OBJECT(ZADClickTracker)
public:
    static std::shared_ptr<ZADClickTracker> init() { return make<ZADClickTracker>(); }
    ~ZADClickTracker() override;

    // Starts over with the URL (none: only resets).
    void trackURL(const std::shared_ptr<NSURL>& URL);
    // Back to idle: the download stops and the background task ends.
    void reset();

    // Set once the current URL's chain has ended, by success or failure.
    bool hasTracked() const { return hasTracked_; }
    // Off: the download asks past every local cache.
    bool isCacheEnabled() const { return cacheEnabled_; }
    void setCacheEnabled(bool enabled) { cacheEnabled_ = enabled; }
    std::shared_ptr<ZADClickTrackerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADClickTrackerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    UIBackgroundTaskIdentifier backgroundTaskID() const { return backgroundTaskID_; }

    // The download's callbacks.
    std::shared_ptr<NSError>
    cachedFileShouldRedirectToURL(ZADCachedFile& file, const std::shared_ptr<NSURL>& URL) override;
    void cachedFileDownloadDidEnd(ZADCachedFile& file) override;
    void cachedFileDownloadDidFail(ZADCachedFile& file,
                                   const std::shared_ptr<NSError>& error) override;

private:
    ZADClickTracker() = default;

    void beginBackgroundTask();
    void endBackgroundTask();
    void backgroundTimeExpired();
    // Ends the chain as a failure, once.
    void fail(const std::shared_ptr<NSError>& error);
    // Detaches, stops and drops the download.
    void dropDownload();

    std::shared_ptr<ZADCachedFile> tracker_;
    std::weak_ptr<ZADClickTrackerDelegate> delegate_;
    // The last web address of the chain: where a redirect out of the web was refused from.
    std::shared_ptr<NSURL> lastHTTPURL_;
    bool hasTracked_ = false;
    bool cacheEnabled_ = true;
    UIBackgroundTaskIdentifier backgroundTaskID_ = UIBackgroundTaskInvalid;
};
