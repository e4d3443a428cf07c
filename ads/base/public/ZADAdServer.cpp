/*
 * Holds the server's base URL in a function-local static, built on first use. The setter trims
 * trailing slashes, and a reset registered at the base reset stage restores the default.
 */
#include "ads/base/public/ZADAdServer.h"

#include "ads/base/ZADBaseResetStage.h"
#include "platform/base/ProcessResets.h"

namespace {

std::string& storedBaseURL() {
    static std::string url = ZADAdServer::kDefaultBaseURL;
    return url;
}

} // namespace

const std::string& ZADAdServer::baseURL() {
    return storedBaseURL();
}

void ZADAdServer::setBaseURL(std::string baseURL) {
    while (!baseURL.empty() && baseURL.back() == '/') {
        baseURL.pop_back();
    }
    storedBaseURL() = std::move(baseURL);
}

std::string ZADAdServer::URLForPath(const std::string& path) {
    return storedBaseURL() + path;
}

void ZADAdServer::resetForTesting() {
    storedBaseURL() = kDefaultBaseURL;
}

namespace {
const ProcessResets::Registration kZADAdServerReset(kZADBaseResetStage,
                                                    &ZADAdServer::resetForTesting);
} // namespace
