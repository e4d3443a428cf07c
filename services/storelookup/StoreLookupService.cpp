/*
 * Holds the process-wide base URL of the store lookup service, builds GET requests below it and
 * unpacks the answers. A caller gets a request from requestForPath and loads it. It then passes
 * the response, the body and any connection error to resultsOfAnswer, and reads each record of the
 * returned array with the typed field readers. The base URL is one mutable static string, which
 * the registered services reset stage puts back to its default.
 */
#include "services/storelookup/StoreLookupService.h"

#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "services/ServicesResetStage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace {
// The function-local static holds the default from first use, and callers holding the reference
// that baseURL returns see any later setBaseURL change.
std::string& storedBaseURL() {
    static std::string url = StoreLookupService::kDefaultBaseURL;
    return url;
}

} // namespace

const std::string& StoreLookupService::baseURL() {
    return storedBaseURL();
}

void StoreLookupService::setBaseURL(std::string url) {
    storedBaseURL() = std::move(url);
}

void StoreLookupService::resetForTesting() {
    storedBaseURL() = kDefaultBaseURL;
}

namespace {
// Hooks resetForTesting into the services reset stage, so a base URL set by one test does not leak
// into the next.
const ProcessResets::Registration kStoreLookupServiceReset(kServicesResetStage,
                                                           &StoreLookupService::resetForTesting);
} // namespace

bool StoreLookupService::allowsAddress(const NSURL& url) {
    // The scheme is compared lowercased, so "HTTPS" passes, and an empty host fails even under
    // https.
    const std::string scheme = NSString::lowercaseString(url.scheme());
    return !url.host().empty() && (scheme == "https" || (scheme == "http" && url.isLoopbackHost()));
}

ErrorOr<std::shared_ptr<NSURLRequest>>
StoreLookupService::requestForPath(const std::string& baseURL, const std::string& pathAndQuery,
                                   NSURLRequestCachePolicy cachePolicy, double timeout,
                                   const std::string& who) {
    auto base = NSURL::URLWithString(baseURL);
    std::string scheme = base ? NSString::lowercaseString(base->scheme()) : "";
    // Form is checked first: a malformed base or an ftp base gets this message, so allowsAddress
    // below only has to decide the case of plain http to a non-loopback host.
    if (!base || (scheme != "https" && scheme != "http") || base->host().empty()) {
        return makeError(
            NSURLErrorDomain, NSURLErrorUnsupportedURL,
            NSString::stringWithFormat("%@ cannot use %@ as the lookup service: it must be an "
                                       "http or https URL with a host",
                                       who, baseURL));
    }
    if (!allowsAddress(*base)) {
        return makeError(
            NSURLErrorDomain, NSURLErrorUnsupportedURL,
            NSString::stringWithFormat("%@ refuses the lookup service %@: plain http is allowed "
                                       "only for loopback hosts (127.0.0.0/8, localhost, ::1)",
                                       who, baseURL));
    }
    // Trailing slashes are dropped so that a base ending in "/" joined with "/us/lookup" yields
    // one slash between them, not two.
    std::string root = baseURL;
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    const std::string text = root + pathAndQuery;
    auto url = NSURL::URLWithString(text);
    // The joined text can still fail to parse even after the base passed. That is reported as
    // NSURLErrorBadURL, apart from the unsupported-base cases above.
    if (!url) {
        return makeError(NSURLErrorDomain, NSURLErrorBadURL,
                         who + " cannot build a lookup URL from " + text);
    }
    auto request =
        NSMutableURLRequest::requestWithURLCachePolicyTimeoutInterval(url, cachePolicy, timeout);
    // A longer answer would be refused by the parser: it is not read past that.
    request->setMaximumBodySize(NSJSONSerialization::kMaxLength);
    return std::shared_ptr<NSURLRequest>(std::move(request));
}

ErrorOr<nlohmann::json>
StoreLookupService::resultsOfAnswer(const std::shared_ptr<NSURLResponse>& response,
                                    const std::optional<std::vector<uint8_t>>& data,
                                    const std::shared_ptr<NSError>& connectionError) {
    // A connection error wins over everything else, so a partial body that arrives with one is
    // never parsed.
    if (connectionError) {
        return connectionError;
    }
    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    // A missing or non-HTTP response counts as status 0, which falls outside 2xx. It yields an
    // HTTPResponseErrorDomain error with code 0, while a 404 yields code 404.
    const long status = http ? http->statusCode() : 0;
    if (status < 200 || status > 299) {
        return makeError(HTTPResponseErrorDomain, status,
                         NSString::stringWithFormat("The server returned a %@ error", status));
    }
    std::shared_ptr<NSError> parseError;
    // A missing body is handed to the parser as empty bytes, so the parser alone decides what a
    // 2xx without data becomes.
    auto answer =
        NSJSONSerialization::JSONObjectWithData(data.value_or(std::vector<uint8_t>()), &parseError);
    if (!answer) {
        return parseError;
    }
    // A top-level array or scalar, a missing "results" and a non-array "results" all end in the
    // same StoreLookupErrorNoResults error.
    auto results = answer->is_object() ? answer->find("results") : answer->end();
    if (!answer->is_object() || results == answer->end() || !results->is_array()) {
        return makeError(StoreLookupErrorDomain, StoreLookupErrorNoResults,
                         "The store's answer has no results");
    }
    // An empty "results" array is a success; the caller learns of no match from its size.
    return std::move(*results);
}

std::string StoreLookupService::percentEscaped(const std::string& text) {
    return NSString::stringByAddingPercentEncodingForQueryValue(text);
}

std::optional<std::string> StoreLookupService::stringField(const nlohmann::json& record,
                                                           const std::string& key) {
    if (!record.is_object()) {
        return std::nullopt;
    }
    auto found = record.find(key);
    if (found == record.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<int64_t> StoreLookupService::integerField(const nlohmann::json& record,
                                                        const std::string& key) {
    if (!record.is_object()) {
        return std::nullopt;
    }
    auto found = record.find(key);
    if (found == record.end()) {
        return std::nullopt;
    }
    if (found->is_number_integer()) {
        // An unsigned value above INT64_MAX would wrap when read as int64_t, so it is refused:
        // 9223372036854775808 comes back as nothing rather than as a negative number.
        if (found->is_number_unsigned() &&
            found->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return found->get<int64_t>();
    }
    if (found->is_string()) {
        const auto& text = found->get_ref<const std::string&>();
        int64_t value = 0;
        // The whole text must be consumed: "123" gives 123 and "-7" gives -7, but "12a", " 12",
        // "+5" and out-of-range digits give nothing.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<double> StoreLookupService::numberField(const nlohmann::json& record,
                                                      const std::string& key) {
    if (!record.is_object()) {
        return std::nullopt;
    }
    auto found = record.find(key);
    // Integers and floats are both read as double. Unlike integerField, a text of digits is not
    // accepted here.
    if (found == record.end() || !found->is_number()) {
        return std::nullopt;
    }
    return found->get<double>();
}

std::vector<std::string> StoreLookupService::stringsField(const nlohmann::json& record,
                                                          const std::string& key) {
    std::vector<std::string> strings;
    if (!record.is_object()) {
        return strings;
    }
    auto found = record.find(key);
    if (found == record.end() || !found->is_array()) {
        return strings;
    }
    // Non-text elements are skipped without failing the field, so ["a", 1, "b"] gives {"a", "b"}.
    // A missing or non-array member gives an empty vector, the same as an empty array.
    for (const auto& element : *found) {
        if (element.is_string()) {
            strings.push_back(element.get<std::string>());
        }
    }
    return strings;
}
