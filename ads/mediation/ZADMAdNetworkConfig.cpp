/*
 * Builds one waterfall entry from a dictionary sent by the server. The network ID is checked
 * first, and only a missing or unusable ID returns null. The optional dictionaries, strings and
 * arrays are copied only when their stored type matches, and the URL and adapter lists are cut to
 * kMaximumListEntries. Errors go through an optional out-pointer, and a failure to find an adapter
 * class still returns the entry with the error set. For the custom-events adapter, a later call to
 * resolveAdNetworkClassForCustomEventWithError replaces that generic class with the class named in
 * the credentials.
 */
#include "ads/mediation/ZADMAdNetworkConfig.h"

#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "ads/base/ZADLogger.h"
#include "ads/base/ZADStringFromDouble.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"

namespace {
constexpr const char* kNoNetworkID =
    "The VaZer Mediation response was invalid: An ad network config has no network ID.";
constexpr const char* kInvalidNetworkID =
    "The VaZer Mediation response was invalid: An ad network config has an invalid network ID.";
constexpr const char* kCustomEventsAdapter = "ZADMAdapterCustomEvents";

// The separator goes only between names: {"A","B"} joined with ", " gives "A, B".
std::string joined(const std::vector<std::string>& names, const std::string& separator) {
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : separator) + name;
    }
    return text;
}

// A value's text as the platform describes a scalar: numbers without trailing zeros.
std::optional<std::string> scalarText(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::String:
        return *value.string();
    case PlistValue::Type::Integer:
        return std::to_string(value.integerValue());
    case PlistValue::Type::Boolean:
        return value.boolValue() ? "1" : "0";
    case PlistValue::Type::Real:
        return ZADStringFromDouble(value.doubleValue());
    default:
        return std::nullopt;
    }
}

// A missing key and a value of another type both give nothing, because the typed accessor returns
// null on a mismatch. For example, a "data" key holding a string leaves the credentials empty.
template <class T>
std::optional<T> taken(const PlistValue::Dictionary& dictionary, const char* key,
                       const T* (PlistValue::*typed)() const) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) {
        return std::nullopt;
    }
    const T* value = (found->second.*typed)();
    return value ? std::optional<T>(*value) : std::nullopt;
}
} // namespace

std::shared_ptr<ZADMAdNetworkConfig>
ZADMAdNetworkConfig::initWithDictionaryError(const PlistValue::Dictionary& dictionary,
                                             std::shared_ptr<NSError>* error) {
    const auto id = dictionary.find("id");
    if (id == dictionary.end()) {
        setErrorWithErrorCodeErrorMessage(error, ZADRequestError::MediationDataError, kNoNetworkID);
        return nullptr;
    }
    // Booleans are refused. Since only String, Integer and Real pass, scalarText always has a
    // value when it is dereferenced below.
    const bool usableID = id->second.type() == PlistValue::Type::String ||
                          id->second.type() == PlistValue::Type::Integer ||
                          id->second.type() == PlistValue::Type::Real;
    if (!usableID) {
        setErrorWithErrorCodeErrorMessage(error, ZADRequestError::MediationDataError,
                                          kInvalidNetworkID);
        return nullptr;
    }
    auto entry = make<ZADMAdNetworkConfig>();
    entry->networkID_ = *scalarText(id->second);
    using P = PlistValue;
    entry->credentials_ = taken<P::Dictionary>(dictionary, "data", &P::dictionary);
    entry->extras_ = taken<P::Dictionary>(dictionary, "extras", &P::dictionary);
    entry->ad_ = taken<P::Dictionary>(dictionary, "ad", &P::dictionary);
    // A scalar is copied as text, and a collection falls back to its description, so the field is
    // set whenever the key exists.
    if (const auto allocation = dictionary.find("allocation_id"); allocation != dictionary.end()) {
        // Copied whatever its kind: a collection keeps its description.
        entry->allocationID_ =
            scalarText(allocation->second).value_or(allocation->second.description());
    }
    // Each list is cut to kMaximumListEntries, with a log line giving how many entries were
    // dropped.
    entry->impressionURLs_ = cappedListForKey(dictionary, "imp_urls");
    entry->clickURLs_ = cappedListForKey(dictionary, "clickurl");
    entry->fillURLs_ = cappedListForKey(dictionary, "fill_urls");
    entry->videoStartURLs_ = cappedListForKey(dictionary, "video_start_urls");
    entry->rewardedUserURLs_ = cappedListForKey(dictionary, "video_complete_urls");
    entry->nativeExpressAdLoaderOptions_ =
        taken<P::Dictionary>(dictionary, "ad_loader_options", &P::dictionary);
    entry->nativeExpressHTMLTemplate_ = taken<std::string>(dictionary, "html_template", &P::string);
    entry->nativeExpressAdBaseURL_ = taken<std::string>(dictionary, "ad_base_url", &P::string);
    entry->nativeExpressTemplateIDs_ = taken<P::Array>(dictionary, "template_ids", &P::array);
    entry->nativeExpressAssets_ = taken<P::Dictionary>(dictionary, "assets", &P::dictionary);
    entry->adapterList_ = cappedListForKey(dictionary, "adapters");
    // The result is not checked: the entry is returned even when an error was set, so the caller
    // must look at the error.
    entry->resolveAdapterClassWithError(error);
    return entry;
}

// A missing "adapters" list gives no names.
std::vector<std::string> ZADMAdNetworkConfig::adapterNames() const {
    return ZADObjectValidation::zad_stringsOf(adapterList_.value_or(PlistValue::Array{}));
}

