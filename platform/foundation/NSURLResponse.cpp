/*
 * Builds plain responses and derives a body's file name from the last component of the URL path.
 */
#include "platform/foundation/NSURLResponse.h"

std::shared_ptr<NSURLResponse>
NSURLResponse::initWithURLMIMETypeExpectedContentLengthTextEncodingName(
    std::shared_ptr<NSURL> url, std::string MIMEType, long long expectedContentLength,
    std::string textEncodingName) {
    return make<NSURLResponse>(std::move(url), std::move(MIMEType), expectedContentLength,
                               std::move(textEncodingName));
}

std::string NSURLResponse::suggestedFilename() const {
    const std::string path = url_ ? url_->path() : std::string();
    const size_t slash = path.find_last_of('/');
    // "/a/b.txt" gives "b.txt"; "/dir/" gives an empty name and so "Unknown", as does a null URL.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? "Unknown" : name;
}
