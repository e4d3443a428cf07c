// One walk's worth of the text an application shows, turned into a short, stable
// fingerprint: the text is cut into paragraphs (at line feeds) and tokens, every run of
// `shingleLength` consecutive tokens of a paragraph (a shingle) is hashed with a rolling
// polynomial hash, the shingles with the largest hashes are kept in a bounded min-heap, and
// each kept shingle's tokens are digested into four bytes of the fingerprint (web-safe
// base64). Its score ranks it against other records: longer and newer text scores higher,
// and each time its fingerprint is served the score drops by 100.
//
// Not locked: its owner feeds and reads it from one queue.
#pragma once

#include "ads/signals/ZADShingleHashTuple.h"
#include "platform/base/NSObject.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template <class T> class ZADBinaryHeap;

class ZADContent : public NSObject {
    NS_OBJECT(ZADContent)
public:
    // The rolling hash's modulus and base, and what a token's hash is moved by.
    static constexpr uint64_t kModulus = 1073807359; // 0x4000FFFF
    static constexpr uint64_t kBase = 16785407;      // 0x1001FFF
    static constexpr uint64_t kTokenOffset = 2147483647;
    static constexpr int64_t kServedPenalty = 100;
    // One bit per UTF-16 code unit (as ZADCharacterSets keeps them).
    using CharacterSet = std::bitset<0x10000>;

    // Tuning read once from the user defaults (each an integer setting), else the default:
    // "/zivido/ads/content_age_weight" 1, "/zivido/ads/content_length_weight" 1,
    // "/zivido/ads/maximum_shingle_count" 10, "/zivido/ads/minimum_paragraph_length" 6,
    // "/zivido/ads/shingle_length" 6. A negative count or length reads as its default; a
    // shingle length of 0 as 1 (a shingle holds at least one token).
    static std::shared_ptr<ZADContent> initWithSequenceNumber(uint64_t sequenceNumber);
    ~ZADContent() override;

    // Feeds more of the walk's text. Paragraphs shorter than `minimumParagraphLength`
    // UTF-16 units are passed over; the others add their length. Only when that raises the
    // score are the text's shingles offered to the heap and the fingerprint made anew;
    // otherwise the text counts only towards the length.
    void updateContentWithText(std::string_view text);
    void deductServedPenalty();

    uint64_t sequenceNumber() const { return sequenceNumber_; }
    int64_t score() const { return score_; }
    // "" until a text raised the score.
    const std::string& fingerprint() const { return fingerprint_; }
    uint64_t contentTotalLength() const { return contentTotalLength_; }
    // The kept shingles, least first.
    std::vector<std::shared_ptr<ZADShingleHashTuple>> shingles() const;

    // A token's hash for the rolling hash: its MurmurHash3 (x86, 32 bits, seed 0) read as a
    // signed number, moved by kTokenOffset and reduced modulo kModulus.
    static uint64_t tokenHash(std::string_view token);
    // The paragraph lower-cased and cut into tokens: a code unit of the character-delimited
    // set is a token by itself, runs of units of the space-delimited set make one, any other
    // unit separates them and is dropped.
    static std::vector<std::string> tokensOfParagraph(std::string_view paragraph,
                                                      const CharacterSet& characterDelimited,
                                                      const CharacterSet& spaceDelimited);

private:
    explicit ZADContent(uint64_t sequenceNumber);

    // A paragraph's tokens: views of the lower-cased text, or of `rebuilt` for the few that
    // are not a stretch of it (a surrogate standing alone, written as U+FFFD).
    struct Tokens {
        std::vector<std::string_view> views;
        std::deque<std::string> rebuilt;
        void clear() {
            views.clear();
            rebuilt.clear();
        }
    };
    static void cutIntoTokens(std::string_view lowered, const CharacterSet& characterDelimited,
                              const CharacterSet& spaceDelimited, Tokens& tokens);
    void selectShinglesFromTokens(const std::vector<std::string_view>& tokens);
    void updateHeapWithHashShingle(uint64_t hash, const std::vector<std::string_view>& tokens,
                                   size_t first, size_t count);
    std::string shingleHash() const;

    uint64_t sequenceNumber_;
    int64_t score_ = 0;
    std::string fingerprint_;
    uint64_t contentTotalLength_ = 0;
    std::shared_ptr<ZADBinaryHeap<ZADShingleHashTuple>> heap_;
    int64_t contentAgeWeight_;
    int64_t contentLengthWeight_;
    uint64_t maximumShingleCount_;
    uint64_t minimumParagraphLength_;
    uint64_t shingleLength_;
    // The heap minimum's hash, kept beside the heap: every offered shingle is weighed
    // against it.
    uint64_t minimumHash_ = 0;
    // Scratch of selectShinglesFromTokens, kept between paragraphs.
    std::vector<uint64_t> tokenHashes_;
};
