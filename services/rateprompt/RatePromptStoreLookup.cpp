/*
 * Runs the store lookup for the rating prompt: it builds a request from the query, sends it
 * synchronously on a global queue, reads the JSON answer into a Result and hands that to the
 * completion on the main thread. startWithQueryCompletion refuses to start while inProgress_ is
 * set, and the flag is cleared on the main thread just before the completion runs. So a second
 * start returns false until the first lookup has reported. The answer is matched against the
 * query's bundle identifier; a mismatch, an app not found under a given store id, or a newer store
 * version become errors in the Result. A second valueForKeyInJSON reads one value from raw JSON
 * text by searching for its quoted key, then decodes that value's escapes.
 */
#include "services/rateprompt/RatePromptStoreLookup.h"

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/WeakAction.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace {
using Query = RatePromptStoreLookup::Query;
using Result = RatePromptStoreLookup::Result;

// The request for the query, or null with `error` set when the base URL is not usable.
std::shared_ptr<NSURLRequest> requestForQuery(const std::string& baseURL, double timeout,
                                              const Query& query, std::shared_ptr<NSError>& error) {
    std::string path = "/" + StoreLookupService::percentEscaped(query.country) + "/lookup";
    // A known store id is asked for by id, otherwise by bundle id; country "gb" and id 42 give
    // "/gb/lookup?id=42".
    path += query.appStoreID != 0
                ? NSString::stringWithFormat("?id=%llu", query.appStoreID)
                : NSString::stringWithFormat("?bundleId=%@",
                                             StoreLookupService::percentEscaped(query.bundleID));
    auto request = StoreLookupService::requestForPath(
        baseURL, path, NSURLRequestCachePolicy::UseProtocolCachePolicy, timeout, "RatePrompt");
    // performLookup relies on `error` being set whenever null is returned.
    if (request.hasError()) {
        error = request.error();
        return nullptr;
    }
    return std::move(request).value();
}

// A member read as text: strings as they are, integers as their digits.
std::optional<std::string> textOf(const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number_integer()) {
        // An integer's dump is its decimal digits, so a trackId of 12345 becomes "12345"; floats,
        // booleans and objects give nothing.
        return value.dump();
    }
    return std::nullopt;
}

// Reads the service's answer about the app.
Result resultForResponse(const Query& query, const std::shared_ptr<NSURLResponse>& response,
                         const std::optional<std::vector<uint8_t>>& data,
                         std::shared_ptr<NSError> connectionError) {
    Result result;
    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    // A missing or non-HTTP response counts as status 0.
    long status = http ? http->statusCode() : 0;
    // Status 400 or above becomes an HTTP error carrying the status; otherwise, for example status
    // 0 or missing data, the result takes whatever error the connection reported.
    if (!data || status != 200) {
        result.error =
            status >= 400
                ? makeError(HTTPResponseErrorDomain, status,
                            NSString::stringWithFormat("The server returned a %@ error", status))
                : std::move(connectionError);
        return result;
    }
    std::shared_ptr<NSError> parseError;
    auto answer = NSJSONSerialization::JSONObjectWithData(*data, &parseError);
    if (!answer) {
        result.error = std::move(parseError);
        return result;
    }
    auto results = RatePromptStoreLookup::valueForKeyInJSON("results", *answer);
    // The last element of "results" is used. A non-array or empty list gives null JSON, so
    // bundleID below is unset and the not-found branches run.
    nlohmann::json app = results.is_array() && !results.empty() ? results.back() : nlohmann::json();
    auto bundleID = textOf(RatePromptStoreLookup::valueForKeyInJSON("bundleId", app));
    // Only an exact bundle-id match counts as found.
    if (bundleID && *bundleID == query.bundleID) {
        result.found = true;
        auto genre = RatePromptStoreLookup::valueForKeyInJSON("primaryGenreId", app);
        // A genre given as a string or a signed number is ignored.
        if (genre.is_number_unsigned()) {
            result.genreID = genre.get<uint64_t>();
        }
        // The track id is read only when the query was made by bundle id.
        if (query.appStoreID == 0) {
            result.trackID = textOf(RatePromptStoreLookup::valueForKeyInJSON("trackId", app));
            if (query.verboseLogging) {
                NSLog("RatePrompt found the app on iTunes. The App Store ID is %@",
                      result.trackID.value_or(""));
            }
        }
        result.latestVersion = textOf(RatePromptStoreLookup::valueForKeyInJSON("version", app));
        // NSNumericSearch compares the numbers in each part, so a store "1.10" is newer than an
        // installed "1.9". The error is set while found stays true, and the track name is still
        // read.
        if (query.onlyPromptIfLatestVersion && !query.previewMode && result.latestVersion &&
            NSString::compareOptions(*result.latestVersion, query.applicationVersion,
                                     NSNumericSearch) == NSOrderedDescending) {
            if (query.verboseLogging) {
                NSLog("RatePrompt found that the installed application version (%@) is not the "
                      "latest version on the App Store, which is %@",
                      query.applicationVersion, *result.latestVersion);
            }
            result.error =
                makeError(RatePromptErrorDomain, RatePromptErrorApplicationIsNotLatestVersion,
                          "Installed app is not the latest version available");
        }
        result.trackName = textOf(RatePromptStoreLookup::valueForKeyInJSON("trackName", app));
    } else if (bundleID) {
        if (query.verboseLogging) {
            NSLog("RatePrompt found that the application bundle ID (%@) does not match the "
                  "bundle ID of the app found on iTunes (%@) with the specified App Store ID (%@)",
                  query.bundleID, *bundleID, query.appStoreID);
        }
        result.error =
            makeError(RatePromptErrorDomain, RatePromptErrorBundleIdDoesNotMatchAppStore,
                      "Application bundle ID does not match expected value of " + *bundleID);
    } else if (query.appStoreID == 0) {
        if (query.verboseLogging) {
            NSLog("RatePrompt could not find your app on iTunes. If your app is not yet on the "
                  "store or is not intended for App Store release then don't worry about this");
        }
    } else {
        if (query.verboseLogging) {
            NSLog("RatePrompt could not find this application on iTunes. If your app is not "
                  "intended for App Store release then you must specify a custom ratingsURL. If "
                  "this is the first release of your application then it's not a problem that "
                  "it cannot be found on the store yet");
        }
        // Not found under a given store id is an error, except in preview mode.
        if (!query.previewMode) {
            result.error =
                makeError(RatePromptErrorDomain, RatePromptErrorApplicationNotFoundOnAppStore,
                          "The application could not be found on the App Store.");
        }
    }
    return result;
}

