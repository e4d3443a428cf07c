/*
 * Keeps the launch's record of creatives that went past a bound, on the main thread. Each creative
 * is kept as an MD5 digest of its HTML and of its source, in a bounded queue. A lookup matches on
 * either digest.
 */
#include "ads/core/ZADEndedCreatives.h"

#include "ads/core/ZADCoreResetStage.h"
#include "platform/base/Check.h"
#include "platform/foundation/CommonDigest.h"

#include <algorithm>

// Created on first use and kept until the process ends.
ZADEndedCreatives& ZADEndedCreatives::ofThisLaunch() {
    DCHECK_ON_MAIN_THREAD();
    static ZADEndedCreatives record;
    return record;
}

void ZADEndedCreatives::resetForTesting() {
    ofThisLaunch().creatives_.clear();
}

namespace {
const ProcessResets::Registration kZADEndedCreativesReset(kZADCoreResetStage,
                                                          &ZADEndedCreatives::resetForTesting);
} // namespace

std::string ZADEndedCreatives::sourceOf(const std::string& adUnitID, const std::string& network) {
    if (adUnitID.empty()) {
        return {};
    }
    // A unit's own answers and each of its networks are sources of their own.
    return network.empty() ? adUnitID : adUnitID + '\n' + network;
}

ZADEndedCreatives::Digest ZADEndedCreatives::digestOf(const std::string& text) {
    return CC_MD5({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void ZADEndedCreatives::add(const std::string& html, const std::string& source) {
    DCHECK_ON_MAIN_THREAD();
    // With both texts empty there is nothing to know the creative by.
    if (html.empty() && source.empty()) {
        return;
    }
    // An empty HTML is still digested, but contains never matches on an empty HTML. An empty
    // source clears hasSource, so it never matches either.
    const Creative creative{digestOf(html), digestOf(source), !source.empty()};
    // Known by both names already; one new name (the same HTML from another source) is kept.
    if (std::ranges::any_of(creatives_, [&](const Creative& known) {
            return known.html == creative.html && known.source == creative.source;
        })) {
        return;
    }
    // When full, the oldest creative is dropped so the record stays at kMaximumCreatives.
    if (creatives_.size() == kMaximumCreatives) {
        creatives_.pop_front();
    }
    creatives_.push_back(creative);
}

bool ZADEndedCreatives::contains(const std::string& html, const std::string& source) const {
    DCHECK_ON_MAIN_THREAD();
    const Digest htmlDigest = digestOf(html);
    const Digest sourceDigest = digestOf(source);
    return std::ranges::any_of(creatives_, [&](const Creative& creative) {
        // An empty argument never matches, so contains("", "") is always false.
        return (!html.empty() && creative.html == htmlDigest) ||
               (!source.empty() && creative.hasSource && creative.source == sourceDigest);
    });
}
