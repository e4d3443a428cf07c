#include "ads/base/ZADBoundedSetting.h"

#include "ads/base/ZADBaseResetStage.h"
#include "ads/base/ZADLogPrint.h"
#include "ads/base/ZADStringFromDouble.h"
#include "platform/base/ProcessResets.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace {

struct LoggedBoundedSettings {
    std::mutex mutex;
    // The last value logged for each setting; a setting is a handful of known keys.
    std::map<std::string, double> lastLogged;
};

LoggedBoundedSettings& loggedBoundedSettings() {
    static LoggedBoundedSettings logged;
    return logged;
}

const ProcessResets::Registration kZADBoundedSettingReset(kZADBaseResetStage, [] {
    auto& logged = loggedBoundedSettings();
    std::lock_guard lock(logged.mutex);
    logged.lastLogged.clear();
});

// Whether `value` of `key` was not the last one logged for it (a value that is not a
// number counts as the same as the last one that was not).
bool firstTimeLogged(const char* key, double value) {
    auto& logged = loggedBoundedSettings();
    std::lock_guard lock(logged.mutex);
    auto [found, added] = logged.lastLogged.emplace(key, value);
    if (added) {
        return true;
    }
    const bool same = found->second == value || (std::isnan(found->second) && std::isnan(value));
    found->second = value;
    return !same;
}

} // namespace

double ZADBoundedSetting(const char* key, double value, double fallback, double minimum,
                         double maximum) {
    double used = value;
    if (std::isnan(value)) {
        used = fallback;
    } else if (value < minimum) {
        used = minimum;
    } else if (value > maximum) {
        used = maximum;
    }
    if (used != value && firstTimeLogged(key, value)) {
        ZADLogPrint("The server's setting %@ of %@ is out of bounds; %@ is used.", key,
                    std::isnan(value) ? std::string("a value that is not a number")
                                      : ZADStringFromDouble(value),
                    ZADStringFromDouble(used));
    }
    return used;
}