// The whole lookup, blocking the calling thread until the service has answered.
Result performLookup(const std::string& baseURL, double timeout, const Query& query) {
    std::shared_ptr<NSError> error;
    auto request = requestForQuery(baseURL, timeout, query, error);
    // A request that cannot be built is reported without any network call.
    if (!request) {
        NSLog("%@", error->localizedDescription());
        Result refused;
        refused.error = error;
        return refused;
    }
    if (query.verboseLogging) {
        NSLog("RatePrompt is checking %@ to retrieve the App Store details...", request->URL());
    }
    std::shared_ptr<NSURLResponse> response;
    // This blocks the calling thread, which startWithQueryCompletion keeps off the main thread.
    // `error` is reused as the connection's out-parameter.
    auto data =
        NSURLConnection::sendSynchronousRequestReturningResponseError(request, &response, &error);
    return resultForResponse(query, response, data, std::move(error));
}

// Writes one code point as one to four UTF-8 bytes chosen by its range; 0xE9 becomes C3 A9.
// Decoded surrogate pairs reach at most 0x10FFFF, so four bytes always suffice.
void appendUTF8(std::string& text, uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The UTF-16 code unit of a "\uXXXX" escape at `at`; digits that are not all hexadecimal
// give 0. Nothing when fewer than four characters follow the "\u".
std::optional<uint32_t> codeUnitAt(const std::string& text, size_t at) {
    // Six characters are needed from `at`: the backslash, the u and four digits.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    uint32_t unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        char c = text[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            // A non-hexadecimal digit yields the unit 0 rather than nothing, so the six characters
            // are still consumed as one escape.
            return 0;
        }
        unit = unit * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                     ? c - '0'
                                                     : std::tolower(c) - 'a' + 10);
    }
    return unit;
}

// The character a two-character escape ("\\n") stands for; 0 when it is none of them.
char simpleEscape(char c) {
    // The two strings are parallel, so the position of `c` in `escaped` picks its meaning; 'n' at
    // index 3 gives a newline.
    static const std::string escaped = "\\/\"nrtfb";
    static const std::string meant = "\\/\"\n\r\t\f\b";
    size_t at = escaped.find(c);
    return at == std::string::npos ? 0 : meant[at];
}

