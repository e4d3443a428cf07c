/*
 * Turns one entry of the manifest's "units" object into an AdUnit, checking each field's type and
 * range and refusing the whole unit with a message that names the unit, the field and what it
 * wants. The page answer and the four bounded integers are all read first and then checked
 * together. Headers, content type, body file, broken_off, streamed and padding character follow,
 * each refused at its first bad value. A field left out keeps the class's default, so an empty
 * object gives a plain 200 answer whose page answer is "url".
 */
#include "adserver/AdUnit.h"

#include <array>

namespace {
constexpr const char* kUnitErrorDomain = "AdServerErrorDomain";

// A whole number within [low, high] under `key`, or `fallback` when the key is absent.
ErrorOr<int> boundedInteger(const nlohmann::json& entry, const char* key, int fallback, int low,
                            int high) {
    if (!entry.contains(key)) {
        return fallback;
    }
    const auto& value = entry.at(key);
    // The comparison is made on long long, so a value beyond int's range, such as 3000000000, is
    // refused instead of wrapping in the cast below.
    if (!value.is_number_integer() || value.get<long long>() < low ||
        value.get<long long>() > high) {
        return makeError(kUnitErrorDomain, 1,
                         std::string("\"") + key + "\" wants a whole number from " +
                             std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(value.get<long long>());
}

// What each page answer needs beside its kind.
ErrorOr<nlohmann::json> checkedPageAnswer(const nlohmann::json& entry) {
    // A unit without "page" answers with its ad URL: the page gets exactly {"answer": "url"}.
    if (!entry.contains("page")) {
        return nlohmann::json{{"answer", "url"}};
    }
    const auto& page = entry.at("page");
    const auto refused = [](const std::string& why) {
        return makeError(kUnitErrorDomain, 1, "\"page\" " + why);
    };
    if (!page.is_object() || !page.contains("answer") || !page.at("answer").is_string()) {
        return refused("wants an object with an \"answer\"");
    }
    const std::string answer = page.at("answer");
    // Only these five kinds pass. "errors" and "invalid" also need an "errors" text, and
    // "fetched_ad" needs the ad object.
    static constexpr std::array kAnswers = {"url", "errors", "fetched_ad", "invalid", "none"};
    if (std::find(kAnswers.begin(), kAnswers.end(), answer) == kAnswers.end()) {
        return refused("answers url, errors, fetched_ad, invalid or none, not: " + answer);
    }
    if ((answer == "errors" || answer == "invalid") &&
        !(page.contains("errors") && page.at("errors").is_string())) {
        return refused("of " + answer + " wants the \"errors\" text");
    }
    if (answer == "fetched_ad" &&
        !(page.contains("fetched_ad") && page.at("fetched_ad").is_object())) {
        return refused("of fetched_ad wants the \"fetched_ad\" object");
    }
    // The engine reads every parameter of the page's answer as text.
    if (page.contains("parameters")) {
        const auto& parameters = page.at("parameters");
        if (!parameters.is_object()) {
            return refused("\"parameters\" wants an object of texts");
        }
        for (const auto& [key, value] : parameters.items()) {
            if (!value.is_string()) {
                return refused("\"parameters\" wants a text for " + key);
            }
        }
    }
    // The page object is returned whole, keys not checked above included, so the page reads
    // exactly what the manifest wrote.
    return page;
}
} // namespace

ErrorOr<AdUnit> AdUnit::fromJSON(const std::string& name, const nlohmann::json& entry) {
    const auto refused = [&name](const std::string& why) {
        return makeError(kUnitErrorDomain, 1, "ad unit " + name + ": " + why);
    };
    if (!entry.is_object()) {
        return refused("wants an object");
    }
    AdUnit unit;
    unit.name_ = name;
    auto page = checkedPageAnswer(entry);
    auto status = boundedInteger(entry, "status", 200, 200, 599);
    auto redirects = boundedInteger(entry, "redirects", 0, 0, kMaxRedirects);
    auto delay = boundedInteger(entry, "delay_ms", 0, 0, kMaxDelayMilliseconds);
    auto padding = boundedInteger(entry, "padding_bytes", 0, 0, kMaxPaddingBytes);
    // All five reads run before any is checked, and the first error in this order is the one
    // reported: a bad status and a bad delay together report only the status.
    for (const auto* error :
         {&page.error(), &status.error(), &redirects.error(), &delay.error(), &padding.error()}) {
        if (*error) {
            return refused((*error)->localizedDescription());
        }
    }
    unit.pageAnswer_ = std::move(page).value();
    unit.status_ = status.value();
    unit.redirects_ = redirects.value();
    unit.delayMilliseconds_ = delay.value();
    unit.paddingBytes_ = padding.value();
    if (entry.contains("headers")) {
        const auto& headers = entry.at("headers");
        if (!headers.is_object()) {
            return refused("\"headers\" wants an object of texts");
        }
        // Each header must be a text. Empty names and names holding ':', a space or a line break
        // are refused, and so are values that span lines.
        for (const auto& [key, value] : headers.items()) {
            // A line break in a header would let the manifest write a second header.
            if (!value.is_string() || key.empty() ||
                key.find_first_of(":\r\n ") != std::string::npos ||
                value.get<std::string>().find_first_of("\r\n") != std::string::npos) {
                return refused("\"headers\" wants one-line texts under plain names: " + key);
            }
            unit.headers_[key] = value.get<std::string>();
        }
    }
    if (entry.contains("content_type")) {
        if (!entry.at("content_type").is_string()) {
            return refused("\"content_type\" wants a text");
        }
        unit.contentType_ = entry.at("content_type");
    }
    if (entry.contains("body")) {
        const auto& body = entry.at("body");
        // A name holding '/' is refused, so the body stays within the inventory folder. "" is
        // accepted and means an empty body. An absent key leaves bodyFile_ unset, which selects
        // the creative by size.
        if (!body.is_string() || body.get<std::string>().find('/') != std::string::npos) {
            return refused("\"body\" wants the name of a file of the inventory folder, or \"\"");
        }
        unit.bodyFile_ = body.get<std::string>();
    }
    if (entry.contains("broken_off")) {
        if (!entry.at("broken_off").is_boolean()) {
            return refused("\"broken_off\" wants true or false");
        }
        unit.brokenOff_ = entry.at("broken_off");
    }
    if (entry.contains("streamed")) {
        const auto& streamed = entry.at("streamed");
        // Comparing the JSON value with a text is false for anything that is not a string, so a
        // number or true falls through to the refusal.
        if (streamed == "with_length") {
            unit.streaming_ = Streaming::WithLength;
        } else if (streamed == "chunked") {
            unit.streaming_ = Streaming::Chunked;
        } else {
            return refused("\"streamed\" wants \"with_length\" or \"chunked\"");
        }
    }
    // Each of these shapes the whole answer its own way; served together, all but one
    // would be dropped without a word.
    const int shapes = (unit.streaming_ != Streaming::Whole ? 1 : 0) + (unit.brokenOff_ ? 1 : 0) +
                       (unit.delayMilliseconds_ > 0 ? 1 : 0);
    // For example, streamed "chunked" with delay_ms 500 counts two and is refused. Padding and
    // redirects are not counted and combine with any one shape.
    if (shapes > 1) {
        return refused("takes only one of \"streamed\", \"broken_off\" and \"delay_ms\"");
    }
    if (entry.contains("padding_character")) {
        const auto& character = entry.at("padding_character");
        // Exactly one byte from ' ' to '~'. A multi-byte UTF-8 character has a size above one and
        // is refused.
        if (!character.is_string() || character.get<std::string>().size() != 1 ||
            character.get<std::string>()[0] < ' ' || character.get<std::string>()[0] > '~') {
            return refused("\"padding_character\" wants one printable ASCII character");
        }
        unit.paddingCharacter_ = character.get<std::string>()[0];
    }
    return unit;
}
