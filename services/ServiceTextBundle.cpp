/*
 * Picks where a service's texts come from. wantedLanguage cuts the first preferred language down
 * to its code plus any script. bundleNamed uses that to choose the service bundle's .lproj folder,
 * else the bare code's folder, else the bundle root, else the main bundle. localizedString then
 * looks a key up there and afterwards in the main bundle.
 */
#include "services/ServiceTextBundle.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSString.h"

#include <algorithm>
#include <cctype>

std::string ServiceTextBundle::wantedLanguage() {
    auto languages = NSLocale::preferredLanguages();
    if (languages.empty() || languages.front().empty()) {
        return "en";
    }
    // "zh-Hans-CN" gives zh, Hans and CN; a region part is never kept.
    auto parts = NSString::componentsSeparatedByString(languages.front(), "-");
    std::string language = parts[0];
    // A script code is the one subtag of four letters ("Hans"); a region has two letters
    // or three digits.
    if (parts.size() > 1 && parts[1].size() == 4 &&
        std::all_of(parts[1].begin(), parts[1].end(),
                    [](unsigned char c) { return std::isalpha(c); })) {
        language += "-" + parts[1];
    }
    return language;
}

std::shared_ptr<NSBundle> ServiceTextBundle::bundleNamed(const std::string& name, bool localised) {
    auto main = NSBundle::mainBundle();
    const std::string path = main->pathForResourceOfType(name, "bundle");
    auto resources = path.empty() ? nullptr : NSBundle::bundleWithPath(path);
    if (resources && localised) {
        const auto available = resources->localizations();
        auto has = [&](const std::string& language) {
            return std::find(available.begin(), available.end(), language) != available.end();
        };
        std::string language = wantedLanguage();
        if (!has(language)) {
            // With no '-', substr keeps the whole code, so the check below just repeats the first.
            language = language.substr(0, language.find('-'));
        }
        if (has(language)) {
            if (auto folder = NSBundle::bundleWithPath(path + "/" + language + ".lproj")) {
                resources = folder;
            }
        }
    }
    return resources ? resources : main;
}

std::string ServiceTextBundle::localizedString(const NSBundle& bundle, const std::string& key,
                                               const std::string& defaultText) {
    const std::string text = bundle.localizedStringForKeyValueTable(key, defaultText, "");
    // The bundle's text becomes the default of the main bundle's lookup, so a key in the app's own
    // table wins.
    return NSBundle::mainBundle()->localizedStringForKeyValueTable(key, text, "");
}
