/*
 * Works out the current locale and the preferred languages, either from an installed override or
 * from the POSIX locale environment variables. The override sits behind one mutex and is copied
 * out under it, so readers work on a snapshot while setOverride and clearOverride replace it. An
 * empty identifier from the environment falls back to en_US.
 */
#include "platform/foundation/NSLocale.h"

#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSString.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

struct Override {
    std::string identifier;
    std::vector<std::string> languages;
};

std::mutex& overrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<Override>& installedOverride() {
    static std::optional<Override> value;
    return value;
}

std::optional<Override> currentOverride() {
    // Returns a copy, so the caller can use it after the lock is released.
    std::lock_guard lock(overrideMutex());
    return installedOverride();
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "de_DE.UTF-8@euro" -> "de_DE"; "en-US" -> "en_US"; "C", "POSIX" and "" -> "".
std::string identifierFromPosix(std::string name) {
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        return "";
    }
    return NSString::stringByReplacingOccurrencesOfStringWithString(name, "-", "_");
}

// The identifier the environment asks for, the first variable that is set deciding.
std::string environmentIdentifier() {
    // The first non-empty variable decides, even when it names C or POSIX: LC_ALL=C with
    // LANG=de_DE gives "", and so the default en_US rather than de_DE.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = environment(variable);
        if (!value.empty()) {
            return identifierFromPosix(value);
        }
    }
    return "";
}

std::string identifierOrDefault(const std::string& identifier) {
    return identifier.empty() ? "en_US" : identifier;
}

std::string languageFromIdentifier(const std::string& identifier) {
    return NSString::stringByReplacingOccurrencesOfStringWithString(identifier, "_", "-");
}

} // namespace

NSLocale::NSLocale(const std::string& identifier) : identifier_(identifier) {
    // "zh_Hans_CN" gives language zh, script Hans and country CN. "en_US_POSIX" gives en and US,
    // and the last part is ignored because the country is already set.
    auto parts = NSString::componentsSeparatedByString(identifier, "_");
    language_ = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        // A four-letter part is a script ("Hans"); the region follows it.
        if (parts[i].size() == 4 && script_.empty() && country_.empty()) {
            script_ = parts[i];
        } else if (country_.empty()) {
            country_ = parts[i];
        }
    }
}

std::shared_ptr<NSLocale> NSLocale::currentLocale() {
    auto override = currentOverride();
    std::string identifier = override ? override->identifier : environmentIdentifier();
    return make<NSLocale>(identifierOrDefault(identifier));
}

std::vector<std::string> NSLocale::preferredLanguages() {
    // An override's languages are returned exactly as given, even when the list is empty.
    if (auto override = currentOverride()) {
        return override->languages;
    }
    std::vector<std::string> languages;
    // LANGUAGE lists the languages in order ("de:en"); it only counts with a real locale.
    std::string identifier = environmentIdentifier();
    // With LANGUAGE="de:en" and LANG=fr_FR this gives ["de", "en"]; an entry such as "C" becomes
    // empty and is dropped.
    if (!identifier.empty()) {
        for (const auto& entry :
             NSString::componentsSeparatedByString(environment("LANGUAGE"), ":")) {
            std::string language = languageFromIdentifier(identifierFromPosix(entry));
            if (!language.empty()) {
                languages.push_back(language);
            }
        }
    }
    if (languages.empty()) {
        // When no entries remain, the locale itself is the language: de_DE gives "de-DE", and no
        // locale at all gives "en-US".
        languages.push_back(languageFromIdentifier(identifierOrDefault(identifier)));
    }
    return languages;
}

void NSLocale::setOverride(std::string localeIdentifier,
                           std::vector<std::string> preferredLanguages) {
    std::lock_guard lock(overrideMutex());
    installedOverride() = Override{std::move(localeIdentifier), std::move(preferredLanguages)};
}

void NSLocale::clearOverride() {
    std::lock_guard lock(overrideMutex());
    installedOverride().reset();
}

namespace {
// Registers NSLocale::resetForTesting to run at the Foundation stage of the process resets.
const ProcessResets::Registration kNSLocaleReset(ProcessResets::Stage::Foundation,
                                                 &NSLocale::resetForTesting);
} // namespace
