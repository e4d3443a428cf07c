/*
 * Builds errors with an optional description, mostly in the private domain, and supplies fixed
 * texts for the three built-in private codes.
 */
#include "ads/base/NSError+ZADInternalErrorAdditions.h"

namespace ZADInternalErrorAdditions {

std::shared_ptr<NSError>
zad_errorWithDomainCodeDescription(std::string domain, long code,
                                   std::optional<std::string> description) {
    PlistValue::Dictionary userInfo;
    // Without a description, userInfo stays empty rather than holding empty strings.
    if (description) {
        // The text is copied into this key first and only then moved into the second, so both keys
        // get the full text; swapping the two lines would leave this key with a moved-from string.
        userInfo[NSLocalizedDescriptionKey] = *description;
        userInfo[NSLocalizedFailureReasonErrorKey] = std::move(*description);
    }
    return NSError::errorWithDomainCodeUserInfo(std::move(domain), code, std::move(userInfo));
}

std::shared_ptr<NSError> zad_errorWithCodeDescription(long code,
                                                      std::optional<std::string> description) {
    return zad_errorWithDomainCodeDescription(kZADPrivateErrorDomain, code, std::move(description));
}

std::optional<std::string> zad_localizedDescriptionForErrorCode(long code) {
    switch (code) {
    case kZADInternalErrorFileUnreadable:
        return "File could not be read.";
    case kZADInternalErrorInternal:
        return "Internal error.";
    case kZADInternalErrorInvalidArgument:
        return "Invalid argument.";
    // Any other code, 11 and 12 included, has no built-in text; its callers supply it.
    default:
        return std::nullopt;
    }
}

} // namespace ZADInternalErrorAdditions
