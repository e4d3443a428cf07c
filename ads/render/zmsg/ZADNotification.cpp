/*
 * Builds messages from zmsg URLs, or from a name and a parameter map, and refuses an empty name in
 * both paths. description prints the parameters in plist form for logs.
 */
#include "ads/render/zmsg/ZADNotification.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"

#include "platform/foundation/NSURL.h"
#include "platform/foundation/PlistValue.h"

#include <cstdio>

std::shared_ptr<ZADNotification>
ZADNotification::initWithNotificationURL(const std::shared_ptr<NSURL>& url) {
    if (!url || !ZADNSURLUtilities::zad_isNotificationURL(*url)) {
        return nullptr;
    }
    std::string name = url->path();
    if (!name.empty() && name.front() == '/') {
        name.erase(0, 1);
    }
    // Names keep their case: the pages spell them as their readers do.
    return initWithNameParameters(
        std::move(name),
        ZADNSURLUtilities::zad_dictionaryFromQueryParametersAndConvertKeysToLowercase(
            *url, /*lowercase=*/false));
}

std::shared_ptr<ZADNotification> ZADNotification::initWithNameParameters(std::string name,
                                                                         Parameters parameters) {
    if (name.empty()) {
        return nullptr;
    }
    return make<ZADNotification>(std::move(name), std::move(parameters));
}

std::string ZADNotification::description() const {
    // The parameters are copied into a plist dictionary so that they print in the same "{ key =
    // value; }" form as other plist values.
    PlistValue::Dictionary dictionary;
    for (const auto& [key, value] : parameters_) {
        dictionary.emplace(key, value);
    }
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + "> name:" + name_ +
           " parameters:" + PlistValue(std::move(dictionary)).description();
}
