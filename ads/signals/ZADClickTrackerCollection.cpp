#include "ads/signals/ZADClickTrackerCollection.h"

#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLSession.h"

std::shared_ptr<ZADClickTrackerCollection> ZADClickTrackerCollection::sharedInstance() {
    static const auto collection = make<ZADClickTrackerCollection>();
    return collection;
}

void ZADClickTrackerCollection::trackURLsCacheEnabled(const std::vector<URLOrText>& URLs,
                                                      bool cacheEnabled) {
    for (const auto& element : URLs) {
        if (const auto* url = std::get_if<std::shared_ptr<NSURL>>(&element)) {
            trackURLCacheEnabled(*url, cacheEnabled);
        } else if (const auto* text = std::get<PlistValue>(element).string()) {
            trackURLCacheEnabled(NSURL::URLWithString(*text), cacheEnabled);
        }
    }
}

void ZADClickTrackerCollection::trackURLCacheEnabled(const std::shared_ptr<NSURL>& URL, bool) {
    if (!URL) {
        return;
    }
    NSURLSession::sharedSession()->dataTaskWithURLCompletionHandler(URL, nullptr)->resume();
}
