// Where tracking URLs of clicks go: each is requested once and its answer ignored.
//
// Following each chain of redirects with a tracker of its own, with its background time
// and its cache rule, comes with the full click trackers; until then one plain request per
// URL stands in, and the cache flag is not used. Main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <variant>
#include <vector>

class NSURL;

class ZADClickTrackerCollection : public NSObject {
    NS_OBJECT(ZADClickTrackerCollection)
public:
    // A URL as given, or a text to read as one.
    using URLOrText = std::variant<std::shared_ptr<NSURL>, PlistValue>;

    static std::shared_ptr<ZADClickTrackerCollection> sharedInstance();

    // Each URL, and each text that reads as a URL, in order; anything else is skipped.
    void trackURLsCacheEnabled(const std::vector<URLOrText>& URLs, bool cacheEnabled);
    void trackURLCacheEnabled(const std::shared_ptr<NSURL>& URL, bool cacheEnabled);
    void trackURL(const std::shared_ptr<NSURL>& URL) { trackURLCacheEnabled(URL, true); }

private:
    ZADClickTrackerCollection() = default;
};
