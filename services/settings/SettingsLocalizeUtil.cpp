/*
 * Looks up the texts of the settings screen in a bundle that is opened on first use and then kept
 * in a process-wide resettable singleton. The reset is registered with the services reset stage,
 * so each test starts with no cached bundle.
 */
#include "services/settings/SettingsLocalizeUtil.h"

#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/foundation/NSBundle.h"
#include "services/ServiceTextBundle.h"
#include "services/ServicesResetStage.h"

namespace {
ResettableSingleton<NSBundle>& stringsBundle() {
    static ResettableSingleton<NSBundle> bundle;
    return bundle;
}
} // namespace

std::string SettingsLocalizeUtil::localizedStringForKeyWithDefault(const std::string& key,
                                                                   const std::string& defaultText) {
    // The factory lambda runs only when no bundle is held, so the bundle is opened once and reused
    // until resetForTesting drops it.
    auto bundle =
        stringsBundle().instance([] { return ServiceTextBundle::bundleNamed("Settings", true); });
    return ServiceTextBundle::localizedString(*bundle, key, defaultText);
}

void SettingsLocalizeUtil::resetForTesting() {
    stringsBundle().reset();
}

namespace {
const ProcessResets::Registration
    kSettingsLocalizeUtilReset(kServicesResetStage, &SettingsLocalizeUtil::resetForTesting);
} // namespace
