/*
 * Models a general ad request: targeting (gender, birthday, location, keywords, child-directed
 * flag, content URL), test devices, format parameters and network extras keyed by their class
 * name. threadSafeParameters flattens it, with device and network signals, into a parameter
 * dictionary for the fetch. initWithParameters and readParameters rebuild a request of the
 * recorded class from such a dictionary. copy relies on the virtual emptyOfSameClass and
 * copyFieldsTo so that subclasses copy their own fields. The first request created in the process
 * starts the application's early activities, once, on the main thread.
 */
#include "ads/core/public/ZADRequest.h"

#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADLocation.h"
#include "ads/signals/ZADNetwork.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"

#include <cstdio>
#include <ctime>
#include <mutex>

using Kind = ZADObjectValidation::Class;
using ZADObjectValidation::zad_objectForKeyIfIsKindOfClass;
using ZADObjectValidation::zad_stringsForKey;

namespace {

// A nested dictionary for fields with no wire key of their own: testDevices, formatParameters,
// privateMediationExtras and the request's class name. threadSafeParameters writes it;
// initWithParameters and readParameters read it back.
constexpr const char* kObjectPropertiesKey = "_request_object_properties";

PlistValue::Array arrayOf(const std::vector<std::string>& strings) {
    return PlistValue::Array(strings.begin(), strings.end());
}

std::string joinedByCommas(const std::vector<std::string>& pieces) {
    std::string joined;
    for (const auto& piece : pieces) {
        joined += (joined.empty() ? "" : ",") + piece;
    }
    return joined;
}

// "yyyyMMdd" of a date, in the local time zone.
std::string dayTextOf(const NSDate& date) {
    // Fractional seconds are dropped before the local calendar fields are taken; the buffer leaves
    // room for years wider than four digits.
    std::time_t seconds = static_cast<std::time_t>(date.timeIntervalSince1970());
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

// Local midnight of a day; nothing for a day the calendar does not have.
std::optional<NSDate> localMidnight(long year, long month, long day) {
    // Example: 2023, 2, 29 becomes 1 March 2023 in mktime, so the month check fails and nothing is
    // returned; 2024, 2, 29 stays as given.
    std::tm local{};
    local.tm_year = static_cast<int>(year - 1900);
    local.tm_mon = static_cast<int>(month - 1);
    local.tm_mday = static_cast<int>(day);
    // -1 lets mktime decide whether daylight saving applies on that day, so the result is local
    // midnight either way.
    local.tm_isdst = -1;
    std::time_t seconds = std::mktime(&local);
    // mktime rolls 31 February over into March: such a day does not exist.
    if (seconds == static_cast<std::time_t>(-1) || local.tm_year != year - 1900 ||
        local.tm_mon != month - 1 || local.tm_mday != day) {
        return std::nullopt;
    }
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(seconds));
}

// A "yyyyMMdd" text: eight digits naming a real day.
std::optional<NSDate> dateOfDayText(const std::string& text) {
    // "19900215" passes and becomes local midnight of 15 February 1990; "1990215" and "1990-2-15"
    // fail here, and "19900230" fails in localMidnight.
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return localMidnight(std::stol(text.substr(0, 4)), std::stol(text.substr(4, 2)),
                         std::stol(text.substr(6, 2)));
}

void startEarlyActivitiesOnce() {
    static std::once_flag once;
    // call_once makes only the first request in the process, on any thread, trigger the early
    // activities; the activities themselves run on the main thread.
    std::call_once(once, [] {
        ZADRunOnMainThread([] { ZADApplication::sharedInstance()->runEarlyActivities(); });
    });
}

} // namespace

ZADRequest::ZADRequest() {
    startEarlyActivitiesOnce();
}

std::shared_ptr<ZADRequest> ZADRequest::init() {
    return make<ZADRequest>();
}

std::shared_ptr<ZADRequest> ZADRequest::emptyOfSameClass() const {
    return init();
}

// An exact, case-sensitive match; any other text, empty included, gives 0.
long ZADRequest::requestTypeFromString(const std::string& type) {
    if (type == "vazer") {
        return 2;
    }
    if (type == "xfp") {
        return 3;
    }
    if (type == "zivsense") {
        return 1;
    }
    return 0;
}

std::shared_ptr<ZADRequest>
ZADRequest::initWithParameters(const PlistValue::Dictionary& parameters) {
    // The plain request is kept when the dictionary names no class or names ZADRequest itself. It
    // is also kept when the named class is unknown, is not a ZADRequest subclass, or has an alloc
    // that yields no ZADRequest.
    std::shared_ptr<ZADRequest> request = init();
    const auto* properties =
        zad_objectForKeyIfIsKindOfClass(parameters, kObjectPropertiesKey, Kind::Dictionary);
    if (properties) {
        const auto* name =
            zad_objectForKeyIfIsKindOfClass(*properties->dictionary(), "class", Kind::String);
        if (name && *name->string() != request->className()) {
            const Class* named = NSClassFromString(*name->string());
            if (named && named->isSubclassOf(staticClassName())) {
                if (auto other = std::dynamic_pointer_cast<ZADRequest>(named->alloc())) {
                    request = std::move(other);
                }
            }
        }
    }
    // Fields are read only after the class is settled, so they land on the object that is
    // returned.
    request->readParameters(parameters);
    return request;
}

