// How the server writes a whole answer of its own making: encoded as the client offers
// (gzip, else brotli, else as it is), at levels made for answers written afresh for each
// request. Left to itself, the HTTP library encodes every text answer at brotli's strongest
// quality, which costs several milliseconds on a few kilobytes; every ad load waited that
// long for its ad. Gzip at its default level takes a tenth of a millisecond on an ad page
// and comes within a tenth of brotli's size at a level as fast.
#pragma once

#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

class AnswerEncoding {
public:
    // The answer's content: `body` of `type`, encoded as chooseCoding says.
    static void setContent(const httplib::Request& request, httplib::Response& response,
                           std::string body, const std::string& type);

private:
    enum class Coding { Identity, Gzip, Brotli };

    // The coding for an answer of `type` to a request that offers `acceptEncoding`: gzip or
    // brotli when offered with a weight above 0 and the type is text, else none.
    static Coding chooseCoding(std::string_view acceptEncoding, std::string_view type);

    // `body` in `coding`; empty when the coder fails.
    static std::string encoded(std::string_view body, Coding coding);
};
