#include "adserver/AnswerEncoding.h"

#include <brotli/encode.h>
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>

namespace {
// Zlib's default level and brotli's quality 5: a fraction of a millisecond for an ad page,
// most of the strongest levels' saving.
constexpr int kBrotliQuality = 5;
constexpr int kGzipLevel = Z_DEFAULT_COMPRESSION;
// zlib's window bits plus 16: a gzip header and trailer around the deflate stream.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kZlibMemoryLevel = 8;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether the list offers `coding` with a weight above 0 ("br", "gzip;q=0.5"; "br;q=0" is a
// refusal).
bool offers(std::string_view list, std::string_view coding) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        const auto item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const auto semicolon = item.find(';');
        if (!equalsIgnoringCase(trimmed(item.substr(0, semicolon)), coding)) {
            continue;
        }
        if (semicolon == std::string_view::npos) {
            return true;
        }
        const auto parameter = trimmed(item.substr(semicolon + 1));
        if (parameter.size() < 2 || std::tolower(static_cast<unsigned char>(parameter[0])) != 'q' ||
            parameter[1] != '=') {
            return true;
        }
        // A weight is "0" to "1" with up to three decimals: above 0 when any digit is not 0.
        const auto weight = trimmed(parameter.substr(2));
        return weight.find_first_not_of("0.") != std::string_view::npos;
    }
    return false;
}

// The types worth encoding: text, scripts, JSON, XML and SVG.
bool isText(std::string_view type) {
    const auto essence = trimmed(type.substr(0, type.find(';')));
    return essence.starts_with("text/") || essence == "application/javascript" ||
           essence == "application/json" || essence == "application/xml" ||
           essence == "application/xhtml+xml" || essence == "image/svg+xml";
}

std::string brotli(std::string_view body) {
    std::string out(BrotliEncoderMaxCompressedSize(body.size()), '\0');
    size_t size = out.size();
    if (out.empty() ||
        !BrotliEncoderCompress(kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, body.size(),
                               reinterpret_cast<const uint8_t*>(body.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        return {};
    }
    out.resize(size);
    return out;
}

std::string gzip(std::string_view body) {
    z_stream stream{};
    if (deflateInit2(&stream, kGzipLevel, Z_DEFLATED, kGzipWindowBits, kZlibMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done ? out : std::string();
}
} // namespace

AnswerEncoding::Coding AnswerEncoding::chooseCoding(std::string_view acceptEncoding,
                                                    std::string_view type) {
    if (!isText(type)) {
        return Coding::Identity;
    }
    if (offers(acceptEncoding, "gzip")) {
        return Coding::Gzip;
    }
    return offers(acceptEncoding, "br") ? Coding::Brotli : Coding::Identity;
}

std::string AnswerEncoding::encoded(std::string_view body, Coding coding) {
    switch (coding) {
    case Coding::Brotli:
        return brotli(body);
    case Coding::Gzip:
        return gzip(body);
    case Coding::Identity:
        break;
    }
    return std::string(body);
}

void AnswerEncoding::setContent(const httplib::Request& request, httplib::Response& response,
                                std::string body, const std::string& type) {
    if (body.empty()) {
        response.set_content(body, type.c_str());
        return;
    }
    Coding coding = chooseCoding(request.get_header_value("Accept-Encoding"), type);
    std::string bytes = encoded(body, coding);
    if (bytes.empty()) {
        coding = Coding::Identity;
        bytes = std::move(body);
    }
    if (coding != Coding::Identity) {
        response.set_header("Content-Encoding", coding == Coding::Brotli ? "br" : "gzip");
    }
    response.set_header("Vary", "Accept-Encoding");
    // An answer of known length from a provider is one the library sends as it is.
    const auto shared = std::make_shared<const std::string>(std::move(bytes));
    response.set_content_provider(shared->size(), type.c_str(),
                                  [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return offset < shared->size() &&
                                             sink.write(shared->data() + offset,
                                                        std::min(length, shared->size() - offset));
                                  });
}
