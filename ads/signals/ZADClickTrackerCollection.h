// The process's running click trackers: callers hand it tracking URLs and never hear
// back; it keeps each tracker until its chain has ended and then lets it go. Main thread;
// finished trackers are removed on a later turn of the main queue, never inside their
// own callback.
#pragma once

#include "ads/signals/ZADClickTrackerDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <set>
#include <variant>
#include <vector>

class NSURL;
class ZADClickTracker;

class ZADClickTrackerCollection : public NSObject, public ZADClickTrackerDelegate {
    NS_OBJECT(ZADClickTrackerCollection)
public:
    // A URL as given, or a text to read as one.
    using URLOrText = std::variant<std::shared_ptr<NSURL>, PlistValue>;

    static std::shared_ptr<ZADClickTrackerCollection> sharedInstance();
    // A new shared collection; the old one's trackers stop (between tests).
    static void resetForTesting();
    ~ZADClickTrackerCollection() override;

    // Each URL, and each text that reads as a URL, in order; anything else is skipped.
    void trackURLsCacheEnabled(const std::vector<URLOrText>& URLs, bool cacheEnabled);
    void trackURLCacheEnabled(const std::shared_ptr<NSURL>& URL, bool cacheEnabled);
    void trackURL(const std::shared_ptr<NSURL>& URL) { trackURLCacheEnabled(URL, true); }

    const std::set<std::shared_ptr<ZADClickTracker>>& trackers() const { return trackers_; }

    void trackerDidRedirect(ZADClickTracker& tracker, const std::shared_ptr<NSURL>& URL) override;
    void trackerDidFailWithError(ZADClickTracker& tracker,
                                 const std::shared_ptr<NSError>& error) override;

private:
    ZADClickTrackerCollection() = default;
    // Queues cleanupTrackers on the main queue.
    void scheduleCleanup();
    // Lets go of every tracker whose chain has ended.
    void cleanupTrackers();

    std::set<std::shared_ptr<ZADClickTracker>> trackers_;
};
