#include "ads/signals/ZADContent.h"

#include "ads/base/ZADCharacterSets.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

class ZADContentTest : public ::testing::Test {
protected:
    static std::shared_ptr<ZADContent> contentOf(const std::vector<std::string>& texts,
                                                 uint64_t sequenceNumber = 1) {
        auto content = ZADContent::initWithSequenceNumber(sequenceNumber);
        for (const auto& text : texts) {
            content->updateContentWithText(text);
        }
        return content;
    }
    static Tokens tokensOf(const std::string& paragraph) {
        return ZADContent::tokensOfParagraph(paragraph,
                                             ZADCharacterSets::defaultCharacterDelimitedSet(),
                                             ZADCharacterSets::defaultSpaceDelimitedSet());
    }

    TaskEnvironment environment;
    TestHome home;
};

// Fingerprints worked out once, by hand-written code apart from this program's, from the
// algorithm: paragraphs at line feeds, tokens, the rolling hash of each run of six tokens,
// the ten largest kept, four bytes of MD5 for each, web-safe base64.
TEST_F(ZADContentTest, FingerprintsOfFixedTexts) {
    struct Case {
        std::vector<std::string> texts;
        uint64_t sequenceNumber;
        std::string fingerprint;
        int64_t score;
    };
    const Case cases[] = {
        // Fewer than six tokens: one shorter shingle.
        {{"The quick brown fox jumps over the lazy dog"}, 1, "CVKL52qMYV_9iRMRHJHZ9w==", 44},
        // A paragraph too short ("short") counts for nothing.
        {{"Photo collage: pick two to five photos\nshort\nand share the finished picture with "
          "friends today"},
         1,
         "yfuL2C1puyNlvfpWQX7_LbLhwu8=",
         88},
        // Each ideograph and kana a token by itself.
        {{"東京都の天気は晴れです今日"}, 1, "GfA9fEc-hVG-n4eJfF43Q3wUE24iGffU5DqgFt7eYNc=", 14},
        // Lower-cased beyond ASCII; accents stay in their words.
        {{"Café Ünïcode naïve façade résumé coöperate"}, 1, "2M3M0g==", 43},
        {{"Mixed CASE Words With Ünïcode ÄÖÜ and digits 12345 ٣٤٥"},
         1,
         "JiSkT14MmiTK51NB1SSme2aDhro=",
         55},
        // Exactly six tokens: one shingle.
        {{"one two three four five six"}, 1, "3UTyAg==", 28},
        // Twenty-four tokens: nineteen shingles, the ten largest kept (40 bytes).
        {{"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron "
          "pi rho sigma tau upsilon phi chi psi omega"},
         1,
         "SkA3YUEWUIZGw0L_JGKRWsYbZfZ82e6hR0U8BO-hOy05mOa05NSvNw==",
         124},
        // A second text of a later walk: its length adds to the score, its shingles join.
        {{"one two three four five six", "seven eight nine ten eleven twelve thirteen"},
         3,
         "3UTyArzcHlBN7Bld",
         73},
        // Characters beyond the Basic Multilingual Plane separate tokens and vanish.
        {{"a\U00020000b c\U0001F600d efgh ijkl"}, 1, "NBzdXA==", 20},
    };
    for (const auto& c : cases) {
        auto content = contentOf(c.texts, c.sequenceNumber);
        EXPECT_EQ(content->fingerprint(), c.fingerprint) << c.texts.front();
        EXPECT_EQ(content->score(), c.score) << c.texts.front();
    }
}

TEST_F(ZADContentTest, TokensAreRunsOfWordCharactersAndSingleIdeographs) {
    struct Case {
        std::string paragraph;
        Tokens tokens;
    };
    const Case cases[] = {
        {"Hello, World!  it's 42_x", {"hello", "world", "it", "s", "42", "x"}},
        {"ab東京cd", {"ab", "東", "京", "cd"}},
        {"ÉCOLE Straße", {"école", "straße"}},
        // A surrogate pair is two units in neither set, even where its code point lies in
        // an ideographic range (U+20000) or is a letter (U+1D400, mathematical bold A).
        {"a\U00020000b\U0001D400c \U0001F600", {"a", "b", "c"}},
        {"", {}},
        {" ,;", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokensOf(c.paragraph), c.tokens) << c.paragraph;
    }
    // A set whose ranges cover the surrogates keeps the character whole in its word.
    auto words = ZADCharacterSets::defaultSpaceDelimitedSet();
    for (unsigned unit = 0xD800; unit <= 0xDFFF; ++unit) {
        words.set(unit);
    }
    EXPECT_EQ(ZADContent::tokensOfParagraph("a\U0001F600b c", ZADCharacterSets::Set(), words),
              (Tokens{"a\U0001F600b", "c"}));
}

