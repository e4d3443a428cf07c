#include "ads/base/ZADBoundedSetting.h"

#include "ads/base/ZADBaseResetStage.h"
#include "ads/base/ZADLogPrint.h"
#include "ads/base/ZADStringFromDouble.h"
#include "platform/base/Locked.h"
#include "platform/base/ProcessResets.h"

#include <cmath>
#include <map>
#include <string>

namespace {

using LastLogged = std::map<std::string, double>;

// The last value logged for each setting; a setting is a handful of known keys.
Locked<LastLogged>& loggedBoundedSettings() {
    static Locked<LastLogged> logged;
    return logged;
}

const ProcessResets::Registration kZADBoundedSettingReset(kZADBaseResetStage, [] {
    loggedBoundedSettings().store({});
});

// Whether `value` of `key` was not the last one logged for it (a value that is not a
// number counts as the same as the last one that was not).
bool firstTimeLogged(const char* key, double value) {
    return loggedBoundedSettings().withLock([&](LastLogged& lastLogged) {
        auto [found, added] = lastLogged.emplace(key, value);
        if (added) {
            return true;
        }
        const bool same =
            found->second == value || (std::isnan(found->second) && std::isnan(value));
        found->second = value;
        return !same;
    });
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
