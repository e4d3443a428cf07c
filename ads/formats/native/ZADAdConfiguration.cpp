/*
 * Collects the ad loader option objects an application passes, keeping a copy of the first one of
 * each class. Non-options and repeats are logged publicly and skipped.
 */
#include "ads/formats/native/ZADAdConfiguration.h"

#include "ads/base/ZADLogger.h"
#include "platform/foundation/NSString.h"

std::shared_ptr<ZADAdConfiguration>
ZADAdConfiguration::initWithOptions(const std::vector<std::shared_ptr<NSObject>>& options) {
    Options taken;
    for (const auto& object : options) {
        const auto option = std::dynamic_pointer_cast<ZADAdLoaderOptions>(object);
        if (!option) {
            ZADLogger::sharedInstance()->logPublicMessage(NSString::stringWithFormat(
                "Invalid ad loader option will be ignored (%@).", NSDescription(object)));
            continue;
        }
        const std::string className = option->className();
        // The first object of a class wins; later ones of that class are ignored, even if they
        // differ.
        if (taken.contains(className)) {
            ZADLogger::sharedInstance()->logPublicMessage(NSString::stringWithFormat(
                "Options already provided for %@. Ignoring option object (%@).", className,
                NSDescription(object)));
            continue;
        }
        // A copy is stored, so later changes to the application's object do not reach this
        // configuration.
        taken.emplace(className, option->copy());
    }
    // No accepted option gives nullopt rather than an empty map.
    if (taken.empty())
        return make<ZADAdConfiguration>(std::nullopt);
    return make<ZADAdConfiguration>(std::move(taken));
}
