// The store's public lookup and search service, as the app's services reach it: where it
// is (one base URL for the process, the program's --store-url), how a request for one of
// its paths is made, and how its answer is read. Plain http is used only for loopback
// hosts (127.0.0.0/8, localhost, ::1); any other http base is refused before loading.
#pragma once

#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/NSURLRequest.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSURL;
class NSURLResponse;

// An answer of an HTTP status outside 2xx: the status is the code.
inline constexpr const char* HTTPResponseErrorDomain = "HTTPResponseErrorDomain";
inline constexpr const char* StoreLookupErrorDomain = "StoreLookupErrorDomain";
// Of StoreLookupErrorDomain: the answer parsed, but holds no "results" array.
inline constexpr long StoreLookupErrorNoResults = 1;

class StoreLookupService {
public:
    static constexpr const char* kDefaultBaseURL = "https://lookup.apps.store.example";

    // scheme://host[:port] of the service, for every service of the app that asks it.
    static const std::string& baseURL();
    static void setBaseURL(std::string url);
    static void resetForTesting();

    // Whether the service's answers, and the pictures they name, may be fetched from the
    // address: https from any host, plain http only from a loopback host.
    static bool allowsAddress(const NSURL& url);

    // A GET request for `pathAndQuery` ("/us/lookup?id=1") below `baseURL` (its trailing
    // slashes dropped). A base that is no http(s) URL with a host, or plain http to
    // another host than the loopback, is NSURLErrorUnsupportedURL, naming `who` asks.
    static ErrorOr<std::shared_ptr<NSURLRequest>>
    requestForPath(const std::string& baseURL, const std::string& pathAndQuery,
                   NSURLRequestCachePolicy cachePolicy, double timeout, const std::string& who);

    // The "results" array of an answer. A connection error stands; a status outside 2xx,
    // a body that is no JSON and an answer without a "results" array are errors, never an
    // empty success.
    static ErrorOr<nlohmann::json> resultsOfAnswer(const std::shared_ptr<NSURLResponse>& response,
                                                   const std::optional<std::vector<uint8_t>>& data,
                                                   const std::shared_ptr<NSError>& connectionError);

    // A query value percent-escaped (every byte but letters, digits and "-._~").
    static std::string percentEscaped(const std::string& text);

    // A record's member read as what it must be; nothing when it is missing or of another
    // type. A text member whose text is empty comes back empty.
    static std::optional<std::string> stringField(const nlohmann::json& record,
                                                  const std::string& key);
    // Integers, and texts of digits (the service writes some identifiers either way).
    static std::optional<int64_t> integerField(const nlohmann::json& record,
                                               const std::string& key);
    static std::optional<double> numberField(const nlohmann::json& record, const std::string& key);
    // An array member's texts, in order; other elements are skipped.
    static std::vector<std::string> stringsField(const nlohmann::json& record,
                                                 const std::string& key);
};
