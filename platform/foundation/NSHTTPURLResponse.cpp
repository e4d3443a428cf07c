/*
 * Builds HTTP responses from received header fields and answers questions about them. Both
 * factories end in the HeaderValues one, which keeps every value of each field and also joins them
 * into one value per field. From the joined Content-Type and Content-Length it derives the MIME
 * type, charset and expected length handed to the base response. Lookups by name go through the
 * case-insensitive maps, and suggestedFilename reads Content-Disposition before falling back to
 * the base class.
 */
#include "platform/foundation/NSHTTPURLResponse.h"

#include "platform/foundation/HTTPHeaderParameters.h"
#include "platform/foundation/NSString.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <strings.h>
#include <vector>

namespace {

std::string trimmed(const std::string& text) {
    return NSString::stringByTrimmingWhitespaceAndNewlines(text);
}

// "text/HTML; charset=\"UTF-8\"" -> "text/html" and "UTF-8".
void parseContentType(const std::string& value, std::string* mimeType, std::string* charset) {
    std::vector<std::string> parts = NSString::componentsSeparatedByString(value, ";");
    *mimeType = trimmed(parts.front());
    std::transform(mimeType->begin(), mimeType->end(), mimeType->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Parts without "=" and parameters other than charset are skipped; when charset appears more
    // than once, the last one wins: "a; charset=x; charset=y" gives "y".
    for (size_t i = 1; i < parts.size(); ++i) {
        size_t equals = parts[i].find('=');
        if (equals == std::string::npos ||
            strcasecmp(trimmed(parts[i].substr(0, equals)).c_str(), "charset") != 0) {
            continue;
        }
        *charset = trimmed(parts[i].substr(equals + 1));
        // Only one pair of surrounding quotes is stripped; a lone quote or anything escaped inside
        // stays as written.
        if (charset->size() >= 2 && charset->front() == '"' && charset->back() == '"') {
            *charset = charset->substr(1, charset->size() - 2);
        }
    }
}

long long parseContentLength(const std::string& value) {
    std::string digits = trimmed(value);
    long long length = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // from_chars takes no sign or spaces, so trimming comes first: " 42 " gives 42, while "4 2",
    // "+42", "-1", "" or a number past long long's range all give the unknown length.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        length < 0) {
        return NSURLResponseUnknownLength;
    }
    return length;
}

} // namespace

std::shared_ptr<NSHTTPURLResponse> NSHTTPURLResponse::initWithURLStatusCodeHTTPVersionHeaderFields(
    std::shared_ptr<NSURL> url, long statusCode, const std::string& HTTPVersion,
    NSHTTPHeaderFields headerFields) {
    NSHTTPHeaderValues values;
    // The source map already holds each name once, so every list gets exactly one value; the
    // values are moved out of the by-value copy.
    for (auto& [name, value] : headerFields) {
        values[name].push_back(std::move(value));
    }
    return initWithURLStatusCodeHTTPVersionHeaderValues(std::move(url), statusCode, HTTPVersion,
                                                        std::move(values));
}

std::shared_ptr<NSHTTPURLResponse>
NSHTTPURLResponse::initWithURLStatusCodeHTTPVersionHeaderValues(std::shared_ptr<NSURL> url,
                                                                long statusCode, const std::string&,
                                                                NSHTTPHeaderValues headerValues) {
    NSHTTPHeaderFields headerFields;
    // Values join in arrival order: ["gzip", "br"] under one name becomes "gzip, br". Comparing
    // addresses singles out the first element, so no separator leads.
    for (const auto& [name, values] : headerValues) {
        std::string& joined = headerFields[name];
        for (const auto& value : values) {
            if (&value != &values.front()) {
                joined += ", ";
            }
            joined += value;
        }
    }
    std::string mimeType;
    std::string charset;
    // Type and length are read from the joined values, so a repeated Content-Length such as "10,
    // 10" fails the digit parse and the length stays unknown.
    if (auto type = headerFields.find("Content-Type"); type != headerFields.end()) {
        parseContentType(type->second, &mimeType, &charset);
    }
    long long length = NSURLResponseUnknownLength;
    if (auto found = headerFields.find("Content-Length"); found != headerFields.end()) {
        length = parseContentLength(found->second);
    }
    return std::shared_ptr<NSHTTPURLResponse>(new NSHTTPURLResponse(
        std::move(url), statusCode, std::move(mimeType), length, std::move(charset),
        std::move(headerFields), std::move(headerValues)));
}

std::optional<std::string>
NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& field) const {
    auto found = headerFields_.find(field);
    if (found == headerFields_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::string>
NSHTTPURLResponse::valuesForHTTPHeaderField(const std::string& field) const {
    auto found = headerValues_.find(field);
    // Returns a copy of the stored list, or an empty one when the field is absent.
    return found == headerValues_.end() ? std::vector<std::string>() : found->second;
}

std::string NSHTTPURLResponse::suggestedFilename() const {
    const auto disposition = valueForHTTPHeaderField("Content-Disposition");
    if (!disposition) {
        return NSURLResponse::suggestedFilename();
    }
    // The disposition type ("attachment") reads as a parameter without a value.
    const auto name = HTTPHeaderParameters(*disposition, HTTPHeaderParameters::Separator::Semicolon)
                          .value("filename");
    // An empty filename counts as none, so the URL's name is used then too.
    return name && !name->empty() ? *name : NSURLResponse::suggestedFilename();
}

std::string NSHTTPURLResponse::localizedStringForStatusCode(long statusCode) {
    static const std::map<long, const char*> phrases = {
        {100, "continue"},
        {101, "switching protocols"},
        {200, "no error"},
        {201, "created"},
        {202, "accepted"},
        {203, "non-authoritative information"},
        {204, "no content"},
        {205, "reset content"},
        {206, "partial content"},
        {300, "multiple choices"},
        {301, "moved permanently"},
        {302, "found"},
        {303, "see other"},
        {304, "not modified"},
        {305, "needs proxy"},
        {307, "redirected"},
        {400, "bad request"},
        {401, "unauthorized"},
        {402, "payment required"},
        {403, "forbidden"},
        {404, "not found"},
        {405, "method not allowed"},
        {406, "unacceptable"},
        {407, "proxy authentication required"},
        {408, "request timed out"},
        {409, "conflict"},
        {410, "no longer exists"},
        {411, "length required"},
        {412, "precondition failed"},
        {413, "request too large"},
        {414, "requested URL too long"},
        {415, "unsupported media type"},
        {416, "requested range not satisfiable"},
        {417, "expectation failed"},
        {500, "internal server error"},
        {501, "unimplemented"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timed out"},
        {505, "unsupported version"},
    };
    // Named codes come from the table first: 404 gives "not found".
    if (auto found = phrases.find(statusCode); found != phrases.end()) {
        return found->second;
    }
    // Otherwise the hundreds digit picks the class: 418 gives 4 and so "client error". Every class
    // other than 1 to 4 falls to "server error", which covers 5xx codes such as 599 and also codes
    // outside 100 to 599 such as 0.
    switch (statusCode / 100) {
    case 1:
        return "informational";
    case 2:
        return "success";
    case 3:
        return "redirected";
    case 4:
        return "client error";
    default:
        return "server error";
    }
}
