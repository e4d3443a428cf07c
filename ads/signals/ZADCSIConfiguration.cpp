/*
 * Builds latency-report configurations from the user defaults. The report URL setting is kept only
 * when it parses with an http or https scheme and a non-empty host. The probability setting is
 * accepted as a number or as text that is entirely a number. Sampling is drawn once per set from a
 * per-thread Mersenne Twister seeded by random_device. The User-Agent is assembled once under a
 * lock from the device model, system version, locale and main bundle info.
 */
#include "ads/signals/ZADCSIConfiguration.h"

#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIDevice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

constexpr const char* kSystemName = "iOS";

// The setting as a number; nothing when it is absent, or logged and nothing when it is
// text that is not a number.
std::optional<double> probabilitySetting() {
    const PlistValue value = NSUserDefaults::standardUserDefaults()->objectForKey(
        ZADCSIConfiguration::kReportingProbabilityKey);
    if (value.isNull()) {
        return std::nullopt;
    }
    // strtod must consume the whole text: "0.5" passes, while "0.5x" and "" are logged and
    // rejected. Text such as "nan" parses, then counts as the default in
    // setReportingProbabilityWithDraw.
    if (const std::string* text = value.string()) {
        char* end = nullptr;
        const double parsed = std::strtod(text->c_str(), &end);
        if (text->empty() || end != text->c_str() + text->size()) {
            NSLog("ZADCSIConfiguration: the latency reporting probability is no number; "
                  "using the default");
            return std::nullopt;
        }
        return parsed;
    }
    // A value that is neither null nor text is taken as whatever its doubleValue gives.
    return value.doubleValue();
}

std::string replacedAll(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

std::string infoText(const char* key) {
    // Missing keys yield whatever stringValue gives for an absent entry.
    return NSBundle::mainBundle()->objectForInfoDictionaryKey(key).stringValue();
}

} // namespace

ZADCSIConfiguration::ZADCSIConfiguration(std::string serviceName)
    : serviceName_(std::move(serviceName)) {}

std::shared_ptr<ZADCSIConfiguration>
ZADCSIConfiguration::initWithServiceName(std::string serviceName) {
    return make<ZADCSIConfiguration>(std::move(serviceName));
}

std::shared_ptr<ZADCSIConfiguration> ZADCSIConfiguration::defaultConfiguration() {
    auto configuration = initWithServiceName(kDefaultServiceName);
    const PlistValue server =
        NSUserDefaults::standardUserDefaults()->objectForKey(kReportingURLKey);
    if (!server.isNull()) {
        const std::string* text = server.string();
        auto url = text ? NSURL::URLWithString(*text) : nullptr;
        // A setting that fails to parse, has another scheme or lacks a host leaves the default
        // server set by initWithServiceName.
        if (url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty()) {
            configuration->setServer(*text);
        } else {
            NSLog("ZADCSIConfiguration: the latency reporting URL is no web URL; using the "
                  "default");
        }
    }
    const auto probability = probabilitySetting();
    configuration->setReportingProbability(probability ? static_cast<float>(*probability)
                                                       : kDefaultReportingProbability);
    return configuration;
}

void ZADCSIConfiguration::setReportingProbability(float probability) {
    // Each thread keeps its own generator, so draws need no lock. Each is seeded once, the first
    // time that thread sets a probability.
    thread_local std::mt19937 generator{std::random_device{}()};
    setReportingProbabilityWithDraw(probability,
                                    std::uniform_int_distribution<unsigned>(0, 999)(generator));
}

void ZADCSIConfiguration::setReportingProbabilityWithDraw(float probability, unsigned draw) {
    if (!std::isfinite(probability)) {
        probability = kDefaultReportingProbability;
    }
    // The value is clamped first, so the product below lies between 0 and 1000.
    probability = std::clamp(probability, 0.0F, 1.0F);
    // The cast truncates: with 0.05, the threshold is 50, so draws 0 to 49 report, 50 out of 1000.
    // With 0 no draw is below 0, and with 1 every draw 0 to 999 is below 1000.
    reportingEnabled_ = draw < static_cast<unsigned>(probability * 1000);
}

std::string ZADCSIConfiguration::userAgent() {
    // The check and the build both run under the lock, so concurrent first callers build the
    // string once and later calls return the cached copy.
    return cachedUserAgentString_.withLock([](std::optional<std::string>& cached) {
        if (!cached) {
            // The system version has its dots turned into underscores ("17.2" becomes "17_2"), and
            // the locale has its underscores turned into hyphens ("en_US" becomes "en-US").
            cached = "VavoriZoz/1.0 (" + deviceVersionString() + "; U; CPU " + kSystemName + " " +
                     replacedAll(UIDevice::currentDevice()->systemVersion(), '.', '_') + "; " +
                     replacedAll(NSLocale::currentLocale()->localeIdentifier(), '_', '-') + ") " +
                     infoText("CFBundleName") + "/" + infoText("CFBundleVersion");
        }
        return *cached;
    });
}

std::string ZADCSIConfiguration::deviceVersionString() {
    return deviceVersionStringForMachine(ZADDevice::deviceSubmodel());
}

std::string ZADCSIConfiguration::deviceVersionStringForMachine(const std::string& machine) {
    if (machine.empty()) {
        return "Unknown";
    }
    // The commas are replaced before the slash goes in: "Abc10,3" becomes "Abc10.3" and then
    // "Abc/10.3". A name without digits gets no slash, and one starting with a digit gets a
    // leading "/".
    std::string version = replacedAll(machine, ',', '.');
    const auto digit = std::find_if(version.begin(), version.end(),
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
    if (digit != version.end()) {
        version.insert(digit, '/');
    }
    return version;
}
