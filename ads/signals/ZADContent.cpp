/*
 * Builds one ZADContent from text fed in pieces. Each piece is split at line feeds, and paragraphs
 * that are long enough add their UTF-16 length to a running total. A score made from that total
 * and the sequence number decides whether the piece is tokenized at all. Tokenizing walks UTF-8
 * text but classifies UTF-16 code units against two character sets. Each paragraph's tokens are
 * turned into rolling-window shingle hashes, a bounded min-heap keeps the largest distinct ones,
 * and the fingerprint is rebuilt from the heap.
 */
#include "ads/signals/ZADContent.h"

#include "ads/base/ZADBinaryHeap.h"
#include "ads/base/ZADCharacterSets.h"
#include "ads/base/ZADMurmurHash3.h"
#include "ads/base/ZAD_ZTMStringEncoding.h"
#include "platform/foundation/CommonDigest.h"
#include "platform/foundation/NSUserDefaults.h"

#include <limits>

namespace {

// A missing key gives the fallback, and so does a negative value unless the caller allows
// negatives, which only the two weights do.
int64_t contentSetting(const NSUserDefaults& defaults, const char* key, int64_t fallback,
                       bool mayBeNegative) {
    const PlistValue value = defaults.objectForKey(key);
    if (value.isNull()) {
        return fallback;
    }
    const int64_t number = value.integerValue();
    return number < 0 && !mayBeNegative ? fallback : number;
}

// a × b + c × d, held at the ends of the range rather than wrapping: the weights are
// settings from outside.
int64_t saturatedWeightedSum(int64_t a, int64_t b, int64_t c, int64_t d) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // Products and sum with their signs known to be sound are done; an overflow lands on
    // the end of the range the exact result lies beyond.
    auto bound = [&](bool negative) { return negative ? kMin : kMax; };
    // Example: a = 2^62 and b = 4 overflow the first product with equal signs, so the result is
    // the maximum; a = -1, b = 5, c = 3, d = 2 gives -5 + 6 = 1 unchanged.
    int64_t ab = 0;
    int64_t cd = 0;
    if (__builtin_mul_overflow(a, b, &ab)) {
        return bound((a < 0) != (b < 0));
    }
    if (__builtin_mul_overflow(c, d, &cd)) {
        return bound((c < 0) != (d < 0));
    }
    int64_t sum = 0;
    if (__builtin_add_overflow(ab, cd, &sum)) {
        return bound(ab < 0);
    }
    return sum;
}

// How many UTF-16 units the UTF-8 text is: one per character, two for one beyond the
// Basic Multilingual Plane (a stray byte counts as one character).
uint64_t utf16Length(std::string_view text) {
    uint64_t length = 0;
    for (unsigned char byte : text) {
        // Continuation bytes (10xxxxxx) are skipped, and a lead byte of 0xF0 or more counts as two
        // units. Example: "aé😀" is 1 + 2 + 4 bytes and counts 1 + 1 + 2 = 4 units.
        if ((byte & 0xC0) != 0x80) {
            length += byte >= 0xF0 ? 2 : 1;
        }
    }
    return length;
}

// The code point starting at `i` of valid UTF-8 text; `i` moves past it.
char32_t nextCodePoint(std::string_view text, size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte fixes how many continuation bytes follow and how many of its own low bits
    // belong to the code point. `i` advances by the full length the lead byte gives.
    const int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += 1 + extra;
    return c;
}

bool isSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// (a × b) mod M, for a and b below M (the products fit in 64 bits).
uint64_t mulMod(uint64_t a, uint64_t b) {
    // kModulus is just above 2^30, so two operands below it multiply to less than 2^61 and cannot
    // wrap.
    return a * b % ZADContent::kModulus;
}

} // namespace

std::shared_ptr<ZADContent> ZADContent::initWithSequenceNumber(uint64_t sequenceNumber) {
    return make<ZADContent>(sequenceNumber);
}

