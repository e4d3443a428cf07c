// The answer of an HTTP load: status code and header fields; type, encoding and length
// are read from Content-Type and Content-Length. An error status (404, 500) is an
// answer like any other.
#pragma once

#include "platform/foundation/NSHTTPHeaderFields.h"
#include "platform/foundation/NSURLResponse.h"

#include <optional>
#include <string>
#include <vector>

class NSHTTPURLResponse : public NSURLResponse {
    NS_OBJECT(NSHTTPURLResponse)
public:
    // The HTTP version is taken for the platform's signature; nothing reads it.
    static std::shared_ptr<NSHTTPURLResponse>
    initWithURLStatusCodeHTTPVersionHeaderFields(std::shared_ptr<NSURL> url, long statusCode,
                                                 const std::string& HTTPVersion,
                                                 NSHTTPHeaderFields headerFields);
    // As a load receives them: a field the server repeated has each of its values.
    static std::shared_ptr<NSHTTPURLResponse>
    initWithURLStatusCodeHTTPVersionHeaderValues(std::shared_ptr<NSURL> url, long statusCode,
                                                 const std::string& HTTPVersion,
                                                 NSHTTPHeaderValues headerValues);

    long statusCode() const { return statusCode_; }
    // One value a field: a repeated field's values joined with ", ", as HTTP lets a
    // comma-separated list be read.
    const NSHTTPHeaderFields& allHeaderFields() const { return headerFields_; }
    // The field's value (joined), its name matched without regard to case; nothing when
    // absent.
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    // Each value the field came with, in order; none when absent. For fields whose values
    // may hold commas themselves, which the joined value confuses.
    std::vector<std::string> valuesForHTTPHeaderField(const std::string& field) const;
    // The "filename" a "Content-Disposition" field gives (quoted or not, or encoded as
    // "filename*"), else the URL's.
    std::string suggestedFilename() const override;

    // The platform's short phrase for a status code ("not found"); codes it does not name
    // get their class ("client error").
    static std::string localizedStringForStatusCode(long statusCode);

private:
    NSHTTPURLResponse(std::shared_ptr<NSURL> url, long statusCode, std::string mimeType,
                      long long expectedContentLength, std::string textEncodingName,
                      NSHTTPHeaderFields headerFields, NSHTTPHeaderValues headerValues)
        : NSURLResponse(std::move(url), std::move(mimeType), expectedContentLength,
                        std::move(textEncodingName)),
          statusCode_(statusCode), headerFields_(std::move(headerFields)),
          headerValues_(std::move(headerValues)) {}

    long statusCode_;
    NSHTTPHeaderFields headerFields_;
    NSHTTPHeaderValues headerValues_;
};
