/*
 * Keeps one map of label to extras, each stored as a dictionary value, and copies that whole map
 * when the extras are copied.
 */
#include "ads/adapters/public/ZADCustomEventExtras.h"

#include "ads/base/ZADLogger.h"

void ZADCustomEventExtras::setExtrasForLabel(PlistValue::Dictionary extras,
                                             const std::optional<std::string>& label) {
    // A missing label is logged and refused, never stored under a default key.
    if (!label) {
        ZADLogger::sharedInstance()->logPublicMessage("Must specify a label for extras.");
        return;
    }
    extras_[*label] = PlistValue(std::move(extras));
}

std::optional<PlistValue::Dictionary>
ZADCustomEventExtras::extrasForLabel(const std::string& label) const {
    const auto found = extras_.find(label);
    // A stored value that is not a dictionary reads as absent, the same as an unknown label.
    if (found == extras_.end() || !found->second.dictionary()) {
        return std::nullopt;
    }
    return *found->second.dictionary();
}

std::shared_ptr<ZADAdNetworkExtras> ZADCustomEventExtras::copy() const {
    // init gives an empty instance, and the map is then assigned over it.
    auto copy = init();
    copy->extras_ = extras_;
    return copy;
}
