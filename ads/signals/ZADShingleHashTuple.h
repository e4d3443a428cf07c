// A run of consecutive tokens of a content text (a shingle) with its rolling hash, as a
// content fingerprint keeps it. Ordered by the number of tokens, then by the hash; equal
// count and hash compare the same, whatever the tokens.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/NSString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZADShingleHashTuple : public NSObject {
    NS_OBJECT(ZADShingleHashTuple)
public:
    static std::shared_ptr<ZADShingleHashTuple>
    initWithShingleHashValue(std::vector<std::string> shingle, uint64_t hashValue);

    const std::vector<std::string>& shingle() const { return shingle_; }
    uint64_t hashValue() const { return hashValue_; }

    NSComparisonResult compare(const std::shared_ptr<ZADShingleHashTuple>& other) const;

private:
    ZADShingleHashTuple(std::vector<std::string> shingle, uint64_t hashValue)
        : shingle_(std::move(shingle)), hashValue_(hashValue) {}

    std::vector<std::string> shingle_;
    uint64_t hashValue_;
};
