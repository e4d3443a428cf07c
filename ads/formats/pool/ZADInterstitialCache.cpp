/*
 * Keeps the process's single interstitial cache: a pool per request key, an access order used to
 * evict the least recently used pool, and the observed requests written to user defaults. Every
 * method touching these lists runs on the serial lockQueue_, either through sync from the caller
 * or as a method that must run there. Making the shared instance reloads the saved records
 * synchronously, building a pool per readable record. Each access moves its key to the end of the
 * order, makes its pool when missing, trims the pools to the configured maximum and then, later on
 * the same queue, rewrites the saved records.
 */
#include "ads/formats/pool/ZADInterstitialCache.h"

#include "ads/base/ZADBoundedSetting.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/ZADFormatsResetStage.h"
#include "ads/formats/pool/ZADInterstitialCacheEntry.h"
#include "ads/formats/pool/ZADInterstitialCacheRequestKey.h"
#include "ads/formats/pool/ZADInterstitialPool.h"
#include "platform/base/Check.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"

#include <algorithm>

namespace {

// As long as the process: its pools' slots must not go while the process exits.
ResettableSingleton<ZADInterstitialCache>& sharedCache() {
    static auto& cache = *new ResettableSingleton<ZADInterstitialCache>;
    return cache;
}

// Registered with the formats reset stage, so a process reset runs resetForTesting.
const ProcessResets::Registration
    kZADInterstitialCacheReset(kZADFormatsResetStage, &ZADInterstitialCache::resetForTesting);

// A saved key is the pair [ad unit, fields]; anything else is no key.
const std::string* adUnitOfKey(const PlistValue& key) {
    // Returns a pointer into `key`, valid while the key lives: ["unit", {}] gives "unit", while
    // ["unit"] or ["unit", 5] gives null.
    const auto* pair = key.array();
    if (!pair || pair->size() != 2 || !(*pair)[1].dictionary()) {
        return nullptr;
    }
    return (*pair)[0].string();
}

} // namespace

bool ZADInterstitialCache::enabled() {
    return NSString::boolValue(NSUserDefaults::standardUserDefaults()->stringForKey(kEnabledKey));
}

std::shared_ptr<ZADInterstitialCache> ZADInterstitialCache::sharedInstance() {
    // `made` is set only inside the factory, so only the call that created the instance reloads
    // the saved requests; later calls just return it.
    bool made = false;
    auto cache = sharedCache().instance([&made] {
        made = true;
        return make<ZADInterstitialCache>();
    });
    if (made) {
        // sync blocks the caller until the saved pools exist, so the first caller already finds
        // them.
        cache->lockQueue_->sync([&] { cache->loadInterstitialsForSavedRequests(); });
    }
    return cache;
}

std::shared_ptr<ZADInterstitialCache> ZADInterstitialCache::existingInstance() {
    return sharedCache().existing();
}

void ZADInterstitialCache::resetForTesting() {
    sharedCache().reset();
}

ZADInterstitialCache::ZADInterstitialCache()
    : lockQueue_(DispatchQueue::serialQueueWithLabel("com.zivido.vazer.interstitial-cache")) {}

std::shared_ptr<ZADInterstitialCacheEntry>
ZADInterstitialCache::cacheEntryForRequestAdUnitID(const std::shared_ptr<ZADRequest>& request,
                                                   const std::optional<std::string>& adUnitID) {
    // A request that yields no key gets no entry and is not recorded as an access.
    const auto key = ZADInterstitialCacheRequestKey(request, adUnitID);
    std::shared_ptr<ZADInterstitialCacheEntry> entry;
    lockQueue_->sync([&] {
        if (!key) {
            return;
        }
        if (auto* pool = findPool(*key)) {
            (*pool)->setRequest(request);
            // The entry is taken before the access is recorded; when the key has no pool yet the
            // call returns null, and the pool made in didAccessKeyRequest serves later requests.
            entry = (*pool)->nextEntry();
        }
        didAccessKeyRequest(key, request);
    });
    return entry;
}

std::shared_ptr<ZADInterstitialPool> ZADInterstitialCache::poolForKey(const PlistValue& key) const {
    std::shared_ptr<ZADInterstitialPool> pool;
    lockQueue_->sync([&] {
        // findPool is non-const; the cast lets this read-only lookup use it, and the lookup leaves
        // the lists unchanged.
        if (auto* found = const_cast<ZADInterstitialCache*>(this)->findPool(key)) {
            pool = *found;
        }
    });
    return pool;
}

std::vector<PlistValue> ZADInterstitialCache::recentlyAccessedRequestKeys() const {
    std::vector<PlistValue> keys;
    lockQueue_->sync([&] { keys = recentlyAccessedRequestKeys_; });
    return keys;
}