ZADContent::ZADContent(uint64_t sequenceNumber)
    : sequenceNumber_(sequenceNumber), heap_(ZADBinaryHeap<ZADShingleHashTuple>::init()) {
    const auto& defaults = *NSUserDefaults::standardUserDefaults();
    contentAgeWeight_ = contentSetting(defaults, "/zivido/ads/content_age_weight", 1, true);
    contentLengthWeight_ = contentSetting(defaults, "/zivido/ads/content_length_weight", 1, true);
    maximumShingleCount_ = static_cast<uint64_t>(
        contentSetting(defaults, "/zivido/ads/maximum_shingle_count", 10, false));
    minimumParagraphLength_ = static_cast<uint64_t>(
        contentSetting(defaults, "/zivido/ads/minimum_paragraph_length", 6, false));
    // Clamped to at least 1, because the window code raises the base to shingleLength - 1.
    shingleLength_ = std::max<uint64_t>(
        1, static_cast<uint64_t>(contentSetting(defaults, "/zivido/ads/shingle_length", 6, false)));
}

ZADContent::~ZADContent() = default;

void ZADContent::updateContentWithText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    // The paragraphs long enough to count, by their place among all paragraphs.
    std::vector<size_t> accepted;
    size_t index = 0;
    // The `<=` bound also visits the empty paragraph after a final line feed, so "ab\n" gives
    // paragraphs "ab" and "". The second pass numbers paragraphs the same way, which keeps
    // `accepted` aligned with it.
    for (size_t start = 0; start <= text.size(); ++index) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const uint64_t length = utf16Length(text.substr(start, end - start));
        if (length >= minimumParagraphLength_) {
            accepted.push_back(index);
            contentTotalLength_ += length;
        }
        start = end + 1;
    }
    // With both weights 1, a total of 40 units and sequence number 3, the candidate is 43. Both
    // operands are capped at the int64 maximum before weighting.
    const int64_t candidate = saturatedWeightedSum(
        contentLengthWeight_,
        static_cast<int64_t>(
            std::min<uint64_t>(contentTotalLength_, std::numeric_limits<int64_t>::max())),
        contentAgeWeight_,
        static_cast<int64_t>(
            std::min<uint64_t>(sequenceNumber_, std::numeric_limits<int64_t>::max())));
    // Length still accrues when the piece is not tokenized, so a later piece can beat the score;
    // each served penalty also lowers the bar.
    if (candidate <= score_) {
        return;
    }
    score_ = candidate;
    auto sets = ZADCharacterSets::sharedInstance();
    const auto characterDelimited = sets->characterDelimitedSet();
    const auto spaceDelimited = sets->spaceDelimitedSet();
    Tokens tokens;
    auto next = accepted.begin();
    index = 0;
    for (size_t start = 0; start <= text.size() && next != accepted.end(); ++index) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (index == *next) {
            const std::string lowered =
                NSString::lowercaseUnicodeString(text.substr(start, end - start));
            // Cleared for each paragraph, so no shingle spans two paragraphs, and views into the
            // previous paragraph's lowered copy are never used again.
            tokens.clear();
            cutIntoTokens(lowered, *characterDelimited, *spaceDelimited, tokens);
            selectShinglesFromTokens(tokens.views);
            ++next;
        }
        start = end + 1;
    }
    // Rebuilt from the whole heap, which still holds shingles from earlier pieces.
    fingerprint_ = shingleHash();
}

void ZADContent::deductServedPenalty() {
    score_ = score_ < std::numeric_limits<int64_t>::min() + kServedPenalty
                 ? std::numeric_limits<int64_t>::min()
                 : score_ - kServedPenalty;
}

std::vector<std::shared_ptr<ZADShingleHashTuple>> ZADContent::shingles() const {
    return heap_->sortedObjects().value_or(std::vector<std::shared_ptr<ZADShingleHashTuple>>{});
}

uint64_t ZADContent::tokenHash(std::string_view token) {
    // Example: a MurmurHash of 5 gives (5 + 2147483647) mod 1073807359 = 1073676293. A negative
    // hash is sign-extended, and the addition wraps in unsigned 64-bit arithmetic before the
    // reduction.
    const auto hash = static_cast<int32_t>(ZADMurmurHash3_x86_32(token, 0));
    return (static_cast<uint64_t>(static_cast<int64_t>(hash)) + kTokenOffset) % kModulus;
}

