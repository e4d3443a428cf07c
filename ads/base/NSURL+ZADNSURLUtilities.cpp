/*
 * Builds and reads URL queries and compares URL parts. Queries are cut into pieces by split and
 * each piece into name and value by nameAndValue, which rejects pieces without exactly one "=";
 * values are percent-decoded and dropped when decoding fails. Host and scheme comparisons go
 * through isEqual, which lower-cases only ASCII letters.
 */
#include "ads/base/NSURL+ZADNSURLUtilities.h"

#include "ads/base/NSString+ZADURLEncoding.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

#include <algorithm>

namespace ZADNSURLUtilities {

namespace {

// The pieces of `text` between separators, empty ones included.
std::vector<std::string> split(const std::string& text, std::string_view separators) {
    std::vector<std::string> pieces;
    size_t begin = 0;
    while (true) {
        size_t end = text.find_first_of(separators, begin);
        // When no separator is left, end is npos and substr takes the rest, so "a&&b" gives "a",
        // "", "b" and an empty text gives one empty piece.
        pieces.push_back(text.substr(begin, end - begin));
        if (end == std::string::npos) {
            return pieces;
        }
        begin = end + 1;
    }
}

// A query piece's name and value, when it is exactly those two around one "=".
std::optional<std::pair<std::string, std::string>> nameAndValue(const std::string& piece) {
    size_t equals = piece.find('=');
    // "a" and "a=b=c" are rejected; "=v" passes with an empty name.
    if (equals == std::string::npos || piece.find('=', equals + 1) != std::string::npos) {
        return std::nullopt;
    }
    return std::pair(piece.substr(0, equals), piece.substr(equals + 1));
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        // Only A to Z change; bytes of other characters stay as they are.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

bool isEqual(const std::string& a, const std::string& b, bool caseSensitive) {
    return caseSensitive ? a == b : lowercased(a) == lowercased(b);
}

} // namespace

std::shared_ptr<NSURL> zad_URLByAppendingQueryParameters(const NSURL& url,
                                                         const PlistValue::Dictionary& parameters) {
    std::string text = url.absoluteString();
    // The separator is chosen from the query before any "&adurl=" is cut off.
    std::string separator = url.query().empty() ? "?" : "&";
    std::string landing;
    // From the first "&adurl=" on, the text is set aside and appended after the new parameters:
    // "h/p?x=1&adurl=L" with {a: 2} becomes "h/p?x=1&a=2&adurl=L".
    if (size_t adurl = text.find("&adurl="); adurl != std::string::npos) {
        landing = text.substr(adurl);
        text.erase(adurl);
    }
    for (const auto& [name, value] : parameters) {
        text += separator + name;
        std::string escaped =
            ZADURLEncoding::zad_stringByEscapingAsURLParameter(value.description());
        if (!escaped.empty()) {
            text += "=" + escaped;
        }
        // Every parameter after the first is joined with "&", whichever separator began.
        separator = "&";
    }
    return NSURL::URLWithString(text + landing);
}

std::optional<std::vector<std::string>> zad_parameterValuesForKey(const NSURL& url,
                                                                  const std::string& name) {
    std::vector<std::string> values;
    for (const auto& piece : split(url.query(), "&")) {
        auto pair = nameAndValue(piece);
        if (!pair || pair->first != name) {
            continue;
        }
        // A value that does not decode is skipped, but a later piece with the same name can still
        // count.
        if (auto decoded = NSString::stringByRemovingPercentEncoding(pair->second)) {
            values.push_back(std::move(*decoded));
        }
    }
    if (values.empty()) {
        return std::nullopt;
    }
    return values;
}

std::optional<std::string> zad_parameterValueForKey(const NSURL& url, const std::string& name) {
    auto values = zad_parameterValuesForKey(url, name);
    if (!values) {
        return std::nullopt;
    }
    return values->front();
}

std::map<std::string, std::string>
zad_dictionaryFromQueryParametersAndConvertKeysToLowercase(const NSURL& url, bool lowercase) {
    std::map<std::string, std::string> parameters;
    // No query gives an empty map before any splitting.
    if (url.query().empty()) {
        return parameters;
    }
    for (const auto& piece : split(url.query(), "&;")) {
        auto pair = nameAndValue(piece);
        if (!pair) {
            continue;
        }
        auto name = NSString::stringByRemovingPercentEncoding(pair->first);
        auto value = NSString::stringByRemovingPercentEncoding(pair->second);
        if (name && value) {
            // Assignment by operator[]: with lowercase on, "A=1&a=2" yields {"a": "2"}.
            parameters[lowercase ? lowercased(*name) : *name] = std::move(*value);
        }
    }
    return parameters;
}

std::optional<std::string> zad_impressionTicket(const NSURL& url) {
    // "/a/b/c/d" splits into "", "a", "b", "c", "d": the segments follow the first piece.
    auto pieces = split(url.path(), "/");
    // "/a/b" gives three pieces and nothing; "/a/b/c" gives four and the text "b/c".
    if (pieces.size() < 4) {
        return std::nullopt;
    }
    return pieces[2] + "/" + pieces[3];
}

std::string zad_absoluteStringWithoutFragmentComponent(const NSURL& url) {
    const std::string& text = url.absoluteString();
    // Without a "#", find gives npos and the whole text is kept.
    return text.substr(0, text.find('#'));
}

bool zad_isHostEqualToStringCaseSensitive(const NSURL& url, const std::string& host,
                                          bool caseSensitive) {
    // An empty host never matches, not even an empty string.
    return !url.host().empty() && isEqual(url.host(), host, caseSensitive);
}

bool zad_isSchemeEqualToStringCaseSensitive(const NSURL& url, const std::string& scheme,
                                            bool caseSensitive) {
    return !url.scheme().empty() && isEqual(url.scheme(), scheme, caseSensitive);
}

bool zad_isWebURL(const NSURL& url) {
    return zad_isSchemeEqualToStringCaseSensitive(url, "http", false) ||
           zad_isSchemeEqualToStringCaseSensitive(url, "https", false);
}

bool zad_isNotificationURL(const NSURL& url) {
    return zad_isSchemeEqualToStringCaseSensitive(url, "zmsg", false);
}

bool zad_isPassbackURL(const NSURL& url, const NSURL* passbackURL) {
    if (zad_isSchemeEqualToStringCaseSensitive(url, "passback", false)) {
        return true;
    }
    // A null passback URL, or a different host ignoring case, means no passback unless the scheme
    // said so above.
    if (!passbackURL || !zad_isHostEqualToStringCaseSensitive(url, passbackURL->host(), false)) {
        return false;
    }
    // Each path loses one final "/", so "/p/" and "/p" match while "/p//" and "/p" do not.
    const auto withoutTrailingSlash = [](std::string path) {
        if (!path.empty() && path.back() == '/') {
            path.pop_back();
        }
        return path;
    };
    return withoutTrailingSlash(url.path()) == withoutTrailingSlash(passbackURL->path());
}

} // namespace ZADNSURLUtilities
