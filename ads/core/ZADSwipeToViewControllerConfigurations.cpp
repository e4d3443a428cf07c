#include "ads/core/ZADSwipeToViewControllerConfigurations.h"

#include "ads/base/ZADLogPrint.h"
#include "ads/signals/ZADSDKCoreRectDictionary.h"
#include "platform/foundation/NSError.h"

#include <algorithm>
#include <cmath>

namespace {

const PlistValue* memberOf(const PlistValue::Dictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

bool isNumber(const PlistValue* value) {
    return value &&
           (value->type() == PlistValue::Type::Integer || value->type() == PlistValue::Type::Real);
}

// A store item's identifier is a whole number; any other number names no product.
std::optional<std::string> productIDFrom(const PlistValue* value) {
    if (!isNumber(value)) {
        return std::nullopt;
    }
    const double number = value->doubleValue();
    if (value->type() == PlistValue::Type::Integer) {
        return std::to_string(value->integerValue());
    }
    if (std::isfinite(number) && number >= 0 && number < 9e15 && std::floor(number) == number) {
        return std::to_string(static_cast<int64_t>(number));
    }
    return std::nullopt;
}

std::optional<std::vector<CGRect>> rectanglesFrom(const PlistValue* value) {
    if (!value || !value->array()) {
        return std::nullopt;
    }
    std::vector<CGRect> rectangles;
    size_t skipped = 0;
    for (const PlistValue& entry : *value->array()) {
        std::shared_ptr<NSError> error;
        CGRect rectangle = CGRectZero;
        if (entry.dictionary()) {
            rectangle = ZADCGRectFromSDKCoreRectDictionary(*entry.dictionary(), &error);
        }
        if (!entry.dictionary() || error) {
            ++skipped;
            continue;
        }
        rectangles.push_back(rectangle);
    }
    // One line however many a response holds.
    if (skipped > 0) {
        ZADLogPrint("Skipping %@ swipeable rectangles that are not dictionaries of numbers.",
                    skipped);
    }
    if (rectangles.empty()) {
        return std::nullopt;
    }
    return rectangles;
}

} // namespace

std::shared_ptr<ZADSwipeToViewControllerConfigurations>
ZADSwipeToViewControllerConfigurations::initWithSwipeConfigurations(
    const PlistValue::Dictionary& configurations) {
    auto made = make<ZADSwipeToViewControllerConfigurations>();
    made->swipeableInAppStoreProductID_ =
        productIDFrom(memberOf(configurations, "app_store_product_id"));
    made->swipeableRectangles_ = rectanglesFrom(memberOf(configurations, "swipeable_rectangles"));
    if (const auto* metadata = memberOf(configurations, "swipe_event_creative_metadata");
        metadata && metadata->dictionary()) {
        made->swipeEventCreativeMetadata_ = *metadata->dictionary();
    }
    if (const auto* duration = memberOf(configurations, "swipe_animation_transition_duration");
        isNumber(duration) && duration->doubleValue() > 0 &&
        std::isfinite(duration->doubleValue())) {
        made->swipeAnimationTransitionDuration_ =
            std::min(duration->doubleValue(), kMaximumTransitionDuration);
    }
    return made;
}
