/*
 * Turns the stored parameters into the fragment and URL of the search-ads page. Setters write into
 * the parameter dictionary. The fragment builder escapes text, writes numbers as plain text and
 * adds the ad unit and SDK fields, and the URL puts the page's address before that fragment.
 * Copying moves both the property record and the parameter dictionary.
 */
#include "ads/core/public/ZADDynamicHeightSearchRequest.h"

#include "ads/base/NSString+ZADURLEncoding.h"
#include "ads/base/ZADStringFromDouble.h"
#include "ads/base/public/ZADAdServer.h"
#include "platform/foundation/NSURL.h"

using ZADURLEncoding::zad_stringByEscapingAsURLParameter;

namespace {

bool isStorableParameter(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::String:
    case PlistValue::Type::Boolean:
    case PlistValue::Type::Integer:
    case PlistValue::Type::Real:
        return true;
    default:
        return false;
    }
}

// A number's plain text: booleans 1 and 0, integers in decimal, reals without trailing zeros.
std::string numberText(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Boolean:
        return value.boolValue() ? "1" : "0";
    case PlistValue::Type::Integer:
        return std::to_string(value.integerValue());
    default:
        return ZADStringFromDouble(value.doubleValue());
    }
}

} // namespace

void ZADDynamicHeightSearchRequest::setAdvancedOptionValueForKey(const PlistValue& value,
                                                                 const std::string& key) {
    // Arrays, dictionaries and other kinds are dropped without a word, and an earlier value under
    // the same key stays.
    if (isStorableParameter(value)) {
        requestParameters_[key] = value;
    }
}

void ZADDynamicHeightSearchRequest::setText(std::optional<std::string>& field, const char* name,
                                            std::optional<std::string> value) {
    field = std::move(value);
    if (field) {
        requestParameters_[name] = *field;
    }
}

void ZADDynamicHeightSearchRequest::setAdTestEnabled(bool enabled) {
    properties_.adTestEnabled = enabled;
    // Unlike the other flags this parameter is text, so the fragment reads adTest=on or adTest=off
    // rather than 1 or 0.
    requestParameters_["adTest"] = enabled ? "on" : "off";
}

std::string ZADDynamicHeightSearchRequest::dynamicHeightAdURLFragmentsWithAdUnitID(
    const std::string& adUnitID) const {
    // Sorted by name as std::map keeps its keys: byte order, so upper case comes first.
    std::map<std::string, std::string> entries;
    for (const auto& [name, value] : requestParameters_) {
        if (name == kCustomDomainKey || !isStorableParameter(value)) {
            continue;
        }
        entries[zad_stringByEscapingAsURLParameter(name)] =
            value.string() ? zad_stringByEscapingAsURLParameter(*value.string())
                           : numberText(value);
    }
    // These three are written after the stored parameters, so a stored parameter named pubId,
    // SDKVersion or OSType is overwritten; the SDK version goes in unescaped.
    entries["pubId"] = zad_stringByEscapingAsURLParameter(adUnitID);
    entries["SDKVersion"] = sdkVersion();
    entries["OSType"] = "iOS";
    std::string fragment;
    // Example: adPage 2 and query "shoes" with unit "u1" give
    // OSType=iOS&SDKVersion=<version>&adPage=2&pubId=u1&query=shoes, with the upper-case names
    // first.
    for (const auto& [name, value] : entries) {
        fragment += (fragment.empty() ? "" : "&") + name + "=" + value;
    }
    return fragment;
}

std::shared_ptr<NSURL> ZADDynamicHeightSearchRequest::ZSADynamicHeightSearchRequestURLWithAdUnitID(
    const std::string& adUnitID) const {
    const auto custom = requestParameters_.find(kCustomDomainKey);
    const std::string* domain =
        custom == requestParameters_.end() ? nullptr : custom->second.string();
    // Without a host of its own, the page is our ad server's, on the scheme it is reached by.
    const std::string page = domain && !domain->empty()
                                 ? "https://" + *domain + "/" + kPagePath
                                 : ZADAdServer::URLForPath(std::string("/") + kPagePath);
    return NSURL::URLWithString(page + "#" + dynamicHeightAdURLFragmentsWithAdUnitID(adUnitID));
}

void ZADDynamicHeightSearchRequest::copyFieldsTo(ZADRequest& copy) const {
    // The static cast holds because ZADRequest::copy fills an object from emptyOfSameClass, which
    // here builds this class.
    auto& same = static_cast<ZADDynamicHeightSearchRequest&>(copy);
    same.properties_ = properties_;
    same.requestParameters_ = requestParameters_;
}
