/*
 * Typed lookups that return a value only when its stored type maps to the requested class. All
 * three numeric types map to Number, and a stored null maps to Null.
 */
#include "ads/base/NSDictionary+ZADObjectValidation.h"

namespace ZADObjectValidation {

namespace {

// Maps each PlistValue type onto the coarser class; Null breaks out to the return after the
// switch, as does any value outside the listed cases.
Class classOf(PlistValue::Type type) {
    switch (type) {
    case PlistValue::Type::Boolean:
    case PlistValue::Type::Integer:
    case PlistValue::Type::Real:
        return Class::Number;
    case PlistValue::Type::String:
        return Class::String;
    case PlistValue::Type::Date:
        return Class::Date;
    case PlistValue::Type::Data:
        return Class::Data;
    case PlistValue::Type::Array:
        return Class::Array;
    case PlistValue::Type::Dictionary:
        return Class::Dictionary;
    case PlistValue::Type::Null:
        break;
    }
    return Class::Null;
}

} // namespace

const PlistValue* zad_objectForKeyIfIsKindOfClass(const PlistValue::Dictionary& dictionary,
                                                  const std::string& key, Class kind) {
    auto found = dictionary.find(key);
    // A missing key and a value of the wrong class both give null, so callers cannot tell them
    // apart; asking for Class::Null finds a stored null.
    if (found == dictionary.end() || classOf(found->second.type()) != kind) {
        return nullptr;
    }
    return &found->second;
}

std::vector<std::string> zad_stringsOf(const PlistValue::Array& array) {
    std::vector<std::string> strings;
    // Non-text elements are dropped silently: for example ["a", 3, "b"] gives {"a", "b"}.
    for (const auto& element : array) {
        if (const auto* text = element.string()) {
            strings.push_back(*text);
        }
    }
    return strings;
}

std::optional<std::vector<std::string>> zad_stringsForKey(const PlistValue::Dictionary& dictionary,
                                                          const std::string& key) {
    // An array with no text in it still gives an empty vector; only a missing or non-array value
    // gives nullopt.
    const auto* value = zad_objectForKeyIfIsKindOfClass(dictionary, key, Class::Array);
    if (!value) {
        return std::nullopt;
    }
    // array() is non-null here because the class check above required an array.
    return zad_stringsOf(*value->array());
}

} // namespace ZADObjectValidation
