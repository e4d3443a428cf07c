// The character sets content fingerprints cut text into tokens with: characters that are a
// token each by themselves (ideographic scripts), and characters that make up words in
// scripts that separate words by spaces. The ad server may replace either with its own
// ranges of code points ("/zivido/ads/character_delimited_unicode_range" and
// "/zivido/ads/space_delimited_unicode_range", JSON arrays of [first, count] pairs); a
// setting that is absent or not such an array leaves the built-in set, and one that is not
// such an array is logged, once for each value it takes.
//
// Text is examined one UTF-16 code unit at a time, so a set answers for code units only:
// a character beyond the Basic Multilingual Plane is two surrogate units, members only
// where a range covers the surrogates themselves.
//
// Any thread: the sets are kept on a lock queue and handed out as unchangeable copies.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/dispatch/QueueBound.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/PlistValue.h"

#include <bitset>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ZADCharacterSets : public NSObject {
    NS_OBJECT(ZADCharacterSets)
public:
    // One bit per UTF-16 code unit.
    using Set = std::bitset<0x10000>;

    static std::shared_ptr<ZADCharacterSets> sharedInstance();
    // Drops the shared object, so that the next use reads the settings afresh.
    static void resetForTesting();

    std::shared_ptr<const Set> characterDelimitedSet() const;
    std::shared_ptr<const Set> spaceDelimitedSet() const;

    // Reads the two settings again into the shared object (made here when there is none).
    static void updateCharacterSets();

    // A range setting's value: a set of its ranges, or nothing when the text is not a JSON
    // array of pairs of non-negative whole numbers [first code point, count] within
    // Unicode's code space.
    static std::optional<Set> setFromRangeSetting(const std::string& json);
    // The built-in sets: the ideographic ranges, and the letters, marks and digits of all
    // scripts (Unicode's general categories L, M and N).
    static const Set& defaultCharacterDelimitedSet();
    static const Set& defaultSpaceDelimitedSet();

private:
    ZADCharacterSets();
    // The shared object; `made` (when given) is set when this call made it.
    static std::shared_ptr<ZADCharacterSets> sharedInstanceMadeHere(bool* made);
    void readSettings();

    struct Sets {
        std::shared_ptr<const Set> characterDelimited;
        std::shared_ptr<const Set> spaceDelimited;
        // Setting key to the invalid value last logged for it.
        std::map<std::string, PlistValue> loggedInvalidValues;
    };
    dispatch_queue_t lockQueue_;
    QueueBound<Sets> sets_{lockQueue_};
};