void ZADRequest::readParameters(const PlistValue::Dictionary& parameters) {
    // Each key is applied only when it is present and of the expected kind; a missing or
    // wrong-typed key leaves the field as it was.
    auto read = [&](const PlistValue::Dictionary& from, const char* key, Kind kind) {
        return zad_objectForKeyIfIsKindOfClass(from, key, kind);
    };
    if (const auto* properties = read(parameters, kObjectPropertiesKey, Kind::Dictionary)) {
        const auto& fields = *properties->dictionary();
        if (auto devices = zad_stringsForKey(fields, "testDevices")) {
            testDevices_ = std::move(*devices);
        }
        if (const auto* formats = read(fields, "formatParameters", Kind::Array)) {
            formatParameters_ = *formats->array();
        }
        if (const auto* extras = read(fields, "privateMediationExtras", Kind::Dictionary)) {
            privateMediationExtras_ = *extras->dictionary();
        }
    }
    // Gender takes only "1" or "2"; any other text keeps the current value.
    if (const auto* gender = read(parameters, "cust_gender", Kind::String)) {
        if (*gender->string() == "1") {
            gender_ = 1;
        } else if (*gender->string() == "2") {
            gender_ = 2;
        }
    }
    if (const auto* age = read(parameters, "cust_age", Kind::String)) {
        // Unlike the other keys, a cust_age that is not a real yyyyMMdd day clears the birthday
        // instead of keeping it.
        birthday_ = dateOfDayText(*age->string());
    }
    if (const auto* form = read(parameters, "uule", Kind::Dictionary)) {
        location_ = ZADLocation::initWithDictionary(*form->dictionary());
    }
    if (auto keywords = zad_stringsForKey(parameters, "kw")) {
        keywords_ = std::move(*keywords);
    }
    if (const auto* childDirected =
            read(parameters, "tag_for_child_directed_treatment", Kind::String)) {
        childDirectedTreatment_ = NSString::boolValue(*childDirected->string());
    }
    if (const auto* options = read(parameters, "options", Kind::Dictionary)) {
        adConfigurations_ = *options->dictionary();
    }
    if (const auto* url = read(parameters, "url", Kind::String)) {
        contentURL_ = *url->string();
    }
    if (const auto* version = read(parameters, "native_version", Kind::Number)) {
        responseType_ = version->integerValue();
    }
    if (const auto* agent = read(parameters, "request_agent", Kind::String)) {
        requestAgent_ = *agent->string();
    }
    if (const auto* targeting = read(parameters, "custom_targeting", Kind::Dictionary)) {
        customTargeting_ = *targeting->dictionary();
    }
    if (const auto* expressEnabled = read(parameters, "ene", Kind::Number)) {
        nativeExpressEnabled_ = expressEnabled->boolValue();
    }
    if (const auto* extras = read(parameters, "extras", Kind::Dictionary)) {
        // A fresh ZADExtras holding the dictionary replaces any ZADExtras already registered,
        // since extras are keyed by class name.
        auto own = ZADExtras::init();
        own->setAdditionalParameters(*extras->dictionary());
        registerAdNetworkExtras(own);
    }
}

std::shared_ptr<ZADRequest> ZADRequest::copy() const {
    // emptyOfSameClass and copyFieldsTo are virtual, so a subclass's copy comes back as that
    // subclass with its own fields.
    auto copy = emptyOfSameClass();
    copyFieldsTo(*copy);
    return copy;
}

void ZADRequest::copyFieldsTo(ZADRequest& copy) const {
    copy.networkExtrasMap_ = networkExtrasMap_;
    copy.testDevices_ = testDevices_;
    copy.formatParameters_ = formatParameters_;
    copy.privateMediationExtras_ = privateMediationExtras_;
    copy.gender_ = gender_;
    copy.birthday_ = birthday_;
    copy.location_ = location_;
    copy.keywords_ = keywords_;
    copy.childDirectedTreatment_ = childDirectedTreatment_;
    copy.contentURL_ = contentURL_;
    copy.responseType_ = responseType_;
    copy.requestAgent_ = requestAgent_;
    copy.customTargeting_ = customTargeting_;
    copy.adConfigurations_ = adConfigurations_;
    copy.origin_ = origin_;
    copy.nativeExpressEnabled_ = nativeExpressEnabled_;
    copy.mediationDepth_ = mediationDepth_;
}

