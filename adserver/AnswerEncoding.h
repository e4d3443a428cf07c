// How the server writes every answer with a body: encoded as the client offers (the highest
// weight of gzip and brotli, gzip on a tie, else as it is), at levels made for answers written
// afresh for each request. Left to itself, the HTTP library encodes every text answer at
// brotli's strongest quality, which costs several milliseconds on a few kilobytes, and sends
// brotli to any client whose offer merely contains "br"; so every body, the library's own
// error pages and files among them, comes through here. Gzip at its default level takes a
// tenth of a millisecond on an ad page and comes within a tenth of brotli's size at a level as
// fast.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

class AnswerEncoding {
public:
    // Above this size an answer is gzipped at the fastest level or sent as it is, never
    // brotli: an encoder's buffers and time grow with the answer, and a padded ad unit can
    // be 16 MiB, asked for many times at once.
    static constexpr size_t kLargeAnswerBytes = 1024 * 1024;

    // The answer's content: `body` of `type`, encoded as chooseCoding says.
    static void setContent(const httplib::Request& request, httplib::Response& response,
                           std::string body, const std::string& type);

    // The body already set on `response` (an error page, a served file) taken over as
    // setContent does, so the library encodes nothing itself.
    static void encodeBody(const httplib::Request& request, httplib::Response& response);

private:
    enum class Coding { Identity, Gzip, Brotli };

    // The coding for an answer of `size` bytes of `type` to a request that offers
    // `acceptEncoding`: the highest weight above 0 among gzip, brotli (not for a large answer)
    // and identity when named, preferred in that order on a tie; none for anything but text.
    // A client that refuses identity and offers nothing else still gets the answer as it is.
    static Coding chooseCoding(std::string_view acceptEncoding, std::string_view type, size_t size);

    // `body` in `coding` (not Identity); empty when the coder fails.
    static std::string encoded(std::string_view body, Coding coding);
};
