/*
 * Turns the server's attribution dictionary into a badge description and downloads its icons.
 * initWithDictionary reads text, size, colours, icons and durations, and puts a default wherever a
 * value is missing or unusable. loadAssetsWithCompletionHandler then starts one download per icon,
 * and each download reports back through iconDidLoad. A generation counter ties every download to
 * the round that started it, so answers from an earlier round are dropped; a null
 * completionHandler_ marks a round that has already ended. The handler is always posted to the
 * main queue rather than called directly.
 */
#include "ads/formats/native/ZADNativeAdAttribution.h"

#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIColor.h"

#include <algorithm>

namespace {

// {"r", "g", "b"} from 0 to 255 and an optional "a" from 0 to 1; nothing when any of the
// three components is missing.
std::shared_ptr<UIColor> attributionColor(const PlistValue::Dictionary& attribution,
                                          const std::string& key) {
    // A "text_color" or "bg_color" that is not a dictionary gives nothing, so the caller keeps its
    // own default colour.
    const auto* color = ZADObjectValidation::zad_objectForKeyIfIsKindOfClass(
        attribution, key, ZADObjectValidation::Class::Dictionary);
    if (!color) {
        return nullptr;
    }
    const auto& components = *color->dictionary();
    double values[3];
    const char* names[3] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i) {
        const auto* value = ZADObjectValidation::zad_objectForKeyIfIsKindOfClass(
            components, names[i], ZADObjectValidation::Class::Number);
        if (!value) {
            return nullptr;
        }
        // Each channel is divided by 255 and clamped. For example, r = 51 gives 0.2, r = 300 gives
        // 1.0 and r = -5 gives 0.0.
        values[i] = std::clamp(value->doubleValue() / 255.0, 0.0, 1.0);
    }
    const auto* alpha = ZADObjectValidation::zad_objectForKeyIfIsKindOfClass(
        components, "a", ZADObjectValidation::Class::Number);
    // Alpha is already on the 0 to 1 scale, so it is only clamped: a = 1.5 gives 1.0, and a
    // missing or non-number "a" gives full opacity.
    return UIColor::colorWithRedGreenBlueAlpha(
        values[0], values[1], values[2], alpha ? std::clamp(alpha->doubleValue(), 0.0, 1.0) : 1.0);
}

// Milliseconds to seconds; too short or missing gives the default.
double attributionDuration(const PlistValue::Dictionary& attribution, const std::string& key,
                           double fallback) {
    const auto* value = ZADObjectValidation::zad_objectForKeyIfIsKindOfClass(
        attribution, key, ZADObjectValidation::Class::Number);
    // A missing value becomes 0, which is below the minimum, so it takes the fallback like any
    // value that is too short. For example, 20 ms is 0.02 s, below 0.05, so the default stands;
    // 300 ms gives 0.3 s.
    const double seconds = value ? value->doubleValue() / 1000.0 : 0;
    return seconds < ZADNativeAdAttribution::kMinimumDuration ? fallback : seconds;
}

} // namespace

