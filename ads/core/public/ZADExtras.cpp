/*
 * Copying builds fresh extras and gives them this one's parameter dictionary and ad.
 */
#include "ads/core/public/ZADExtras.h"

std::shared_ptr<ZADAdNetworkExtras> ZADExtras::copy() const {
    auto copy = init();
    copy->additionalParameters_ = additionalParameters_;
    copy->ad_ = ad_;
    return copy;
}
