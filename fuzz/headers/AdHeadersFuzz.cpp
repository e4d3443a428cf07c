// Fuzzes what an ad response's headers and an ad dictionary say to the engine: the caching
// headers' dates and lifetimes, the "x-rozu-" headers the fetcher reads into the ad record
// and the engine's settings (the swipe's settings read as the swipe reads them), and the
// record made from an ad dictionary. An input is written
// as an answer is: "Name: value" lines, a blank line, then the ad dictionary as JSON.
#include "ads/base/NSHTTPURLResponse+ZADHeaderParser.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/ZADCoreClasses.h"
#include "platform/base/NSRunLoop.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSURL.h"
#include "platform/systemconfiguration/SCNetworkReachability.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The header fields of the lines before the first blank one (a repeated name keeps each
// value), and what follows it.
std::pair<NSHTTPHeaderValues, std::string> headersAndBody(const std::string& text) {
    NSHTTPHeaderValues fields;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            break;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const size_t value = line.find_first_not_of(' ', colon + 1);
        fields[line.substr(0, colon)].push_back(value == std::string::npos ? ""
                                                                           : line.substr(value));
    }
    return {std::move(fields), at < text.size() ? text.substr(at) : std::string()};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The fetcher runs on the main thread and writes settings into the home's defaults.
    NSRunLoop::mainRunLoop();
    static char home[] = "/tmp/mp-fuzz-headers-XXXXXX";
    if (!mkdtemp(home)) {
        std::abort();
    }
    NSSetHomeDirectory(home);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    });
    SCNetworkReachability::setLoopbackOnly(true);
    registerAdsCoreClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [fields, body] =
        headersAndBody(std::string(reinterpret_cast<const char*>(data), size));
    const auto response = NSHTTPURLResponse::initWithURLStatusCodeHTTPVersionHeaderValues(
        NSURL::URLWithString("https://ads.example/ads"), 200, "HTTP/1.1", fields);
    (void)ZADHeaderParser::zad_expirationDate(*response);

    // A repeated header as the array of its values, as the fetcher reads a response's
    // repeated URL lists (and as given headers may hold any).
    PlistValue::Dictionary headers;
    for (const auto& [name, value] : response->allHeaderFields()) {
        (void)ZADHeaderParser::zad_dateFromHttpDateString(value);
        const auto values = response->valuesForHTTPHeaderField(name);
        headers[name] = values.size() > 1
                            ? PlistValue(PlistValue::Array(values.begin(), values.end()))
                            : PlistValue(value);
    }
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(body);
    const auto* dictionary = decoded.hasError() ? nullptr : decoded.value().dictionary();
    auto ad = dictionary ? ZADAd::initWithDictionary(*dictionary) : ZADAd::init();
    if (ad->adHTML().empty()) {
        // Fetched no further: only the headers are read.
        ad->setAdHTML("<p>ad</p>");
    }
    const auto fetcher = ZADAdFetcher::init();
    fetcher->fetchRemainingContentForAdHeadersDelegateError(ad, headers, nullptr, nullptr);
    // What the fetch left for the main thread (and the log) runs before the next input.
    NSRunLoop::mainRunLoop().runUntilIdle();
    return 0;
}
