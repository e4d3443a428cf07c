/*
 * Keeps records in a map keyed by sequence number, for lookup and ascending scans, and a vector of
 * the same numbers in insertion order, for eviction. Every removal goes through one helper, so the
 * two always hold the same numbers.
 */
#include "ads/signals/ZADContentQueue.h"

#include "ads/signals/ZADContent.h"

#include <algorithm>

std::shared_ptr<ZADContentQueue> ZADContentQueue::initWithQueueSize(uint64_t size) {
    return make<ZADContentQueue>(size);
}

void ZADContentQueue::enqueueContent(const std::shared_ptr<ZADContent>& content) {
    if (!content || size_ == 0) {
        return;
    }
    const uint64_t sequenceNumber = content->sequenceNumber();
    // A record stored again under its own number takes its old place.
    removeContentWithSequenceNumber(sequenceNumber);
    // Example with size 2 holding [5, 6]: enqueuing 7 evicts 5, giving [6, 7]. Enqueuing 6 again
    // first removes 6, so nothing is evicted and the order becomes [7, 6].
    if (sequenceNumbers_.size() >= size_) {
        removeContentWithSequenceNumber(sequenceNumbers_.front());
    }
    contents_[sequenceNumber] = content;
    sequenceNumbers_.push_back(sequenceNumber);
}

void ZADContentQueue::deduplicate(const std::shared_ptr<ZADContent>& content) {
    if (!content) {
        return;
    }
    std::vector<uint64_t> older;
    for (const auto& [sequenceNumber, stored] : contents_) {
        if (stored != content && stored->fingerprint() == content->fingerprint()) {
            // The older number of each matching pair is collected. A number can be collected more
            // than once, which does no harm because a second removal finds nothing to erase.
            older.push_back(std::min(sequenceNumber, content->sequenceNumber()));
        }
    }
    for (uint64_t sequenceNumber : older) {
        removeContentWithSequenceNumber(sequenceNumber);
    }
}

std::shared_ptr<ZADContent> ZADContentQueue::contentWithHighestScore() const {
    std::shared_ptr<ZADContent> best;
    for (const auto& [sequenceNumber, content] : contents_) {
        // The map iterates by ascending sequence number and only a strictly greater score replaces
        // best, so among equal scores the lowest number wins.
        if (content->score() > 0 && (!best || content->score() > best->score())) {
            best = content;
        }
    }
    return best;
}

std::shared_ptr<ZADContent>
ZADContentQueue::contentWithSequenceNumber(uint64_t sequenceNumber) const {
    auto found = contents_.find(sequenceNumber);
    return found == contents_.end() ? nullptr : found->second;
}

void ZADContentQueue::removeContentWithSequenceNumber(uint64_t sequenceNumber) {
    if (contents_.erase(sequenceNumber) > 0) {
        std::erase(sequenceNumbers_, sequenceNumber);
    }
}
