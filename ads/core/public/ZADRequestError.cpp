/*
 * Builds the engine's request errors. Every factory ends in the one that takes a code, request,
 * HTTP status, custom message and underlying error, with the shorter ones filling in no request,
 * status 0, no custom message or no underlying error. That factory takes the custom message or the
 * code's standard text and stores it as both description and failure reason. It copies the
 * request's parameters for code 0 and adds a status line when the status is 1 or more.
 * errorWithError and error() carry an existing error's domain, code, user info and underlying
 * error across unchanged.
 */
#include "ads/core/public/ZADRequestError.h"

#include "ads/core/public/ZADRequest.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSString.h"

#include <array>

namespace {

// Indexed by code, 0 to 13. Slot 4 is empty because standardMessageForCode answers code 4 before
// it indexes.
constexpr std::array<const char*, 14> kStandardMessages = {
    "Request Error: Invalid ad request parameter(s). Check the Xcode console for details.",
    "Request Error: No ad to show.",
    "Request Error: A network error occurred.",
    "Request Error: Server error processing the request.",
    nullptr, // made from the device's system version
    "Request Error: The Zivido Ad request was unable to be fulfilled before a timeout "
    "occurred.",
    "Request Error: Will not send request because interstitial object has been used.",
    "Request Error: The mediation response was invalid.",
    "Request Error: Cannot find an ad network adapter for mediation.",
    "Request Error: No ad to show from all configured ad networks.",
    "Request Error: Incompatible ad type requested.",
    "Request Error: Internal error.",
    "Request Error: Invalid argument.",
    "Request Error: Received invalid response.",
};

// The lowest system version the engine runs on.
constexpr long kMinimumMajorVersion = 6;
constexpr long kMinimumMinorVersion = 0;

// Made on first use and kept for the life of the process, so the device's system version is read
// only once.
const std::string& OSVersionTooLowMessage() {
    static const std::string message = NSString::stringWithFormat(
        "Request Error: This device's OS is %@. It is below the minimum of %ld.%ld.",
        ZADDevice::sharedInstance()->systemVersion(), kMinimumMajorVersion, kMinimumMinorVersion);
    return message;
}

} // namespace

std::string ZADRequestError::standardMessageForCode(long code) {
    if (code == OSVersionTooLow) {
        return OSVersionTooLowMessage();
    }
    // Unknown codes, such as -1 or 14, fall back to the invalid-request text.
    if (code < 0 || code >= static_cast<long>(kStandardMessages.size())) {
        code = InvalidRequest;
    }
    return kStandardMessages[static_cast<size_t>(code)];
}

std::shared_ptr<ZADRequestError>
ZADRequestError::errorWithCodeRequestHTTPStatusCodeCustomMessageUnderlyingError(
    long code, const std::shared_ptr<const ZADRequest>& request, long HTTPStatusCode,
    std::optional<std::string> customMessage, std::shared_ptr<NSError> underlyingError) {
    // A custom message wins over the standard text, even when it is an empty string.
    std::string message = customMessage ? std::move(*customMessage) : standardMessageForCode(code);
    PlistValue::Dictionary userInfo;
    userInfo[NSLocalizedDescriptionKey] = message;
    userInfo[NSLocalizedFailureReasonErrorKey] = message;
    // Only code 0 with a request carries its parameters. They are written after the two message
    // keys, so a parameter with either key would take its place.
    if (code == InvalidRequest && request) {
        for (auto& [key, value] : request->parameters()) {
            userInfo[key] = std::move(value);
        }
    }
    // 0, the default of the shorter factories, and negative values add nothing. 404 adds "HTTP
    // status 404: " followed by the platform's text for that code.
    if (HTTPStatusCode >= 1) {
        userInfo[kHTTPStatusKey] = NSString::stringWithFormat(
            "HTTP status %ld: %@", HTTPStatusCode,
            NSHTTPURLResponse::localizedStringForStatusCode(HTTPStatusCode));
    }
    return make<ZADRequestError>(code, std::move(userInfo), std::move(underlyingError));
}

std::shared_ptr<ZADRequestError> ZADRequestError::errorWithCodeRequestHTTPStatusCodeCustomMessage(
    long code, const std::shared_ptr<const ZADRequest>& request, long HTTPStatusCode,
    std::optional<std::string> customMessage) {
    return errorWithCodeRequestHTTPStatusCodeCustomMessageUnderlyingError(
        code, request, HTTPStatusCode, std::move(customMessage), nullptr);
}

std::shared_ptr<ZADRequestError> ZADRequestError::errorWithCodeRequestHTTPStatusCode(
    long code, const std::shared_ptr<const ZADRequest>& request, long HTTPStatusCode) {
    return errorWithCodeRequestHTTPStatusCodeCustomMessage(code, request, HTTPStatusCode,
                                                           std::nullopt);
}

std::shared_ptr<ZADRequestError>
ZADRequestError::errorWithCodeRequest(long code, const std::shared_ptr<const ZADRequest>& request) {
    return errorWithCodeRequestHTTPStatusCode(code, request, 0);
}

std::shared_ptr<ZADRequestError> ZADRequestError::errorWithCode(long code) {
    return errorWithCodeRequest(code, nullptr);
}

std::shared_ptr<ZADRequestError> ZADRequestError::errorWithCodeCustomMessage(long code,
                                                                             std::string message) {
    return errorWithCodeRequestHTTPStatusCodeCustomMessage(code, nullptr, 0, std::move(message));
}

std::shared_ptr<ZADRequestError>
ZADRequestError::errorWithCodeUnderlyingError(long code,
                                              const std::shared_ptr<NSError>& underlyingError) {
    // With no underlying error the message stays empty, so the code's standard text is used.
    std::optional<std::string> message;
    if (underlyingError) {
        message = underlyingError->localizedDescription();
    }
    return errorWithCodeRequestHTTPStatusCodeCustomMessageUnderlyingError(
        code, nullptr, 0, std::move(message), underlyingError);
}

std::shared_ptr<ZADRequestError>
ZADRequestError::initWithDomainCodeUserInfo(std::string domain, long code,
                                            PlistValue::Dictionary userInfo) {
    // The caller's domain and code survive only on the underlying error. The result is code 11 of
    // the engine's domain.
    auto plain = NSError::errorWithDomainCodeUserInfo(std::move(domain), code, std::move(userInfo));
    return errorWithCodeRequestHTTPStatusCodeCustomMessageUnderlyingError(InternalError, nullptr, 0,
                                                                          std::nullopt, plain);
}

std::shared_ptr<ZADRequestError> ZADRequestError::errorWithError(const NSError& error) {
    // Unlike the factories above, this keeps the other error's domain, so the result need not be
    // of the engine's domain.
    return make<ZADRequestError>(error.domain(), error.code(), error.userInfo(),
                                 error.underlyingError());
}

std::shared_ptr<NSError> ZADRequestError::error() const {
    return NSError::errorWithDomainCodeUserInfoUnderlyingError(domain(), code(), userInfo(),
                                                               underlyingError());
}