std::vector<std::string> ZADContent::tokensOfParagraph(std::string_view paragraph,
                                                       const CharacterSet& characterDelimited,
                                                       const CharacterSet& spaceDelimited) {
    const std::string lowered = NSString::lowercaseUnicodeString(paragraph);
    Tokens tokens;
    cutIntoTokens(lowered, characterDelimited, spaceDelimited, tokens);
    // Copied into owned strings, because the views point into `lowered` and `tokens`, which end
    // with this call.
    return std::vector<std::string>(tokens.views.begin(), tokens.views.end());
}

void ZADContent::cutIntoTokens(std::string_view lowered, const CharacterSet& characterDelimited,
                               const CharacterSet& spaceDelimited, Tokens& tokens) {
    // The token being read: [start, end) of the text, or rebuilt text once it holds a
    // replacement character.
    size_t start = 0;
    // While `rebuilt` is null, the token is the stretch [start, end) of `lowered`.
    size_t end = 0;
    std::string* rebuilt = nullptr;
    auto endToken = [&] {
        if (rebuilt) {
            tokens.views.push_back(*rebuilt);
            rebuilt = nullptr;
        } else if (end > start) {
            tokens.views.push_back(lowered.substr(start, end - start));
        }
        // Moving start to end empties the token, so a second call in a row pushes nothing.
        start = end;
    };
    // Adds the bytes [from, to) of the text to the token.
    auto appendStretch = [&](size_t from, size_t to) {
        if (rebuilt) {
            rebuilt->append(lowered.substr(from, to - from));
            return;
        }
        // An empty token jumps to the new stretch and so skips the separators dropped before it. A
        // non-empty one grows in place, which keeps it contiguous because every unit in between
        // either extended it or ended it.
        if (end == start) {
            start = from;
        }
        end = to;
    };
    auto appendReplacement = [&] {
        if (!rebuilt) {
            // The token so far is copied into `tokens.rebuilt`. A deque keeps its earlier elements
            // in place when new ones are added, so this pointer and the views already pushed stay
            // valid.
            rebuilt = &tokens.rebuilt.emplace_back(lowered.substr(start, end - start));
        }
        rebuilt->append("\xEF\xBF\xBD");
    };
    // One code unit spanning the bytes [from, to) (a surrogate: half of them).
    auto examineUnit = [&](char32_t unit, size_t from, size_t to) {
        if (characterDelimited[unit]) {
            endToken();
            // A surrogate handled alone is written as U+FFFD, because its byte span covers the
            // whole character.
            isSurrogate(unit) ? appendReplacement() : appendStretch(from, to);
            endToken();
        } else if (spaceDelimited[unit]) {
            isSurrogate(unit) ? appendReplacement() : appendStretch(from, to);
        } else {
            endToken();
        }
    };
    for (size_t i = 0; i < lowered.size();) {
        const size_t from = i;
        const auto byte = static_cast<unsigned char>(lowered[i]);
        if (byte < 0x80) {
            ++i;
            examineUnit(byte, from, i);
            continue;
        }
        const char32_t c = nextCodePoint(lowered, i);
        if (c < 0x10000) {
            examineUnit(c, from, i);
            continue;
        }
        // Two surrogate units. Where both belong to words (a set that covers the
        // surrogates), the character stays whole in its token.
        const char32_t high = 0xD800 + ((c - 0x10000) >> 10);
        const char32_t low = 0xDC00 + ((c - 0x10000) & 0x3FF);
        if (!characterDelimited[high] && !characterDelimited[low] && spaceDelimited[high] &&
            spaceDelimited[low]) {
            appendStretch(from, i);
        } else {
            examineUnit(high, from, i);
            examineUnit(low, from, i);
        }
    }
    endToken();
}

