#include "ads/core/ZADEndedCreatives.h"

#include "ads/core/ZADCoreResetStage.h"
#include "platform/base/Check.h"
#include "platform/foundation/CommonDigest.h"

#include <algorithm>

ZADEndedCreatives& ZADEndedCreatives::ofThisLaunch() {
    DCHECK_ON_MAIN_THREAD();
    static ZADEndedCreatives record;
    return record;
}

void ZADEndedCreatives::resetForTesting() {
    ofThisLaunch().digests_.clear();
}

namespace {
const ProcessResets::Registration kZADEndedCreativesReset(kZADCoreResetStage,
                                                          &ZADEndedCreatives::resetForTesting);
} // namespace

ZADEndedCreatives::Digest ZADEndedCreatives::digestOf(const std::string& html) {
    return CC_MD5({reinterpret_cast<const uint8_t*>(html.data()), html.size()});
}

void ZADEndedCreatives::add(const std::string& html) {
    DCHECK_ON_MAIN_THREAD();
    if (html.empty() || contains(html)) {
        return;
    }
    if (digests_.size() == kMaximumCreatives) {
        digests_.pop_front();
    }
    digests_.push_back(digestOf(html));
}

bool ZADEndedCreatives::contains(const std::string& html) const {
    DCHECK_ON_MAIN_THREAD();
    return !html.empty() && std::ranges::find(digests_, digestOf(html)) != digests_.end();
}
