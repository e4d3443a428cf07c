// The texts of the settings screen and of the feedback mail, from the app's
// "Settings.bundle" in the user's first preferred language (chosen once per process:
// a change of language shows at the next start); the app's own string table wins.
#pragma once

#include <string>

class SettingsLocalizeUtil {
public:
    static std::string localizedStringForKeyWithDefault(const std::string& key,
                                                        const std::string& defaultText);
    // Forgets the chosen bundle (between tests).
    static void resetForTesting();
};