// Linear search by PlistValue equality. The returned pointer points into
// interstitialPoolsByRequestKey_ and is valid only until that vector gains or loses an element.
std::shared_ptr<ZADInterstitialPool>* ZADInterstitialCache::findPool(const PlistValue& key) {
    DCHECK_ON_QUEUE(lockQueue_);
    auto found =
        std::find_if(interstitialPoolsByRequestKey_.begin(), interstitialPoolsByRequestKey_.end(),
                     [&](const auto& pair) { return pair.first == key; });
    return found == interstitialPoolsByRequestKey_.end() ? nullptr : &found->second;
}

void ZADInterstitialCache::didAccessKeyRequest(const std::optional<PlistValue>& key,
                                               const std::shared_ptr<ZADRequest>& request) {
    DCHECK_ON_QUEUE(lockQueue_);
    if (!key) {
        return;
    }
    // Removing the key wherever it stood and appending it keeps each key once, least recently used
    // at the front: with A, B, C, accessing A gives B, C, A.
    std::erase(recentlyAccessedRequestKeys_, *key);
    recentlyAccessedRequestKeys_.push_back(*key);
    if (auto* pool = findPool(*key)) {
        (*pool)->setRequest(request);
    } else {
        interstitialPoolsByRequestKey_.emplace_back(
            *key, ZADInterstitialPool::initWithRequestAdUnitID(request, *adUnitOfKey(*key)));
    }
    const auto maxSetting = NSUserDefaults::standardUserDefaults()->objectForKey(kMaxPoolsKey);
    // An absent setting means kDefaultMaxPools; a present one goes through ZADBoundedSetting with
    // the range 0 to kMaximumPools.
    const long maxPools =
        maxSetting.isNull()
            ? kDefaultMaxPools
            : static_cast<long>(ZADBoundedSetting(kMaxPoolsKey, maxSetting.doubleValue(),
                                                  kDefaultMaxPools, 0, kMaximumPools));
    // Trims from the front: with a maximum of 3 and keys A, B, C, accessing D gives A, B, C, D, so
    // A and its pool are dropped. A maximum of 0 drops even the key just accessed.
    while (!recentlyAccessedRequestKeys_.empty() &&
           static_cast<long>(recentlyAccessedRequestKeys_.size()) > maxPools) {
        const auto dropped = recentlyAccessedRequestKeys_.front();
        recentlyAccessedRequestKeys_.erase(recentlyAccessedRequestKeys_.begin());
        std::erase_if(interstitialPoolsByRequestKey_,
                      [&](const auto& pair) { return pair.first == dropped; });
    }
    // The save is queued behind the current work on the same serial queue, so saves run in access
    // order; the parameters are taken now from the request as accessed, and a null request saves
    // empty parameters.
    lockQueue_->async(
        [self = self<ZADInterstitialCache>(), key = *key,
         parameters = request ? request->threadSafeParameters() : PlistValue::Dictionary{}] {
            auto& observed = self->observedRequestsByRequestKey_;
            // One record per key: the old one goes and the new one is appended, so the saved list
            // ends with the most recent access and is written whole each time.
            std::erase_if(observed, [&](const auto& pair) { return pair.first == key; });
            observed.emplace_back(key, parameters);
            PlistValue::Array saved;
            for (const auto& [savedKey, savedParameters] : observed) {
                saved.emplace_back(
                    PlistValue::Dictionary{{"key", savedKey}, {"parameters", savedParameters}});
            }
            NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue(std::move(saved)),
                                                                    kSavedRequestsKey);
        });
}

void ZADInterstitialCache::loadInterstitialsForSavedRequests() {
    DCHECK_ON_QUEUE(lockQueue_);
    const auto saved = NSUserDefaults::standardUserDefaults()->objectForKey(kSavedRequestsKey);
    if (!saved.array()) {
        return; // nothing saved, or a record this engine cannot read
    }
    for (const auto& record : *saved.array()) {
        const auto& key = record["key"];
        const auto* parameters = record["parameters"].dictionary();
        const auto* adUnitID = adUnitOfKey(key);
        // Records with an unreadable key or no parameters dictionary are skipped, and a key saved
        // twice keeps the pool of its first record.
        if (!adUnitID || !parameters || findPool(key)) {
            continue;
        }
        auto request = ZADRequest::initWithParameters(*parameters);
        interstitialPoolsByRequestKey_.emplace_back(
            key, ZADInterstitialPool::initWithRequestAdUnitID(request, *adUnitID));
        // Keys enter the access order in saved order, which is the order of last access when they
        // were saved; no maximum is applied here.
        recentlyAccessedRequestKeys_.push_back(key);
    }
}
