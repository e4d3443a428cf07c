#include "adserver/AnswerEncoding.h"

#include <brotli/encode.h>
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>

namespace {
// Zlib's default level and brotli's quality 5: a fraction of a millisecond for an ad page,
// most of the strongest levels' saving. A large answer takes zlib's fastest level.
constexpr int kBrotliQuality = 5;
constexpr int kGzipLevel = Z_DEFAULT_COMPRESSION;
constexpr int kLargeGzipLevel = Z_BEST_SPEED;
// zlib's window bits plus 16: a gzip header and trailer around the deflate stream.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kZlibMemoryLevel = 8;
// Gzip's output grows by this much at most at a time, so a large answer that shrinks to
// little never holds a buffer of its own size.
constexpr size_t kGzipOutputStep = 64 * 1024;
constexpr int kFullWeight = 1000;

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

// The part of `text` before `separator`, which is taken off `text` with it.
std::string_view nextPart(std::string_view& text, char separator) {
    const auto at = text.find(separator);
    const auto part = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    return part;
}

// A weight in thousandths: "0" to "1" with up to three decimals ("1", "0.5", "1.000"); none
// for anything else ("-1", "2", "0.0001", "high").
std::optional<int> weightOf(std::string_view text) {
    if (text.empty() || (text[0] != '0' && text[0] != '1') ||
        (text.size() > 1 && (text[1] != '.' || text.size() > 5))) {
        return std::nullopt;
    }
    int thousandths = 0;
    int scale = 100;
    for (const char digit : text.substr(std::min<size_t>(text.size(), 2))) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        thousandths += (digit - '0') * scale;
        scale /= 10;
    }
    if (text[0] == '1' && thousandths > 0) {
        return std::nullopt;
    }
    return (text[0] - '0') * kFullWeight + thousandths;
}

// The weights an Accept-Encoding list gives the codings we have, in thousandths; unset for a
// coding it does not name. An item whose weight is not one is no offer; of two items for one
// coding the lower weight holds.
struct Offer {
    std::optional<int> gzip;
    std::optional<int> brotli;
    std::optional<int> identity;
    std::optional<int> any;

    explicit Offer(std::string_view list) {
        while (!list.empty()) {
            auto item = nextPart(list, ',');
            const auto coding = trimmed(nextPart(item, ';'));
            std::optional<int> weight = kFullWeight;
            while (!item.empty() && weight) {
                auto parameter = nextPart(item, ';');
                if (equalsIgnoringCase(trimmed(nextPart(parameter, '=')), "q")) {
                    weight = weightOf(trimmed(parameter));
                }
            }
            std::optional<int>* slot = equalsIgnoringCase(coding, "gzip")       ? &gzip
                                       : equalsIgnoringCase(coding, "br")       ? &brotli
                                       : equalsIgnoringCase(coding, "identity") ? &identity
                                       : coding == "*"                          ? &any
                                                                                : nullptr;
            if (slot && weight) {
                *slot = std::min(slot->value_or(kFullWeight), *weight);
            }
        }
    }

    // A coding's weight: its own, else that of "*", else 0.
    int weight(const std::optional<int>& named) const { return named.value_or(any.value_or(0)); }
};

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
    const int level =
        body.size() > AnswerEncoding::kLargeAnswerBytes ? kLargeGzipLevel : kGzipLevel;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, kGzipWindowBits, kZlibMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    const size_t step =
        std::min<size_t>(deflateBound(&stream, static_cast<uLong>(body.size())), kGzipOutputStep);
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    int result = Z_OK;
    while (result == Z_OK) {
        const size_t written = out.size();
        out.resize(written + step);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        stream.avail_out = static_cast<uInt>(step);
        result = deflate(&stream, Z_FINISH);
        out.resize(written + step - stream.avail_out);
    }
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

// Every Accept-Encoding header the request has, as one list.
std::string acceptEncodingOf(const httplib::Request& request) {
    std::string list;
    for (size_t index = 0; index < request.get_header_value_count("Accept-Encoding"); ++index) {
        list += (index == 0 ? "" : ",") + request.get_header_value("Accept-Encoding", index);
    }
    return list;
}
} // namespace

AnswerEncoding::Coding AnswerEncoding::chooseCoding(std::string_view acceptEncoding,
                                                    std::string_view type, size_t size) {
    if (!isText(type)) {
        return Coding::Identity;
    }
    const Offer offer(acceptEncoding);
    const int gzip = offer.weight(offer.gzip);
    const int brotli = size > kLargeAnswerBytes ? 0 : offer.weight(offer.brotli);
    // Identity ranks only when the client weighs it; unweighed, it is what is left.
    const int identity = offer.identity || offer.any ? offer.weight(offer.identity) : 0;
    const int best = std::max({gzip, brotli, identity});
    if (best > 0 && gzip == best) {
        return Coding::Gzip;
    }
    return best > 0 && brotli == best ? Coding::Brotli : Coding::Identity;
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
    return {};
}

void AnswerEncoding::setContent(const httplib::Request& request, httplib::Response& response,
                                std::string body, const std::string& type) {
    if (body.empty()) {
        response.set_content(body, type.c_str());
        return;
    }
    // A HEAD is answered with the headers of the answer as it is, without the encoder's work;
    // a range asks for bytes of the answer as it is.
    Coding coding = request.method == "HEAD" || request.has_header("Range")
                        ? Coding::Identity
                        : chooseCoding(acceptEncodingOf(request), type, body.size());
    std::string bytes = coding == Coding::Identity ? std::string() : encoded(body, coding);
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

void AnswerEncoding::encodeBody(const httplib::Request& request, httplib::Response& response) {
    if (response.body.empty()) {
        return;
    }
    std::string body;
    body.swap(response.body);
    const std::string type = response.get_header_value("Content-Type");
    // Set anew with the provider; two would confuse a client.
    response.headers.erase("Content-Type");
    setContent(request, response, std::move(body), type);
}
