/*
 * Tests how unicode range settings become character sets. setFromRangeSetting reads JSON text of
 * [first, count] pairs into a set of code units, and any malformed input gives nothing. The
 * built-in sets hold ideographs, and the letters, marks and digits of all scripts. The shared
 * instance reads both sets from user defaults under fixed keys. updateCharacterSets rereads them:
 * an absent setting keeps the current set, an invalid one restores the built-in set and is logged
 * once per distinct value. The fixture gives each test its own TaskEnvironment and TestHome.
 */
#include "ads/base/ZADCharacterSets.h"

#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <string>

namespace {

class ZADCharacterSetsTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
    TestHome home;
};

TEST_F(ZADCharacterSetsTest, ARangeSettingIsAnArrayOfFirstAndCountPairsOrNothing) {
    // [19968, 100] covers 19968..20067 and [65, 26] covers 65..90, which makes 100 + 26 = 126
    // units.
    auto pairs = ZADCharacterSets::setFromRangeSetting("[[19968, 100], [65, 26]]");
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->count(), 126u);
    for (unsigned unit : {19968u, 20067u, 65u, 90u}) {
        EXPECT_TRUE(pairs->test(unit)) << unit;
    }
    // These are one below and one above each range, plus 97, which lies outside both ranges.
    for (unsigned unit : {19967u, 20068u, 64u, 91u, 97u}) {
        EXPECT_FALSE(pairs->test(unit)) << unit;
    }
    EXPECT_EQ(ZADCharacterSets::setFromRangeSetting("[]")->count(), 0u);
    // Whole numbers written as reals are numbers too.
    EXPECT_EQ(ZADCharacterSets::setFromRangeSetting("[[48, 10.0]]")->count(), 10u);

    // Each of these yields nothing, never a partial set: a one-number pair, a non-array entry,
    // three numbers, an object or flat list at the top, a quoted number, a fractional count,
    // negatives, a range reaching too high, text that is not JSON, and empty text.
    for (const char* invalid : {"[[19968]]", "[[19968, 100], \"A\"]", "[[1, 2, 3]]",
                                "{\"a\": [1, 2]}", "[1, 2]", "[[\"65\", 26]]", "[[65, 2.5]]",
                                "[[-1, 5]]", "[[65, -1]]", "[[1114100, 100]]", "not json", ""}) {
        EXPECT_FALSE(ZADCharacterSets::setFromRangeSetting(invalid)) << invalid;
    }
}

TEST_F(ZADCharacterSetsTest, BuiltInSetsHoldIdeographsAndTheLettersMarksAndDigitsOfAllScripts) {
    const auto& ideographic = ZADCharacterSets::defaultCharacterDelimitedSet();
    for (unsigned unit : {0x4E00u, 0x9FCCu, 0x3042u, 0x30FAu, 0x30FCu, 0xAC00u, 0xD7AFu, 0x1100u}) {
        EXPECT_TRUE(ideographic.test(unit)) << std::hex << unit;
    }
    // The gap between the two katakana ranges, and the surrogates of the ranges beyond the
    // Basic Multilingual Plane, are not in it.
    for (unsigned unit : {0x9FCDu, 0x30FBu, 0x41u, 0xD840u, 0xDC00u}) {
        EXPECT_FALSE(ideographic.test(unit)) << std::hex << unit;
    }
    const auto& words = ZADCharacterSets::defaultSpaceDelimitedSet();
    // Latin and Cyrillic letters, a combining accent, Arabic-Indic and superscript digits.
    for (unsigned unit : {0x61u, 0x5Au, 0x30u, 0xE9u, 0x416u, 0x301u, 0x663u, 0xB2u}) {
        EXPECT_TRUE(words.test(unit)) << std::hex << unit;
    }
    // Space, comma, underscore, dash, no-break space and lone surrogates are not word characters.
    for (unsigned unit : {0x20u, 0x2Cu, 0x5Fu, 0x2014u, 0xA0u, 0xD800u, 0xDFFFu}) {
        EXPECT_FALSE(words.test(unit)) << std::hex << unit;
    }
}

TEST_F(ZADCharacterSetsTest, SettingsReplaceTheSetsAndAnInvalidOneBringsBackTheDefault) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey(PlistValue("[[19968, 100], [65, 26]]"),
                              "/zivido/ads/character_delimited_unicode_range");
    defaults->setObjectForKey(PlistValue("[[97, 3]]"), "/zivido/ads/space_delimited_unicode_range");
    // The shared instance already reflects the two values stored above.
    auto sets = ZADCharacterSets::sharedInstance();
    EXPECT_EQ(sets->characterDelimitedSet()->count(), 126u);
    EXPECT_EQ(sets->spaceDelimitedSet()->count(), 3u);

    // An absent setting keeps what was read; an invalid one falls back to the built-in set.
    defaults->removeObjectForKey("/zivido/ads/space_delimited_unicode_range");
    defaults->setObjectForKey(PlistValue("[[19968]]"),
                              "/zivido/ads/character_delimited_unicode_range");
    // The pointer in sets still sees the new contents, so the shared instance is updated in place
    // rather than replaced.
    ZADCharacterSets::updateCharacterSets();
    EXPECT_EQ(*sets->characterDelimitedSet(), ZADCharacterSets::defaultCharacterDelimitedSet());
    EXPECT_EQ(sets->spaceDelimitedSet()->count(), 3u);
}

TEST_F(ZADCharacterSetsTest, AnInvalidSettingIsLoggedOnceForEachValue) {
    using ::testing::HasSubstr;
    auto defaults = NSUserDefaults::standardUserDefaults();
    CapturedLog log;
    defaults->setObjectForKey(PlistValue("[[19968]]"),
                              "/zivido/ads/character_delimited_unicode_range");
    // A number instead of a string is invalid as well.
    defaults->setObjectForKey(PlistValue(5), "/zivido/ads/space_delimited_unicode_range");
    ZADCharacterSets::updateCharacterSets();
    // One line per bad key, with the character-delimited key first.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_THAT(log.lines()[0], HasSubstr("/zivido/ads/character_delimited_unicode_range"));
    EXPECT_THAT(log.lines()[1], HasSubstr("/zivido/ads/space_delimited_unicode_range"));

    // The same values read again say nothing more; a new bad value is logged, a valid one
    // is not.
    ZADCharacterSets::updateCharacterSets();
    EXPECT_EQ(log.lines().size(), 2u);
    // The missing closing bracket makes this a new invalid value, so it is logged. The valid space
    // setting replaces the set silently.
    defaults->setObjectForKey(PlistValue("[[65, 26]"),
                              "/zivido/ads/character_delimited_unicode_range");
    defaults->setObjectForKey(PlistValue("[[97, 3]]"), "/zivido/ads/space_delimited_unicode_range");
    ZADCharacterSets::updateCharacterSets();
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_THAT(log.lines()[2], HasSubstr("/zivido/ads/character_delimited_unicode_range"));
    EXPECT_EQ(ZADCharacterSets::sharedInstance()->spaceDelimitedSet()->count(), 3u);
}

} // namespace