std::string ZADRequest::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    // Gives, for example, "<ZADRequest 0x...: \ngender:Male\nbirthday:...>", listing only the
    // fields that are set.
    std::string text = "<" + className() + " " + address + ": ";
    if (gender_ == 1) {
        text += "\ngender:Male";
    } else if (gender_ == 2) {
        text += "\ngender:Female";
    }
    if (birthday_) {
        text += "\nbirthday:" + birthday_->description();
    }
    if (location_) {
        text += "\nlocation:" + location_->description();
    }
    if (keywords_) {
        text += "\nkeywords:" + PlistValue(arrayOf(*keywords_)).description();
    }
    auto own =
        std::dynamic_pointer_cast<ZADExtras>(adNetworkExtrasFor(ZADExtras::staticClassName()));
    if (own && own->additionalParameters()) {
        text += "\nadditionalParameters:" + PlistValue(*own->additionalParameters()).description();
    }
    return text + ">";
}

void ZADRequest::registerAdNetworkExtras(const std::shared_ptr<ZADAdNetworkExtras>& extras) {
    // Null extras are logged and ignored. Otherwise the class name is the key, so registering a
    // second object of the same class replaces the first.
    if (!extras) {
        ZADLogger::sharedInstance()->logPublicMessage(
            NSString::stringWithFormat("Must specify extras for %@.", "registerAdNetworkExtras:"));
        return;
    }
    networkExtrasMap_[extras->className()] = extras;
}

std::shared_ptr<ZADAdNetworkExtras>
ZADRequest::adNetworkExtrasFor(const std::string& className) const {
    auto found = networkExtrasMap_.find(className);
    return found == networkExtrasMap_.end() ? nullptr : found->second;
}

void ZADRequest::removeAdNetworkExtrasFor(const std::string& className) {
    networkExtrasMap_.erase(className);
}

// Not const: when "_useOnce" is true the ZADExtras are removed from the request, so this call
// returns the parameters and the next one returns nothing.
std::optional<PlistValue::Dictionary> ZADRequest::networkExtrasAdditionalParameters() {
    auto own =
        std::dynamic_pointer_cast<ZADExtras>(adNetworkExtrasFor(ZADExtras::staticClassName()));
    if (!own) {
        return std::nullopt;
    }
    auto parameters = own->additionalParameters();
    if (parameters && PlistValue(*parameters)["_useOnce"].boolValue()) {
        removeAdNetworkExtrasFor(ZADExtras::staticClassName());
    }
    return parameters;
}

std::optional<std::string> ZADRequest::genderString() const {
    // Only the two known codes are sent, as "1" or "2"; 0 or any other value gives nothing.
    if (gender_ == 1 || gender_ == 2) {
        return std::to_string(gender_);
    }
    return std::nullopt;
}

std::optional<std::string> ZADRequest::birthdayString() const {
    if (!birthday_) {
        return std::nullopt;
    }
    return dayTextOf(*birthday_);
}