void ZADContent::selectShinglesFromTokens(const std::vector<std::string_view>& tokens) {
    const size_t n = tokens.size();
    if (n == 0) {
        return;
    }
    const size_t length = shingleLength_;
    // A paragraph with no more tokens than the shingle length gives a single shingle of all its
    // tokens.
    const size_t k = std::min(n, length);
    std::vector<uint64_t>& hashes = tokenHashes_;
    hashes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        hashes[i] = tokenHash(tokens[i]);
    }
    // The window hash is h0·B^(k-1) + … + h(k-1) mod M, built by Horner's rule. Example with L =
    // 2: first h0·B + h1, and after one roll h1·B + h2.
    uint64_t hash = hashes[0];
    for (size_t i = 1; i < k; ++i) {
        hash = (mulMod(hash, kBase) + hashes[i]) % kModulus;
    }
    updateHeapWithHashShingle(hash, tokens, 0, k);
    if (n <= length) {
        return;
    }
    // The weight of the token leaving the window: B^(L-1) mod M.
    uint64_t power = 1;
    uint64_t square = kBase;
    // Square-and-multiply over the bits of L - 1.
    for (uint64_t exponent = length - 1; exponent > 0; exponent >>= 1) {
        if (exponent & 1) {
            power = mulMod(power, square);
        }
        square = mulMod(square, square);
    }
    for (size_t i = 0; i + length < n; ++i) {
        const uint64_t out = mulMod(hashes[i], power);
        // The hash and the leaving term are both below M, so adding M before subtracting keeps the
        // unsigned difference from wrapping.
        hash = (hashes[i + length] + mulMod((hash + kModulus - out) % kModulus, kBase)) % kModulus;
        updateHeapWithHashShingle(hash, tokens, i + 1, length);
    }
}

void ZADContent::updateHeapWithHashShingle(uint64_t hash,
                                           const std::vector<std::string_view>& tokens,
                                           size_t first, size_t count) {
    // A full heap takes only a hash above its current least. The non-empty check lets a shingle
    // through whenever the heap is empty.
    if (heap_->count() >= maximumShingleCount_ && heap_->count() > 0 && minimumHash_ >= hash) {
        return;
    }
    auto tuple = ZADShingleHashTuple::initWithShingleHashValue(
        std::vector<std::string>(tokens.begin() + static_cast<std::ptrdiff_t>(first),
                                 tokens.begin() + static_cast<std::ptrdiff_t>(first + count)),
        hash);
    // A tuple the heap already contains is not added again, so text that repeats does not crowd
    // out other shingles.
    if (heap_->containsObject(tuple)) {
        return;
    }
    heap_->addObject(std::move(tuple));
    // Past the maximum, the least tuple is evicted; with a maximum of 0, the tuple just added goes
    // at once.
    if (heap_->count() > maximumShingleCount_) {
        (void)heap_->removedMinimum();
    }
    const auto least = heap_->minimum();
    minimumHash_ = least ? (*least)->hashValue() : 0;
}

std::string ZADContent::shingleHash() const {
    const auto sorted = heap_->sortedObjects();
    if (!sorted) {
        return "";
    }
    // Four bytes per kept shingle, taken least first, so the result depends only on which shingles
    // are kept, not on the order they arrived in.
    std::vector<uint8_t> output;
    output.reserve(sorted->size() * 4);
    std::vector<uint8_t> folded;
    for (const auto& tuple : *sorted) {
        folded.clear();
        for (const std::string& token : tuple->shingle()) {
            const uint32_t u = ZADMurmurHash3_x86_32(token, 0);
            // Each token's 32-bit hash is folded to one byte by XORing its four bytes. The
            // shingle's folded bytes are then MD5-digested, and the first four digest bytes are
            // kept.
            folded.push_back(static_cast<uint8_t>(u ^ (u >> 8) ^ (u >> 16) ^ (u >> 24)));
        }
        const auto digest = CC_MD5(folded);
        output.insert(output.end(), digest.begin(), digest.begin() + 4);
    }
    return ZAD_ZTMStringEncoding::rfc4648Base64WebsafeStringEncoding()->encode(output);
}
