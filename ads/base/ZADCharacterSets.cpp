/*
 * Holds the two code-unit sets used to tokenize text, with one shared object per process. Making
 * the shared object reads both settings from user defaults, and updateCharacterSets reads them
 * again. Each read parses a JSON range list into a bitset outside the lock queue, stores the
 * results in the queue-bound Sets under dispatch_sync, falls back to the static built-in set when
 * nothing valid is stored, and logs a newly seen invalid value afterwards. Callers get shared_ptr
 * copies of the current sets, so a later update never changes a set already handed out.
 */
#include "ads/base/ZADCharacterSets.h"

#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/ZADBaseResetStage.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSUserDefaults.h"

#include <glib.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr const char* kCharacterDelimitedRangeKey = "/zivido/ads/character_delimited_unicode_range";
constexpr const char* kSpaceDelimitedRangeKey = "/zivido/ads/space_delimited_unicode_range";
// One past U+10FFFF: a range may end exactly here, never beyond.
constexpr int64_t kCodeSpaceEnd = 0x110000;

ResettableSingleton<ZADCharacterSets>& sharedCharacterSets() {
    // Allocated and never destroyed, so the singleton stays usable while the process exits.
    static auto& sets = *new ResettableSingleton<ZADCharacterSets>;
    return sets;
}

const ProcessResets::Registration kZADCharacterSetsReset(kZADBaseResetStage,
                                                         &ZADCharacterSets::resetForTesting);

// Adds [first, first + count) to the set; code points past the Basic Multilingual Plane
// stand for no single code unit and add nothing.
void addCharacterRange(ZADCharacterSets::Set& set, int64_t first, int64_t count) {
    // Example: first 0xFF00 with count 0x200 stops at 0x10000 and sets 256 bits; a range starting
    // at or above 0x10000 sets none.
    const int64_t end = std::min<int64_t>(first + count, 0x10000);
    for (int64_t unit = first; unit < end; ++unit) {
        set.set(static_cast<size_t>(unit));
    }
}

