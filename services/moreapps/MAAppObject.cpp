/*
 * Turns one element of the store service's "results" into an MAAppObject, reading each field
 * through StoreLookupService's typed accessors so that a missing or mistyped field falls back to
 * zero, empty or none. Compatibility is decided here, once, against the running device: the app's
 * minimum system version must not be above the device's, and fitsDevice must accept the
 * screenshots listed for the device's idiom.
 */
#include "services/moreapps/MAAppObject.h"

#include "platform/foundation/NSString.h"
#include "platform/uikit/UIDevice.h"
#include "services/storelookup/StoreLookupService.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {
using Field = StoreLookupService;

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Whether the store's screenshots say the app runs on the device: a universal app runs
// everywhere; a tablet runs phone apps too; a phone needs phone screenshots.
bool fitsDevice(const nlohmann::json& result, bool universal) {
    if (universal) {
        return true;
    }
    // Phone screenshots are listed under "screenshotUrls"; a tablet also accepts
    // "ipadScreenshotUrls".
    const bool phoneShots = !Field::stringsField(result, "screenshotUrls").empty();
    switch (UIDevice::currentDevice()->userInterfaceIdiom()) {
    case UIUserInterfaceIdiom::Pad:
        return phoneShots || !Field::stringsField(result, "ipadScreenshotUrls").empty();
    case UIUserInterfaceIdiom::Phone:
        return phoneShots;
    // Any other idiom is accepted without looking at screenshots.
    default:
        return true;
    }
}
} // namespace

std::shared_ptr<MAAppObject> MAAppObject::initWithResult(const nlohmann::json& result) {
    // Artist records and every other kind give null, so callers can skip them with one check.
    if (Field::stringField(result, "kind") != "software") {
        return nullptr;
    }
    auto app = make<MAAppObject>();
    // A missing store identifier leaves 0, which is then also this object's hash and equality key.
    app->appId_ = Field::integerField(result, "trackId").value_or(0);
    app->bundleId_ = Field::stringField(result, "bundleId").value_or("");
    app->name_ = Field::stringField(result, "trackName").value_or("");
    auto genres = Field::stringsField(result, "genres");
    if (!genres.empty()) {
        app->genre_ = genres.front();
    }
    app->formattedPrice_ =
        NSString::uppercaseString(Field::stringField(result, "formattedPrice").value_or(""));
    app->iconURL_ = Field::stringField(result, "artworkUrl100").value_or("");
    if (app->iconURL_.empty()) {
        app->iconURL_ = Field::stringField(result, "artworkUrl512").value_or("");
    }
    app->userRating_ = Field::numberField(result, "averageUserRating").value_or(0);
    app->userRatingCount_ = Field::integerField(result, "userRatingCount").value_or(0);
    app->minimumOsVersion_ = Field::stringField(result, "minimumOsVersion").value_or("");
    app->isUniversal_ = contains(Field::stringsField(result, "features"), "iosUniversal");
    // A missing minimum counts as met.
    const bool systemIsRecentEnough =
        NSString::compareOptions(app->minimumOsVersion_, UIDevice::currentDevice()->systemVersion(),
                                 NSNumericSearch) != NSOrderedDescending;
    app->isCompatible_ = systemIsRecentEnough && fitsDevice(result, app->isUniversal_);
    return app;
}

// Only another MAAppObject can be equal, and then by store identifier alone.
bool MAAppObject::isEqual(const NSObject& other) const {
    const auto* app = dynamic_cast<const MAAppObject*>(&other);
    return app && isEqualToAppObject(*app);
}

std::string MAAppObject::description() const {
    return "<MAAppObject " + std::to_string(appId_) + " " + name_ + ">";
}
