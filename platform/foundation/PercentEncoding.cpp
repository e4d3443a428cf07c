#include "platform/foundation/PercentEncoding.h"

#include <glib.h>

#include <algorithm>

std::string PercentEncoding::escape(std::string_view bytes, std::string_view allowed) {
    // GLib reads the allowed set as a C string, and ends the bytes at a zero byte: each
    // run between zero bytes is escaped on its own.
    const std::string allowedText(allowed);
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0;;) {
        const size_t zero = std::min(bytes.find('\0', at), bytes.size());
        gchar* escaped = g_uri_escape_bytes(reinterpret_cast<const guint8*>(bytes.data() + at),
                                            zero - at, allowedText.c_str());
        text += escaped;
        g_free(escaped);
        if (zero == bytes.size()) {
            return text;
        }
        text += "%00";
        at = zero + 1;
    }
}

std::optional<std::string> PercentEncoding::unescape(std::string_view text) {
    GBytes* decoded =
        g_uri_unescape_bytes(text.data(), static_cast<gssize>(text.size()), nullptr, nullptr);
    if (!decoded) {
        return std::nullopt;
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(decoded, &size));
    std::string bytes(data ? data : "", size);
    g_bytes_unref(decoded);
    return bytes;
}