TEST_F(ZADContentTest, ShinglesAreEveryRunOfSixTokensKeptOnceEach) {
    // Six tokens offer one shingle, nine offer four.
    EXPECT_EQ(contentOf({"t1 t2 t3 t4 t5 t6"})->shingles().size(), 1u);
    auto nine = contentOf({"t1 t2 t3 t4 t5 t6 t7 t8 t9"});
    ASSERT_EQ(nine->shingles().size(), 4u);
    for (const auto& tuple : nine->shingles()) {
        EXPECT_EQ(tuple->shingle().size(), 6u);
        EXPECT_LT(tuple->hashValue(), ZADContent::kModulus);
    }
    // The same shingle twice (same tokens, same hash) is kept once.
    EXPECT_EQ(contentOf({"t1 t2 t3 t4 t5 t6\nt1 t2 t3 t4 t5 t6"})->shingles().size(), 1u);
    // The rolled hash of a window is the hash made afresh from its tokens.
    auto window = contentOf({"t4 t5 t6 t7 t8 t9"});
    auto rolled = nine->shingles();
    EXPECT_NE(std::find_if(rolled.begin(), rolled.end(),
                           [&](const auto& tuple) {
                               return tuple->hashValue() == window->shingles().front()->hashValue();
                           }),
              rolled.end());
}

TEST_F(ZADContentTest, OnlyTextThatRaisesTheScoreChangesTheFingerprint) {
    auto content = contentOf({"one two three four five six"}, 2);
    const std::string first = content->fingerprint();
    EXPECT_EQ(content->score(), 29);
    EXPECT_EQ(content->contentTotalLength(), 27u);

    // Short paragraphs and empty text add nothing.
    content->updateContentWithText("tiny\nsmall");
    content->updateContentWithText("");
    EXPECT_EQ(content->score(), 29);
    EXPECT_EQ(content->fingerprint(), first);

    // Serving lowers the score until a longer text raises it past where it was.
    content->deductServedPenalty();
    EXPECT_EQ(content->score(), -71);
    content->updateContentWithText("seven eight nine ten eleven twelve");
    EXPECT_EQ(content->score(), 27 + 34 + 2);
    EXPECT_EQ(content->fingerprint(), "3UTyArzcHlA=");
}

TEST_F(ZADContentTest, SettingsTuneTheRecord) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey(PlistValue(0), "/zivido/ads/content_age_weight");
    defaults->setObjectForKey(PlistValue(0), "/zivido/ads/content_length_weight");
    // No weight: never a positive score, never a fingerprint.
    auto unweighted = contentOf({"one two three four five six"}, 5);
    EXPECT_EQ(unweighted->score(), 0);
    EXPECT_EQ(unweighted->fingerprint(), "");

    defaults->setObjectForKey(PlistValue(2), "/zivido/ads/content_length_weight");
    defaults->setObjectForKey(PlistValue(3), "/zivido/ads/content_age_weight");
    defaults->setObjectForKey(PlistValue(2), "/zivido/ads/maximum_shingle_count");
    defaults->setObjectForKey(PlistValue(3), "/zivido/ads/shingle_length");
    defaults->setObjectForKey(PlistValue(2), "/zivido/ads/minimum_paragraph_length");
    auto tuned = contentOf({"a b c d e\nxy"}, 4);
    EXPECT_EQ(tuned->score(), 2 * (9 + 2) + 3 * 4);
    ASSERT_EQ(tuned->shingles().size(), 2u);
    EXPECT_EQ(tuned->shingles().front()->shingle().size(), 3u);
    EXPECT_EQ(tuned->fingerprint(), "7mFZn7xOJQk=");

    // A shingle length of 0 is taken as 1; a negative count keeps its default.
    defaults->setObjectForKey(PlistValue(0), "/zivido/ads/shingle_length");
    defaults->setObjectForKey(PlistValue(-4), "/zivido/ads/maximum_shingle_count");
    auto single = contentOf({"a b c d e f g h i j k l"});
    ASSERT_EQ(single->shingles().size(), 10u);
    EXPECT_EQ(single->shingles().front()->shingle().size(), 1u);

    // Weights from outside that would overflow the score hold at its end.
    defaults->setObjectForKey(PlistValue(int64_t{1} << 62), "/zivido/ads/content_length_weight");
    EXPECT_EQ(contentOf({"one two three four five six"})->score(),
              std::numeric_limits<int64_t>::max());
}

} // namespace
