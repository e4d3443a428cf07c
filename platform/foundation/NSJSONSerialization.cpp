/*
 * Converts between JSON bytes and PlistValue trees, with nlohmann::json as the form in between.
 * Reading checks the size, then the nesting depth by a byte scan, then parses without exceptions
 * and maps the parsed tree to PlistValue. Writing first checks that the whole tree is writable,
 * then maps it to nlohmann::json and dumps it. Failures come back as an empty optional, with an
 * NSError through the optional out-parameter.
 */
#include "platform/foundation/NSJSONSerialization.h"

#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/NSString.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The deepest nesting of arrays and objects in `data`, counted outside strings. The
// parser stops at the first fault, so the nesting it reaches is never deeper than this.
size_t nestingDepth(const std::vector<uint8_t>& data) {
    // Brackets inside strings are not counted: for [{"a":"[["}] the result is 2. A backslash makes
    // the next byte plain, so \" does not end a string, and a stray closer cannot push depth below
    // zero.
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (uint8_t c : data) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// A null error pointer means the caller wants no error object; the caller's empty result still
// reports the failure.
void fail(std::shared_ptr<NSError>* error, const std::string& message) {
    if (error) {
        *error = makeError(NSCocoaErrorDomain, NSPropertyListReadCorruptError, message);
    }
}

PlistValue plistValueOf(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return json.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return json.get<int64_t>();
    // An unsigned number that fits int64 becomes an Integer. A larger one, up to 2^64-1, becomes a
    // Real and can lose its low digits, since a double holds 53 bits of mantissa.
    case nlohmann::json::value_t::number_unsigned: {
        auto number = json.get<uint64_t>();
        if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return static_cast<int64_t>(number);
        }
        return static_cast<double>(number);
    }
    case nlohmann::json::value_t::number_float:
        return json.get<double>();
    case nlohmann::json::value_t::string:
        return json.get<std::string>();
    case nlohmann::json::value_t::array: {
        PlistValue::Array array;
        array.reserve(json.size());
        for (const auto& element : json) {
            array.push_back(plistValueOf(element));
        }
        return array;
    }
    case nlohmann::json::value_t::object: {
        PlistValue::Dictionary dictionary;
        for (const auto& [key, element] : json.items()) {
            dictionary.emplace(key, plistValueOf(element));
        }
        return dictionary;
    }
    // JSON null and any other type map to a default-constructed PlistValue.
    default:
        return PlistValue();
    }
}

// Whether `value` and all it holds can be written, `depth` levels down already.
bool isWritable(const PlistValue& value, size_t depth) {
    // The top container is checked at depth 0, so containers at depths 0 to kMaxDepth-1 pass. That
    // makes kMaxDepth levels, the same limit reading keeps, where nestingDepth counts the top
    // container as 1.
    switch (value.type()) {
    case PlistValue::Type::Null:
    case PlistValue::Type::Boolean:
    case PlistValue::Type::Integer:
        return true;
    case PlistValue::Type::Real:
        // JSON has no spelling for NaN or infinity.
        return std::isfinite(value.doubleValue());
    case PlistValue::Type::String:
        // Strings and dictionary keys must be valid UTF-8, since dump with its default error
        // handling throws on invalid UTF-8.
        return NSString::isValidUTF8(*value.string());
    case PlistValue::Type::Array:
        return depth < NSJSONSerialization::kMaxDepth &&
               std::all_of(
                   value.array()->begin(), value.array()->end(),
                   [&](const PlistValue& element) { return isWritable(element, depth + 1); });
    case PlistValue::Type::Dictionary:
        return depth < NSJSONSerialization::kMaxDepth &&
               std::all_of(value.dictionary()->begin(), value.dictionary()->end(),
                           [&](const auto& entry) {
                               return NSString::isValidUTF8(entry.first) &&
                                      isWritable(entry.second, depth + 1);
                           });
    default:
        // Any type not listed above cannot be written.
        return false;
    }
}

// `value`, already known writable, as the JSON library's value.
nlohmann::json jsonOf(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Boolean:
        return value.boolValue();
    case PlistValue::Type::Integer:
        return value.integerValue();
    case PlistValue::Type::Real:
        return value.doubleValue();
    case PlistValue::Type::String:
        return *value.string();
    case PlistValue::Type::Array: {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& element : *value.array()) {
            array.push_back(jsonOf(element));
        }
        return array;
    }
    case PlistValue::Type::Dictionary: {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, element] : *value.dictionary()) {
            object[key] = jsonOf(element);
        }
        return object;
    }
    default:
        // Only Null reaches this case, because isWritable has already refused every unlisted type.
        return nullptr;
    }
}

} // namespace

std::optional<nlohmann::json>
NSJSONSerialization::JSONObjectWithData(const std::vector<uint8_t>& data,
                                        std::shared_ptr<NSError>* error) {
    // The length is checked first, so neither the depth scan nor the parser runs over oversized
    // input. The MB figure uses integer division and so rounds down.
    if (data.size() > kMaxLength) {
        fail(error, NSError::wrongFormatDescription() + " It is larger than " +
                        std::to_string(kMaxLength / (1024 * 1024)) + " MB.");
        return std::nullopt;
    }
    // Input that nests too deeply is turned away before the parser runs or builds any tree.
    if (nestingDepth(data) > kMaxDepth) {
        fail(error, NSError::wrongFormatDescription() +
                        " Its arrays and objects nest deeper than " + std::to_string(kMaxDepth) +
                        " levels.");
        return std::nullopt;
    }
    // With allow_exceptions false, malformed input comes back as a discarded value instead of a
    // thrown exception.
    auto value = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (value.is_discarded()) {
        fail(error, NSError::wrongFormatDescription());
        return std::nullopt;
    }
    return value;
}

std::optional<PlistValue> NSJSONSerialization::JSONObjectWithDataOptionsError(
    const std::vector<uint8_t>& data, unsigned options, std::shared_ptr<NSError>* error) {
    auto json = JSONObjectWithData(data, error);
    if (!json) {
        return std::nullopt;
    }
    // Without NSJSONReadingFragmentsAllowed, a top level such as 42 or "x" is refused even though
    // it parsed.
    if (!(options & NSJSONReadingFragmentsAllowed) && !json->is_object() && !json->is_array()) {
        fail(error,
             NSError::wrongFormatDescription() + " Its top is neither an object nor an array.");
        return std::nullopt;
    }
    return plistValueOf(*json);
}

bool NSJSONSerialization::isValidJSONObject(const PlistValue& value) {
    // The top must be a dictionary or an array, so a bare string is never valid, even when it is
    // writable.
    return (value.type() == PlistValue::Type::Dictionary ||
            value.type() == PlistValue::Type::Array) &&
           isWritable(value, 0);
}

std::optional<std::vector<uint8_t>>
NSJSONSerialization::dataWithJSONObjectOptionsError(const PlistValue& value, unsigned options,
                                                    std::shared_ptr<NSError>* error) {
    if (!isValidJSONObject(value)) {
        if (error) {
            *error = makeError(NSCocoaErrorDomain, NSPropertyListWriteInvalidError,
                               "The data couldn\u2019t be written because it isn\u2019t in the "
                               "correct format.");
        }
        return std::nullopt;
    }
    // An indent of 2 gives pretty output across lines; -1 gives the compact form with no
    // whitespace.
    std::string text = jsonOf(value).dump(options & NSJSONWritingPrettyPrinted ? 2 : -1);
    return std::vector<uint8_t>(text.begin(), text.end());
}
