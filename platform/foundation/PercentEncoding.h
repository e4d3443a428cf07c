// Percent escapes in URLs, both ways, on GLib's URI escaping: the one place every URL
// writer and reader of the system escapes and unescapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class PercentEncoding {
public:
    // What a query parameter's name or value may hold unescaped besides the unreserved.
    static constexpr std::string_view kQueryValueAllowed = "";
    // What a path may hold unescaped besides the unreserved: a segment's characters and
    // the slash between segments.
    static constexpr std::string_view kPathAllowed = "!$&'()*+,;=:@/";

    // The bytes with every one but ASCII letters, digits, "-", ".", "_", "~" and those in
    // `allowed` written as "%" and two upper-case hexadecimal digits; a "%" already there
    // is escaped again, and so is a zero byte.
    static std::string escape(std::string_view bytes, std::string_view allowed);
    // The bytes the escapes stand for (which need not be UTF-8); nothing when a "%" is not
    // followed by two hexadecimal digits.
    static std::optional<std::string> unescape(std::string_view text);
};
