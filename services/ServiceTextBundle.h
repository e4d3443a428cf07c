// The texts of a service that ships its own resource bundle inside the app
// ("RatePrompt.bundle", "Settings.bundle"): the bundle's folder for the user's first
// preferred language, with the app's own string table above it, so an app can reword any
// text without touching the service's bundle.
#pragma once

#include <memory>
#include <string>

class NSBundle;

class ServiceTextBundle {
public:
    // The language the texts are wanted in: the first preferred language's code, with its
    // script when it names one ("zh-Hans-CN" -> "zh-Hans", "pt-BR" -> "pt"); "en" when the
    // user prefers none.
    static std::string wantedLanguage();
    // The main bundle's "<name>.bundle" at its localisation for wantedLanguage(), or for its
    // language code alone ("zh-Hans" -> "zh"), else at its root; with `localised` false, its
    // root. The main bundle itself when the app has no such bundle.
    static std::shared_ptr<NSBundle> bundleNamed(const std::string& name, bool localised);
    // The key's text in `bundle` (else `defaultText`), unless the main bundle has the key.
    static std::string localizedString(const NSBundle& bundle, const std::string& key,
                                       const std::string& defaultText);
};