// A whole number of the JSON value, or nothing.
std::optional<int64_t> wholeNumber(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Integer:
        return value.integerValue();
    case PlistValue::Type::Real: {
        const double number = value.doubleValue();
        // Only a finite whole real below 1e15 in magnitude converts: 3.0 gives 3, while 3.5 or
        // 1e20 gives nothing.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15) {
            return static_cast<int64_t>(number);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::shared_ptr<ZADCharacterSets> ZADCharacterSets::sharedInstance() {
    return sharedInstanceMadeHere(nullptr);
}

std::shared_ptr<ZADCharacterSets> ZADCharacterSets::sharedInstanceMadeHere(bool* made) {
    // The factory runs only when no shared object exists, so `made` stays false on every later
    // call.
    return sharedCharacterSets().instance([made] {
        auto sets = make<ZADCharacterSets>();
        sets->readSettings();
        if (made) {
            *made = true;
        }
        return sets;
    });
}

void ZADCharacterSets::resetForTesting() {
    sharedCharacterSets().reset();
}

ZADCharacterSets::ZADCharacterSets()
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.character-sets", DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<const ZADCharacterSets::Set> ZADCharacterSets::characterDelimitedSet() const {
    std::shared_ptr<const Set> set;
    dispatch_sync(lockQueue_, [&] { set = sets_->characterDelimited; });
    return set;
}

std::shared_ptr<const ZADCharacterSets::Set> ZADCharacterSets::spaceDelimitedSet() const {
    std::shared_ptr<const Set> set;
    dispatch_sync(lockQueue_, [&] { set = sets_->spaceDelimited; });
    return set;
}

void ZADCharacterSets::updateCharacterSets() {
    // A shared object made now has just read them.
    bool made = false;
    auto sets = sharedInstanceMadeHere(&made);
    // An object that already existed may hold older values, so it reads them now; a newly made one
    // has just read them.
    if (!made) {
        sets->readSettings();
    }
}

void ZADCharacterSets::readSettings() {
    struct Reading {
        const char* key;
        // Which field of Sets this reading writes, so both settings go through one loop.
        std::shared_ptr<const Set> Sets::*stored;
        const Set& (*builtIn)();
        PlistValue value;
        // Null when the value is not valid.
        std::shared_ptr<const Set> set;
        bool newlyInvalid = false;
    };
    Reading readings[] = {
        {kCharacterDelimitedRangeKey,
         &Sets::characterDelimited,
         &ZADCharacterSets::defaultCharacterDelimitedSet,
         {},
         nullptr},
        {kSpaceDelimitedRangeKey,
         &Sets::spaceDelimited,
         &ZADCharacterSets::defaultSpaceDelimitedSet,
         {},
         nullptr},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (auto& reading : readings) {
        // A value that is not a string leaves `set` null and so counts as invalid.
        reading.value = defaults->objectForKey(reading.key);
        const std::string* text = reading.value.string();
        if (auto set = text ? setFromRangeSetting(*text) : std::nullopt) {
            reading.set = std::make_shared<const Set>(*set);
        }
    }
    // Parsing is done before this block, so the queue is held only while the results are stored.
    dispatch_sync(lockQueue_, [&] {
        Sets& sets = *sets_;
        for (auto& reading : readings) {
            std::shared_ptr<const Set>& stored = sets.*reading.stored;
            // A setting that is present replaces the set, with nothing when it is not
            // valid; the built-in set then fills in. An absent setting leaves the set as it
            // was.
            if (!reading.value.isNull()) {
                stored = reading.set;
                // Cleared when the value is valid, so an invalid value that returns after a valid
                // one is logged again; sending the same invalid value again logs nothing.
                PlistValue& logged = sets.loggedInvalidValues[reading.key];
                if (reading.set) {
                    logged = PlistValue();
                } else if (logged != reading.value) {
                    logged = reading.value;
                    reading.newlyInvalid = true;
                }
            }
            // Covers a first read with the setting absent as well as an invalid setting.
            if (!stored) {
                // Aliasing constructor with an empty owner: the pointer refers to the static
                // built-in set without owning or freeing it.
                stored =
                    std::shared_ptr<const Set>(std::shared_ptr<const Set>(), &reading.builtIn());
            }
        }
    });
    // Once per value the server sends: the settings are read again with every update.
    for (const auto& reading : readings) {
        // Logged outside the lock queue, after the sets are stored.
        if (reading.newlyInvalid) {
            NSLog("ZADCharacterSets: the setting %@ is not JSON text of [first, count] pairs; "
                  "using the built-in set",
                  std::string(reading.key));
        }
    }
}

std::optional<ZADCharacterSets::Set>
ZADCharacterSets::setFromRangeSetting(const std::string& json) {
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(json);
    // The top level must be an array; an empty array is valid and gives an empty set.
    if (decoded.hasError() || !decoded.value().array()) {
        return std::nullopt;
    }
    Set set;
    for (const PlistValue& element : *decoded.value().array()) {
        const PlistValue::Array* pair = element.array();
        if (!pair || pair->size() != 2) {
            return std::nullopt;
        }
        const auto first = wholeNumber((*pair)[0]);
        const auto count = wholeNumber((*pair)[1]);
        // One bad pair rejects the whole setting: [0x10FFFF, 2] ends at 0x110001, past
        // kCodeSpaceEnd, so nothing is returned.
        if (!first || !count || *first < 0 || *count < 0 || *first + *count > kCodeSpaceEnd) {
            return std::nullopt;
        }
        addCharacterRange(set, *first, *count);
    }
    return set;
}

const ZADCharacterSets::Set& ZADCharacterSets::defaultCharacterDelimitedSet() {
    // Built once on first use; the language runs this initializer only once, even when callers
    // arrive at the same time.
    static const Set set = [] {
        // Han (with its extensions and compatibility forms), kana, bopomofo, CJK
        // compatibility and enclosed letters, half-width kana and hangul, hangul syllables
        // and jamo: first code point and count.
        constexpr std::pair<int64_t, int64_t> kRanges[] = {
            {0x4E00, 20941}, {0x3400, 6582},  {0x20000, 42711}, {0x3300, 256}, {0xF900, 512},
            {0x2F800, 544},  {0x3100, 48},    {0x31A0, 32},     {0x3040, 96},  {0x30A0, 91},
            {0x30FC, 4},     {0x3200, 256},   {0xFF66, 56},     {0xFFA1, 60},  {0x1B000, 256},
            {0x31F0, 16},    {0xAC00, 11184}, {0x1100, 256}};
        Set built;
        for (const auto& [first, count] : kRanges) {
            addCharacterRange(built, first, count);
        }
        return built;
    }();
    return set;
}

const ZADCharacterSets::Set& ZADCharacterSets::defaultSpaceDelimitedSet() {
    static const Set set = [] {
        Set built;
        // Scans every BMP code unit by GLib's general category; surrogates, punctuation, symbols,
        // separators and controls fall to the default and stay unset.
        for (gunichar unit = 0; unit < 0x10000; ++unit) {
            switch (g_unichar_type(unit)) {
            case G_UNICODE_LOWERCASE_LETTER:
            case G_UNICODE_MODIFIER_LETTER:
            case G_UNICODE_OTHER_LETTER:
            case G_UNICODE_TITLECASE_LETTER:
            case G_UNICODE_UPPERCASE_LETTER:
            case G_UNICODE_SPACING_MARK:
            case G_UNICODE_ENCLOSING_MARK:
            case G_UNICODE_NON_SPACING_MARK:
            case G_UNICODE_DECIMAL_NUMBER:
            case G_UNICODE_LETTER_NUMBER:
            case G_UNICODE_OTHER_NUMBER:
                built.set(unit);
                break;
            default:
                break;
            }
        }
        return built;
    }();
    return set;
}
