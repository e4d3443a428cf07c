/*
 * Fetches a URL's body with one blocking libcurl easy handle, collecting it in a string through a
 * write callback.
 */
#include "PlainCurlGet.h"

#include <curl/curl.h>

namespace {
size_t keepBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    // Returning the full byte count lets libcurl go on; a smaller count would abort the transfer.
    return size * count;
}
} // namespace

std::string plainCurlGet(const std::string& url) {
    std::string body;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    // A failed transfer returns an empty body even if some bytes had arrived.
    if (curl_easy_perform(easy) != CURLE_OK) {
        body.clear();
    }
    curl_easy_cleanup(easy);
    return body;
}