// Walks the names in order and skips names with no class. A class that fails the current-API test
// is collected as outdated, and the search goes on. The first class that passes both tests wins
// and ends the loop, so outdated names listed after it are never seen. Any outdated name sets an
// error even when a class was chosen, and the sentence about no valid adapters is added only when
// none was. For example, outdated A and B with no winner give "Ad network adapters (A, B)
// implement an old API…" followed by that sentence.
void ZADMAdNetworkConfig::resolveAdapterClassWithError(std::shared_ptr<NSError>* error) {
    const auto names = adapterNames();
    std::vector<std::string> outdated;
    for (const auto& name : names) {
        const Class* cls = NSClassFromString(name);
        if (!cls) {
            continue;
        }
        if (!ZADMAdNetworkAdapter::classImplementsCurrentAdapterAPI(*cls)) {
            outdated.push_back(name);
        } else if (ZADMAdNetworkAdapter::classIsAdapterClass(*cls)) {
            adapterClass_ = cls;
            break;
        }
    }
    if (!outdated.empty()) {
        const std::string none =
            adapterClass_ ? "" : " No valid adapters found for this ad network.";
        const std::string message =
            outdated.size() == 1 ? "Ad network adapter " + outdated.front() +
                                       " implements an old API. Please update the adapter." + none
                                 : "Ad network adapters (" + joined(outdated, ", ") +
                                       ") implement an old API. Please update the adapters." + none;
        setErrorWithErrorCodeErrorMessage(error, ZADRequestError::MediationAdapterError, message);
    } else if (!adapterClass_) {
        setErrorWithErrorCodeErrorMessage(error, ZADRequestError::MediationAdapterError,
                                          errorMessageForMissingAdapterClasses(names));
    }
}

// The "pubid" credential as scalar text; a collection value or absent credentials give nothing.
std::optional<std::string> ZADMAdNetworkConfig::publisherID() const {
    if (!credentials_) {
        return std::nullopt;
    }
    const auto found = credentials_->find("pubid");
    return found != credentials_->end() ? scalarText(found->second) : std::nullopt;
}

bool ZADMAdNetworkConfig::resolveAdNetworkClassForCustomEventWithError(
    std::shared_ptr<NSError>* error) {
    // Every entry that is not a custom-events entry passes unchanged and reports success.
    if (!adapterClass_ || adapterClass_->name != kCustomEventsAdapter) {
        return true;
    }
    const auto className =
        credentials_ ? taken<std::string>(*credentials_, "class_name", &PlistValue::string)
                     : std::nullopt;
    if (!className) {
        setErrorWithErrorCodeErrorMessage(error, ZADRequestError::MediationAdapterError,
                                          "Custom event adapter class name is empty.");
        return false;
    }
    // The class is cleared before the lookup, so any failure below leaves the entry with no
    // adapter class at all.
    adapterClass_ = nullptr;
    const Class* cls = NSClassFromString(*className);
    if (!cls) {
        setErrorWithErrorCodeErrorMessage(error, ZADRequestError::MediationAdapterError,
                                          errorMessageForMissingAdapterClasses({*className}));
        return false;
    }
    if (!ZADMAdNetworkAdapter::classIsAdapterClass(*cls)) {
        setErrorWithErrorCodeErrorMessage(error, ZADRequestError::MediationAdapterError,
                                          "Class " + *className +
                                              " does not conforms to mediation protocols.");
        return false;
    }
    adapterClass_ = cls;
    return true;
}

std::string
ZADMAdNetworkConfig::errorMessageForMissingAdapterClasses(const std::vector<std::string>& names) {
    // No names give an empty message.
    if (names.empty()) {
        return {};
    }
    std::vector<std::string> excerpts;
    excerpts.reserve(names.size());
    for (const auto& name : names) {
        // Each name is passed to NSLogOneLine with kMaximumTextExcerpt as the limit before it goes
        // into the message.
        excerpts.push_back(textExcerpt(name));
    }
    return "Cannot find an ad network adapter with the name(s): " + joined(excerpts, ",") +
           ". Remember to link all required ad network adapters and SDKs, and set -ObjC in the "
           "'Other Linker Flags' setting of your build target.";
}

std::string ZADMAdNetworkConfig::textExcerpt(std::string_view text) {
    return NSLogOneLine(text, kMaximumTextExcerpt);
}

std::optional<PlistValue::Array>
ZADMAdNetworkConfig::cappedListForKey(const PlistValue::Dictionary& dictionary, const char* key) {
    auto list = taken<PlistValue::Array>(dictionary, key, &PlistValue::array);
    // If the cap were 5 and the list held 8 entries, the log would say 3 entries past the first 5
    // were dropped, and the list would keep the first 5.
    if (list && list->size() > kMaximumListEntries) {
        ZADLogger::sharedInstance()->logPublicMessage(
            "Mediation: " + std::to_string(list->size() - kMaximumListEntries) + " entries of \"" +
            key + "\" past the first " + std::to_string(kMaximumListEntries) + " dropped.");
        list->resize(kMaximumListEntries);
    }
    return list;
}

void ZADMAdNetworkConfig::setErrorWithErrorCodeErrorMessage(std::shared_ptr<NSError>* error,
                                                            long code, const std::string& message) {
    // With a null out-pointer the error is thrown away and the call does nothing.
    if (error) {
        *error = ZADRequestError::errorWithCodeCustomMessage(code, message);
    }
}

// The data part shows the publisher ID when there is one. Otherwise it shows the whole credentials
// dictionary's description, or "(null)" when there are no credentials.
std::string ZADMAdNetworkConfig::description() const {
    const auto publisher = publisherID();
    return "networkID:" + networkID_ +
           " adapter:" + (adapterClass_ ? adapterClass_->name : "(null)") + " data:" +
           (publisher ? *publisher
                      : (credentials_ ? PlistValue(*credentials_).description() : "(null)"));
}
