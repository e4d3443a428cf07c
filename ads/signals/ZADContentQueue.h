// The most recent content records, at most `size` of them: a new record pushes out the
// oldest, an older record with the same fingerprint as a newer one goes, and the record
// with the best score is the one whose fingerprint an ad request carries.
//
// Not locked: its owner uses it from one queue.
#pragma once

#include "platform/base/NSObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ZADContent;

class ZADContentQueue : public NSObject {
    NS_OBJECT(ZADContentQueue)
public:
    static std::shared_ptr<ZADContentQueue> initWithQueueSize(uint64_t size);

    // Stores the record under its sequence number, first removing the oldest when the
    // queue is full. Nothing for a null record or a size of 0.
    void enqueueContent(const std::shared_ptr<ZADContent>& content);
    // Of the stored records whose fingerprint equals this one's, removes every one older
    // than it (and this one, if stored, when a newer one has its fingerprint).
    void deduplicate(const std::shared_ptr<ZADContent>& content);
    // The record with the greatest score above 0 (the oldest of equals); null when none.
    std::shared_ptr<ZADContent> contentWithHighestScore() const;
    std::shared_ptr<ZADContent> contentWithSequenceNumber(uint64_t sequenceNumber) const;

    uint64_t size() const { return size_; }
    // Oldest first.
    const std::vector<uint64_t>& sequenceNumbers() const { return sequenceNumbers_; }

private:
    explicit ZADContentQueue(uint64_t size) : size_(size) {}
    void removeContentWithSequenceNumber(uint64_t sequenceNumber);

    uint64_t size_;
    std::map<uint64_t, std::shared_ptr<ZADContent>> contents_;
    std::vector<uint64_t> sequenceNumbers_;
};