std::shared_ptr<ZADNativeAdAttribution>
ZADNativeAdAttribution::initWithDictionary(const PlistValue& attribution) {
    auto result = make<ZADNativeAdAttribution>();
    // A value that is not a dictionary reads as this empty one, so every field takes its default.
    static const PlistValue::Dictionary kEmpty;
    const auto& dictionary = attribution.dictionary() ? *attribution.dictionary() : kEmpty;

    if (const auto* text = ZADObjectValidation::zad_objectForKeyIfIsKindOfClass(
            dictionary, "text", ZADObjectValidation::Class::String)) {
        // Without a string "text", text_ stays unset, and the badge view then shows an empty
        // label.
        result->text_ = *text->string();
    }
    double textSize = kDefaultTextSize;
    if (const auto* size = ZADObjectValidation::zad_objectForKeyIfIsKindOfClass(
            dictionary, "text_size", ZADObjectValidation::Class::Number)) {
        // A size that is not positive shows nothing; the default stands instead.
        if (size->doubleValue() > 0) {
            // For example, 100 becomes 72 and 14 stays 14; a size of 0 or -3 keeps the default of
            // 12.
            textSize = std::min(size->doubleValue(), kMaximumTextSize);
        }
    }
    result->font_ = UIFont::systemFontOfSize(textSize);
    result->textColor_ = attributionColor(dictionary, "text_color");
    if (!result->textColor_) {
        result->textColor_ =
            UIColor::colorWithRedGreenBlueAlpha(12 / 255.0, 174 / 255.0, 206 / 255.0, 1);
    }
    result->backgroundColor_ = attributionColor(dictionary, "bg_color");
    if (!result->backgroundColor_) {
        result->backgroundColor_ = UIColor::colorWithRedGreenBlueAlpha(0.8, 0.8, 0.8, 1);
    }

    // Every icon of "images"; the single "image" only when there is no "images" list.
    auto everyImage = ZADNativeAdImageAdLoaderOptions::init();
    everyImage->setShouldRequestMultipleImages(true);
    if (const auto images = dictionary.find("images"); images != dictionary.end()) {
        // A malformed list gives no icons rather than falling back to "image".
        const auto* list = images->second.array();
        // If "images" is not an array, or the parser gives nullopt for it, iconsToLoad_ stays
        // empty and "image" is not consulted.
        if (auto icons = list ? ZADNativeAdImage::nativeAdImagesFromImageConfigurationArrayOptions(
                                    *list, everyImage)
                              : std::nullopt) {
            result->iconsToLoad_ = std::move(*icons);
        }
    } else if (auto icon = ZADNativeAdImage::initWithDictionary(
                   dictionary.count("image") ? dictionary.at("image") : PlistValue())) {
        // The icon is added only when initWithDictionary gives one back. A missing "image" key is
        // passed on as an empty PlistValue.
        result->iconsToLoad_.push_back(std::move(icon));
    }

    result->iconAnimationDuration_ =
        attributionDuration(dictionary, "animation_ms", kDefaultIconAnimationDuration);
    result->iconPresentationDuration_ =
        attributionDuration(dictionary, "presentation_ms", kDefaultIconPresentationDuration);
    return result;
}

// Each call starts a new round. Raising the generation makes any callbacks still outstanding from
// an earlier round fail the check in iconDidLoad.
void ZADNativeAdAttribution::loadAssetsWithCompletionHandler(CompletionHandler handler) {
    // A null handler becomes a no-op, so the later call on the main queue needs no null check.
    if (!handler) {
        handler = [](std::shared_ptr<NSError>) {};
    }
    const uint64_t generation = ++loadGeneration_;
    // With no icons there is nothing to wait for, so success is posted at once. completionHandler_
    // is cleared so that no stored handler from an earlier round can still fire.
    if (iconsToLoad_.empty()) {
        completionHandler_ = nullptr;
        dispatch_async(dispatch_get_main_queue(), [handler] { handler(nullptr); });
        return;
    }
    completionHandler_ = std::move(handler);
    // loadedIcons_ is refilled in completion order. icons_ keeps the previous round's icons until
    // this round fully succeeds.
    loadedIcons_.clear();
    for (const auto& icon : iconsToLoad_) {
        // Each callback holds a strong reference to the attribution, which keeps it alive until
        // its downloads answer. Each callback also carries its own round number and icon.
        icon->loadImageWithCompletionHandler([self = self<ZADNativeAdAttribution>(), generation,
                                              icon](std::shared_ptr<NSError> error) {
            self->iconDidLoad(generation, icon, std::move(error));
        });
    }
}

void ZADNativeAdAttribution::iconDidLoad(uint64_t generation,
                                         const std::shared_ptr<ZADNativeAdImage>& icon,
                                         std::shared_ptr<NSError> error) {
    // For example, after a second call starts round 2, a round-1 callback sees 1 != 2 and returns.
    // Once a failure has ended a round, that round's remaining callbacks find completionHandler_
    // null.
    if (generation != loadGeneration_ || !completionHandler_) {
        return; // an earlier round, or one that already ended
    }
    if (!error) {
        loadedIcons_.push_back(icon);
        // With three icons, the first two successes only add to loadedIcons_; the third copies all
        // three into icons_ and finishes the round.
        if (loadedIcons_.size() < iconsToLoad_.size()) {
            return;
        }
        icons_ = loadedIcons_;
    }
    // A turn of its own, as every handler of this class gets, rather than inside the
    // download's callback.
    auto handler = std::move(completionHandler_);
    // A moved-from std::function is left in an unspecified state, so it is set to null explicitly.
    // That null is what ends the round: after the first error, later callbacks of the same round
    // stop at the check above.
    completionHandler_ = nullptr;
    dispatch_async(dispatch_get_main_queue(),
                   [handler = std::move(handler), error = std::move(error)] { handler(error); });
}
