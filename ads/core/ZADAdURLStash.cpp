/*
 * Keeps a process-wide map, under a lock, from the canonical text of an ad's address to its view.
 * The view is held weakly, so a lookup finds it only while something else still owns it. Every
 * call, whether it adds, removes or looks up, first canonicalizes the address, so differently
 * written forms of one address share an entry.
 */
#include "ads/core/ZADAdURLStash.h"

#include "ads/core/ZADCoreResetStage.h"
#include "platform/base/Locked.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIView.h"

#include <map>

namespace {

using Stash = std::map<std::string, std::weak_ptr<UIView>>;

// Canonical address -> view. Lives as long as the process: ad views held by other objects
// that last until the process ends take their addresses out while it exits.
Locked<Stash>& urlStash() {
    // The heap object is never deleted, so no static destructor runs before the removals made
    // while the process exits.
    static auto& stash = *new Locked<Stash>;
    return stash;
}

std::string canonicalText(const std::shared_ptr<NSURL>& URL) {
    auto canonical = ZADAdURLStash::canonicalURLForURL(URL);
    return canonical ? canonical->absoluteString() : std::string();
}

} // namespace

std::shared_ptr<NSURL> ZADAdURLStash::canonicalURLForURL(const std::shared_ptr<NSURL>& URL) {
    if (!URL || URL->port() || URL->host().empty()) {
        return URL;
    }
    std::string text = NSString::stringByReplacingOccurrencesOfStringWithString(
        URL->absoluteString(), URL->host(), URL->host() + ":80");
    // The text is cut at the last '#', then one trailing slash is dropped.
    if (auto fragment = text.rfind('#'); fragment != std::string::npos) {
        text.erase(fragment);
    }
    if (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    return NSURL::URLWithString(text);
}

void ZADAdURLStash::addForView(const std::shared_ptr<NSURL>& URL,
                               const std::shared_ptr<UIView>& view) {
    const std::string key = canonicalText(URL);
    // A null URL gives an empty key, and nothing is stored for it.
    if (key.empty()) {
        return;
    }
    urlStash().withLock([&](Stash& stash) { stash[key] = view; });
}

void ZADAdURLStash::remove(const std::shared_ptr<NSURL>& URL) {
    const std::string key = canonicalText(URL);
    urlStash().withLock([&](Stash& stash) { stash.erase(key); });
}

std::shared_ptr<UIView> ZADAdURLStash::viewForURL(const std::shared_ptr<NSURL>& URL) {
    const std::string key = canonicalText(URL);
    return urlStash().withLock([&](const Stash& stash) {
        auto found = stash.find(key);
        // Null when the address was never stashed or its view has since gone.
        return found == stash.end() ? nullptr : found->second.lock();
    });
}

bool ZADAdURLStash::hasStashedURLs() {
    return urlStash().withLock([](const Stash& stash) { return !stash.empty(); });
}

// Registered below as a core-stage reset, so the map empties between tests.
void ZADAdURLStash::resetForTesting() {
    urlStash().store({});
}

namespace {
const ProcessResets::Registration kZADAdURLStashReset(kZADCoreResetStage,
                                                      &ZADAdURLStash::resetForTesting);
} // namespace