// Decodes every escape exactly once, left to right, so that a decoded backslash never
// starts another escape ("\\n" is a backslash and an n). Unknown escapes and a "\u" with
// fewer than four characters after it stay as written.
std::string decodedEscapes(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end is copied as it stands.
        if (text[i] != '\\' || i + 1 == text.size()) {
            decoded += text[i];
            continue;
        }
        char next = text[i + 1];
        if (char simple = simpleEscape(next)) {
            decoded += simple;
            ++i;
            continue;
        }
        auto unit = next == 'u' ? codeUnitAt(text, i) : std::nullopt;
        // For an unknown escape only the backslash is copied here; the next pass copies the
        // following character as ordinary text.
        if (!unit) {
            decoded += text[i];
            continue;
        }
        uint32_t code = *unit;
        // `i` now rests on the last hex digit, and the loop's ++i steps past it.
        i += 5;
        if (code >= 0xD800 && code < 0xDC00) {
            // A high surrogate pairs with the low one that follows.
            auto low = codeUnitAt(text, i + 1);
            if (low && *low >= 0xDC00 && *low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                i += 6;
            } else {
                // A high surrogate without its pair becomes U+FFFD, and the text after it is
                // decoded normally.
                code = 0xFFFD;
            }
        } else if (code >= 0xDC00 && code < 0xE000) {
            code = 0xFFFD;
        }
        appendUTF8(decoded, code);
    }
    return decoded;
}

// A quoted value is complete once its last quote is not itself escaped.
bool endsWithClosingQuote(const std::string& value) {
    if (value.size() < 2 || value.back() != '"') {
        return false;
    }
    size_t backslashes = 0;
    // Counts the backslashes right before the final quote. An odd count escapes it, so `"a\"` is
    // open and `"a\\"` is closed; a lone `"` is never closed.
    for (size_t i = value.size() - 1; i > 0 && value[i - 1] == '\\'; --i) {
        ++backslashes;
    }
    return backslashes % 2 == 0;
}
} // namespace

bool RatePromptStoreLookup::startWithQueryCompletion(Query query, Completion completion) {
    // A refused start returns false and never calls its completion.
    if (inProgress_) {
        return false;
    }
    inProgress_ = true;
    // The object is held weakly, so if it is destroyed before the answer arrives the completion is
    // simply not called.
    std::weak_ptr<RatePromptStoreLookup> weak = weakSelf<RatePromptStoreLookup>();
    // The base URL and timeout are copied now, so changing them later does not affect a running
    // lookup.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [weak, baseURL = baseURL_, timeout = timeoutInterval_, query = std::move(query),
                    completion = std::move(completion)] {
                       Result result = performLookup(baseURL, timeout, query);
                       // Everything the answer changes is changed on the main thread.
                       dispatch_async(
                           dispatch_get_main_queue(),
                           weakCall(weak, [result, completion](RatePromptStoreLookup& lookup) {
                               // The flag is cleared before the completion so that the completion
                               // may start another lookup.
                               lookup.inProgress_ = false;
                               if (completion) {
                                   completion(result);
                               }
                           }));
                   });
    return true;
}

nlohmann::json RatePromptStoreLookup::valueForKeyInJSON(const std::string& key,
                                                        const nlohmann::json& json) {
    // Arrays, scalars and null give null JSON, and so does a missing key.
    if (!json.is_object()) {
        return nullptr;
    }
    auto found = json.find(key);
    return found == json.end() ? nlohmann::json() : *found;
}

std::optional<std::string> RatePromptStoreLookup::valueForKeyInJSON(const std::string& key,
                                                                    const std::string& json) {
    // The first occurrence of the quoted key anywhere in the text is taken, even one inside a
    // nested object or a string value.
    const std::string quotedKey = "\"" + key + "\"";
    size_t keyAt = json.find(quotedKey);
    if (keyAt == std::string::npos) {
        return std::nullopt;
    }
    size_t colon = json.find(':', keyAt + quotedKey.size());
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    // A value with no comma after it anywhere in the text, such as the final member, gives
    // nothing.
    size_t comma = json.find(',', colon + 1);
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    auto valueUpTo = [&](size_t end) {
        return NSString::stringByTrimmingWhitespaceAndNewlines(
            json.substr(colon + 1, end - colon - 1));
    };
    std::string value = valueUpTo(comma);
    // A string holding commas: take the text up to the comma after its closing quote.
    if (!value.empty() && value.front() == '"') {
        // A quoted value is widened to each following comma until its closing quote is unescaped.
        // If the commas run out, the last widening is kept and the value stays unclosed.
        while (!endsWithClosingQuote(value)) {
            comma = json.find(',', comma + 1);
            if (comma == std::string::npos) {
                break;
            }
            value = valueUpTo(comma);
        }
    }
    // Unquoted values come back as trimmed text; `"trackId": 42,` gives "42".
    bool closed = endsWithClosingQuote(value);
    if (!value.empty() && value.front() == '"') {
        value.erase(0, 1);
    }
    if (closed) {
        value.pop_back();
    }
    // The escapes are decoded only after the surrounding quotes are removed.
    return decodedEscapes(value);
}
