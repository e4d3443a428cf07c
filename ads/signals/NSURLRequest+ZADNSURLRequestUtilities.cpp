/*
 * Builds an outgoing HTTP request in a fixed order: the given header fields first, then the
 * device's User-Agent over them, then the POST body and its length and type over any same-named
 * given fields.
 */
#include "ads/signals/NSURLRequest+ZADNSURLRequestUtilities.h"

#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURL.h"

namespace ZADNSURLRequestUtilities {

std::shared_ptr<NSMutableURLRequest> zad_requestForURLDataHeadersType(
    const std::shared_ptr<NSURL>& url, const std::optional<std::vector<uint8_t>>& body,
    const NSHTTPHeaderFields& headers, const std::optional<std::string>& contentType) {
    if (!url) {
        return nullptr;
    }
    auto request = NSMutableURLRequest::requestWithURL(url);
    // Every setting after this line overrides a given field of the same name. An empty User-Agent
    // leaves any given one in place.
    request->setAllHTTPHeaderFields(headers);
    std::string userAgent = ZADDevice::sharedInstance()->userAgent();
    if (!userAgent.empty()) {
        request->setValueForHTTPHeaderField(userAgent, "User-Agent");
    }
    // A body without a content type is ignored and the request stays a GET. Example: a 5-byte body
    // with a type gives a POST with "Content-Length: 5".
    if (body && contentType) {
        request->setHTTPMethod("POST");
        request->setHTTPBody(*body);
        request->setValueForHTTPHeaderField(std::to_string(body->size()), "Content-Length");
        request->setValueForHTTPHeaderField(*contentType, "Content-Type");
    }
    return request;
}

} // namespace ZADNSURLRequestUtilities
