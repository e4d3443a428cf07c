/*
 * Tests what NSHTTPURLResponse derives from its header fields. The MIME type and charset come from
 * Content-Type and the length from Content-Length. The suggested filename comes from
 * Content-Disposition, falling back to the URL's last path component. Header lookup ignores case,
 * and status codes get short phrases. Each response is built in one call from a URL, status,
 * version and fields.
 */
#include "platform/foundation/NSHTTPURLResponse.h"

#include <gtest/gtest.h>

namespace {

// Every response made here has status 200 and the same URL; only the fields vary.
std::shared_ptr<NSHTTPURLResponse> responseWithFields(NSHTTPHeaderFields fields) {
    return NSHTTPURLResponse::initWithURLStatusCodeHTTPVersionHeaderFields(
        NSURL::URLWithString("http://example.com/"), 200, "HTTP/1.1", std::move(fields));
}

TEST(NSHTTPURLResponseTest, TypeAndEncodingComeFromContentType) {
    struct Case {
        std::optional<std::string> contentType;
        std::string mimeType, encoding;
    };
    // The type is lowercased, the charset parameter name matches in any case, quotes are stripped
    // while the value keeps its case, surrounding blanks are trimmed, and no header gives both
    // empty.
    const Case cases[] = {
        {"text/HTML; charset=\"UTF-8\"", "text/html", "UTF-8"},
        {"text/plain;format=flowed; Charset=iso-8859-1", "text/plain", "iso-8859-1"},
        {" application/json ", "application/json", ""},
        {std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType.value_or("(none)"));
        NSHTTPHeaderFields fields;
        if (c.contentType) {
            // The field is written in lowercase here and as "Content-Length" in the next test; the
            // lookup works either way.
            fields["content-type"] = *c.contentType;
        }
        auto response = responseWithFields(fields);
        EXPECT_EQ(response->MIMEType(), c.mimeType);
        EXPECT_EQ(response->textEncodingName(), c.encoding);
    }
}

TEST(NSHTTPURLResponseTest, LengthComesFromContentLength) {
    // Anything but a whole non-negative number that fits gives -1; the twenty-digit value exceeds
    // long long. Only an absent field gives NSURLResponseUnknownLength.
    const std::pair<std::optional<std::string>, long long> cases[] = {
        {"42", 42},
        {" 7 ", 7},
        {"", -1},
        {"12abc", -1},
        {"-3", -1},
        {"99999999999999999999", -1},
        {std::nullopt, NSURLResponseUnknownLength},
    };
    for (const auto& [value, length] : cases) {
        NSHTTPHeaderFields fields;
        if (value) {
            fields["Content-Length"] = *value;
        }
        EXPECT_EQ(responseWithFields(fields)->expectedContentLength(), length)
            << value.value_or("(none)");
    }
}

TEST(NSHTTPURLResponseTest, HeaderFieldsAreFoundWhateverTheCase) {
    auto response = NSHTTPURLResponse::initWithURLStatusCodeHTTPVersionHeaderFields(
        NSURL::URLWithString("http://example.com/"), 404, "HTTP/1.1", {{"X-Request-Id", "7"}});
    EXPECT_EQ(response->statusCode(), 404);
    EXPECT_EQ(response->valueForHTTPHeaderField("x-request-id"), "7");
    // at() with an uppercase key succeeds, so the returned map itself compares keys without case.
    EXPECT_EQ(response->allHeaderFields().at("X-REQUEST-ID"), "7");
    EXPECT_EQ(response->valueForHTTPHeaderField("X-Other"), std::nullopt);
}

TEST(NSHTTPURLResponseTest, SuggestedFilenameComesFromContentDisposition) {
    // With no usable filename, the name comes from the URL path. Quoted names keep blanks and
    // unescape backslashes, the parameter name matches in any case, and filename* is
    // percent-decoded as UTF-8 before its value is used.
    const struct {
        const char* disposition; // none: no such field
        const char* filename;
    } cases[] = {
        {nullptr, "clip.mp4"},
        {"attachment; filename=\"ad one.mp4\"", "ad one.mp4"},
        {"attachment; FileName=ad.mp4", "ad.mp4"},
        {"attachment; filename=\"a\\\"b.mp4\"", "a\"b.mp4"},
        // The encoded form wins over the plain one, wherever it stands.
        {"attachment; filename*=UTF-8''na%C3%AFve.mp4; filename=naive.mp4", "na\xC3\xAFve.mp4"},
        {"attachment; filename=naive.mp4; filename*=UTF-8''na%C3%AFve.mp4", "na\xC3\xAFve.mp4"},
        // A "filename" inside another parameter's quoted value is none.
        {"attachment; name=\"x; filename=other.mp4\"", "clip.mp4"},
        {"attachment; filename=\"\"", "clip.mp4"},
        {"inline", "clip.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disposition ? c.disposition : "none");
        NSHTTPHeaderFields fields;
        if (c.disposition) {
            fields["Content-Disposition"] = c.disposition;
        }
        const auto response = NSHTTPURLResponse::initWithURLStatusCodeHTTPVersionHeaderFields(
            NSURL::URLWithString("http://example.com/ads/clip.mp4"), 200, "HTTP/1.1",
            std::move(fields));
        EXPECT_EQ(response->suggestedFilename(), c.filename);
    }
}

TEST(NSHTTPURLResponseTest, StatusCodesHaveShortPhrases) {
    // Codes without their own phrase take their class's phrase by hundreds, e.g. 418 gives "client
    // error" and 599 "server error".
    const std::pair<long, const char*> cases[] = {
        {200, "no error"},     {404, "not found"},     {500, "internal server error"},
        {304, "not modified"}, {199, "informational"}, {299, "success"},
        {399, "redirected"},   {418, "client error"},  {599, "server error"},
    };
    for (const auto& [code, phrase] : cases) {
        EXPECT_EQ(NSHTTPURLResponse::localizedStringForStatusCode(code), phrase) << code;
    }
}

} // namespace
