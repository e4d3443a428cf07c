/*
 * Pairs a shingle with its hash and orders pairs by token count first, then by hash.
 */
#include "ads/signals/ZADShingleHashTuple.h"

std::shared_ptr<ZADShingleHashTuple>
ZADShingleHashTuple::initWithShingleHashValue(std::vector<std::string> shingle,
                                              uint64_t hashValue) {
    return make<ZADShingleHashTuple>(std::move(shingle), hashValue);
}

NSComparisonResult
ZADShingleHashTuple::compare(const std::shared_ptr<ZADShingleHashTuple>& other) const {
    const size_t count = shingle_.size();
    const size_t otherCount = other->shingle_.size();
    if (count != otherCount) {
        // A two-token shingle comes before any three-token one, whatever the hashes.
        return count < otherCount ? NSOrderedAscending : NSOrderedDescending;
    }
    if (hashValue_ != other->hashValue_) {
        return hashValue_ < other->hashValue_ ? NSOrderedAscending : NSOrderedDescending;
    }
    // The tokens themselves are never compared.
    return NSOrderedSame;
}