std::optional<std::string> ZADRequest::contentURLString() const {
    if (!contentURL_) {
        return std::nullopt;
    }
    // A URL made only of whitespace counts as unset.
    std::string trimmed = NSString::stringByTrimmingWhitespaceAndNewlines(*contentURL_);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

void ZADRequest::setBirthdayWithMonthDayYear(long month, long day, long year) {
    // The arguments come as month, day, year but are passed on as year, month, day; a day that
    // does not exist clears the birthday.
    birthday_ = localMidnight(year, month, day);
}

void ZADRequest::setLocationWithLatitudeLongitudeAccuracy(double latitude, double longitude,
                                                          double accuracy) {
    location_ = ZADLocation::initWithLatitudeLongitudeAccuracy(latitude, longitude, accuracy);
}

void ZADRequest::setLocationWithDescription(const std::string& text) {
    location_ = ZADLocation::initWithLocationDescription(text);
}

bool ZADRequest::isATestDevice() const {
    if (!testDevices_) {
        return false;
    }
    auto device = ZADDevice::sharedInstance();
    // On a simulator the entry to list is the literal "Simulator", not a device identifier; an
    // empty identifier never matches.
    std::string identifier = device->isSimulator() ? "Simulator" : device->deviceIdentifier();
    if (identifier.empty()) {
        return false;
    }
    for (const auto& entry : *testDevices_) {
        if (entry == identifier) {
            return true;
        }
    }
    return false;
}

PlistValue::Dictionary ZADRequest::threadSafeParameters() const {
    PlistValue::Dictionary parameters;
    // put overwrites, so a later step wins over an earlier one under the same key: js, net or
    // simulator replace whatever the device parameters hold under those names.
    auto put = [&](const std::string& key, PlistValue value) {
        parameters[key] = std::move(value);
    };
    if (auto adapters = ZADApplication::sharedInstance()->availableAdapterNames()) {
        put("adapters", arrayOf(*adapters));
    }
    auto device = ZADDevice::sharedInstance();
    for (auto& [key, value] : device->parameters()) {
        put(key, value);
    }
    put("js", sdkVersion());
    const auto& network = device->network();
    if (auto type = network->networkTypeString()) {
        put("net", *type);
    }
    if (auto type = network->lastKnownNetworkTypeString()) {
        put("net_last", *type);
    }
    if (device->isSimulator()) {
        put("simulator", "1");
    }
    if (isATestDevice()) {
        put("adtest", "on");
    }
    auto own =
        std::dynamic_pointer_cast<ZADExtras>(adNetworkExtrasFor(ZADExtras::staticClassName()));
    if (own && own->additionalParameters()) {
        put("extras", *own->additionalParameters());
    }
    if (auto gender = genderString()) {
        put("cust_gender", *gender);
    }
    if (auto day = birthdayString()) {
        put("cust_age", *day);
    }
    if (keywords_) {
        put("kw", arrayOf(*keywords_));
    }
    if (childDirectedTreatment_) {
        put("tag_for_child_directed_treatment", *childDirectedTreatment_ ? "1" : "0");
    }
    if (auto url = contentURLString()) {
        put("url", *url);
    }
    if (requestAgent_) {
        put("request_agent", *requestAgent_);
    }
    if (location_) {
        if (auto form = location_->dictionaryRepresentation()) {
            put("uule", *form);
        }
    }
    std::vector<std::string> formats;
    // Entries that are not dictionaries are skipped. For example, [{format: "app_install"},
    // {format: "content_ad"}] collects "app_install,content_ad"; a numeric format is turned to
    // text with stringValue.
    for (const auto& entry : formatParameters_.value_or(PlistValue::Array{})) {
        const auto* format = entry.dictionary();
        if (!format) {
            continue;
        }
        // The native formats give their type as a number; older callers give it as text.
        if (const auto name = format->find("format"); name != format->end()) {
            switch (name->second.type()) {
            case PlistValue::Type::String:
                formats.push_back(*name->second.string());
                break;
            case PlistValue::Type::Integer:
            case PlistValue::Type::Real:
                formats.push_back(name->second.stringValue());
                break;
            default:
                break;
            }
        }
        const auto templates = zad_stringsForKey(*format, "custom_template_ids");
        // Each format with template ids overwrites this key, so the ids of the last such format
        // are the ones sent.
        if (templates && !templates->empty()) {
            put("native_custom_templates", joinedByCommas(*templates));
        }
    }
    std::string joinedFormats = joinedByCommas(formats);
    // Templates are sent only with a non-zero response type, and the type only with templates:
    // formats without native_version send neither.
    if (!joinedFormats.empty() && responseType_ != 0) {
        put("native_templates", joinedFormats);
        put("native_version", responseType_);
    }
    if (customTargeting_ && !customTargeting_->empty()) {
        put("custom_targeting", *customTargeting_);
    }
    if (origin_) {
        put("request_origin", *origin_);
    }
    PlistValue::Dictionary properties;
    if (testDevices_) {
        properties["testDevices"] = arrayOf(*testDevices_);
    }
    if (formatParameters_) {
        properties["formatParameters"] = *formatParameters_;
    }
    if (privateMediationExtras_) {
        properties["privateMediationExtras"] = *privateMediationExtras_;
    }
    // The class is always written, so the properties key is always present and initWithParameters
    // can rebuild the same class.
    properties["class"] = className();
    put(kObjectPropertiesKey, std::move(properties));
    if (adConfigurations_) {
        put("options", *adConfigurations_);
    }
    if (nativeExpressEnabled_) {
        put("ene", 1);
    }
    // Read from the standard user defaults on every call, not stored on the request.
    if (NSUserDefaults::standardUserDefaults()->boolForKey(ZADAdFetcher::kRenderInBrowserKey)) {
        put("render_in_browser", 1);
    }
    return parameters;
}

PlistValue::Dictionary ZADRequest::parameters() const {
    // The same dictionary as threadSafeParameters.
    return threadSafeParameters();
}

bool ZADRequest::cacheable() const {
    // Any extras that are not ZADExtras make the request uncacheable, as do ZADExtras carrying a
    // ready ad as an object or under "_ad". A request with no extras at all is cacheable.
    for (const auto& [name, extras] : networkExtrasMap_) {
        auto own = std::dynamic_pointer_cast<ZADExtras>(extras);
        if (!own) {
            return false;
        }
        if (own->ad() ||
            (own->additionalParameters() && own->additionalParameters()->contains("_ad"))) {
            return false;
        }
    }
    return true;
}
