/*
 * Adds search-ad styling to the base request: a query, colours, font, header size, border and
 * channel settings, and a call-button shade. threadSafeParameters flattens these into a nested
 * "search" dictionary of strings: colours as "#rrggbb", the two enumerations as names and the
 * sizes as decimal text. readParameters turns that dictionary back into fields, and copyFieldsTo
 * copies them one by one. The two background setters keep the background to one solid colour or
 * one gradient pair.
 */
#include "ads/core/public/ZADSearchRequest.h"

#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "ads/base/ZADColorFromHexString.h"
#include "platform/uikit/UIColor.h"

#include <array>
#include <cstdio>

using Kind = ZADObjectValidation::Class;
using ZADObjectValidation::zad_objectForKeyIfIsKindOfClass;

namespace {

constexpr const char* kSearchKey = "search";
// Indexed by the enumerations' values.
constexpr std::array<const char*, 4> kBorderTypeNames{"none", "dashed", "dotted", "solid"};
constexpr std::array<const char*, 3> kCallButtonColorNames{"light", "medium", "dark"};

// Exact, case-sensitive lookup that returns the first matching position. "Solid" or an unknown
// name gives nothing.
template <size_t N>
std::optional<unsigned long> indexOfName(const std::array<const char*, N>& names,
                                         const std::string& name) {
    for (size_t index = 0; index < N; ++index) {
        if (name == names[index]) {
            return index;
        }
    }
    return std::nullopt;
}

} // namespace

std::string ZADSearchRequest::colorText(const UIColor& color) {
    // A colour with a pattern image is written as "#000000". Otherwise components are scaled and
    // truncated, so 0.5 gives 127, written "7f".
    const bool plain = !color.patternImage();
    const auto byte = [plain](double component) {
        return plain ? static_cast<unsigned>(component * 255.0) : 0u;
    };
    // Room for "#", three two-digit hex bytes and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(color.red()), byte(color.green()),
                  byte(color.blue()));
    return text;
}

void ZADSearchRequest::setBackgroundSolid(std::shared_ptr<UIColor> color) {
    backgroundColor_ = std::move(color);
    gradientFrom_ = nullptr;
    gradientTo_ = nullptr;
}

void ZADSearchRequest::setBackgroundGradientFromToColor(std::shared_ptr<UIColor> from,
                                                        std::shared_ptr<UIColor> to) {
    // When either end is missing nothing changes, so an existing solid colour or gradient stays.
    if (!from || !to) {
        return;
    }
    backgroundColor_ = nullptr;
    gradientFrom_ = std::move(from);
    gradientTo_ = std::move(to);
}

PlistValue::Dictionary ZADSearchRequest::threadSafeParameters() const {
    PlistValue::Dictionary search;
    const auto putText = [&](const char* key, const std::optional<std::string>& text) {
        if (text) {
            search[key] = *text;
        }
    };
    const auto putColor = [&](const char* key, const std::shared_ptr<UIColor>& color) {
        if (color) {
            search[key] = colorText(*color);
        }
    };
    putText("q", query_);
    putColor("bgcolor", backgroundColor_);
    putColor("gradientfrom", gradientFrom_);
    putColor("gradientto", gradientTo_);
    putColor("hcolor", headerColor_);
    putColor("dcolor", descriptionTextColor_);
    putColor("acolor", anchorTextColor_);
    putText("font", fontFamily_);
    // Header size and border thickness are always sent, even at 0. Enumeration values past the end
    // of the name tables send no key.
    search["headersize"] = std::to_string(headerTextSize_);
    putColor("bcolor", borderColor_);
    if (borderType_ < kBorderTypeNames.size()) {
        search["btype"] = kBorderTypeNames[borderType_];
    }
    search["bthick"] = std::to_string(borderThickness_);
    putText("channel", customChannels_);
    if (callButtonColor_ < kCallButtonColorNames.size()) {
        search["callbuttoncolor"] = kCallButtonColorNames[callButtonColor_];
    }
    // The base parameters come first, so this nested dictionary replaces any "search" entry they
    // hold.
    auto parameters = ZADRequest::threadSafeParameters();
    parameters[kSearchKey] = std::move(search);
    return parameters;
}

void ZADSearchRequest::readParameters(const PlistValue::Dictionary& parameters) {
    ZADRequest::readParameters(parameters);
    const auto* stored = zad_objectForKeyIfIsKindOfClass(parameters, kSearchKey, Kind::Dictionary);
    if (!stored) {
        return;
    }
    const auto& search = *stored->dictionary();
    const auto text = [&](const char* key) -> const std::string* {
        const auto* value = zad_objectForKeyIfIsKindOfClass(search, key, Kind::String);
        return value ? value->string() : nullptr;
    };
    const auto color = [&](const char* key) -> std::shared_ptr<UIColor> {
        const auto* value = text(key);
        return value ? ZADColorFromHexString(*value) : nullptr;
    };
    const auto number = [&](const char* key, unsigned long& field) {
        if (const auto* value = text(key)) {
            // "14" becomes 14 through PlistValue's integer conversion of the text.
            field = static_cast<unsigned long>(PlistValue(*value).integerValue());
        }
    };
    if (const auto* query = text("q")) {
        query_ = *query;
    }
    // Colours are always reassigned, so a missing or non-string key clears the field. Absent text
    // fields and numbers keep their old value.
    backgroundColor_ = color("bgcolor");
    gradientFrom_ = color("gradientfrom");
    gradientTo_ = color("gradientto");
    headerColor_ = color("hcolor");
    anchorTextColor_ = color("acolor");
    borderColor_ = color("bcolor");
    descriptionTextColor_ = color("dcolor");
    if (const auto* family = text("font")) {
        fontFamily_ = *family;
    }
    number("headersize", headerTextSize_);
    if (const auto* type = text("btype")) {
        // An unrecognised name sets None rather than leaving the old value.
        borderType_ = indexOfName(kBorderTypeNames, *type).value_or(None);
    }
    number("bthick", borderThickness_);
    if (const auto* channels = text("channel")) {
        customChannels_ = *channels;
    }
    if (const auto* shade = text("callbuttoncolor")) {
        // In the same way, an unknown shade becomes Light.
        callButtonColor_ = indexOfName(kCallButtonColorNames, *shade).value_or(Light);
    }
}

void ZADSearchRequest::copyFieldsTo(ZADRequest& copy) const {
    ZADRequest::copyFieldsTo(copy);
    // The cast relies on the copy being of this object's class, as emptyOfSameClass provides.
    auto& same = static_cast<ZADSearchRequest&>(copy);
    same.setQuery(query_);
    // The solid colour and the gradient are copied as they stand, without the background setters
    // that clear one another.
    same.setBackgroundColor(backgroundColor_);
    same.setGradientFrom(gradientFrom_);
    same.setGradientTo(gradientTo_);
    same.setHeaderColor(headerColor_);
    same.setDescriptionTextColor(descriptionTextColor_);
    same.setAnchorTextColor(anchorTextColor_);
    same.setFontFamily(fontFamily_);
    same.setHeaderTextSize(headerTextSize_);
    same.setBorderColor(borderColor_);
    same.setBorderType(borderType_);
    same.setBorderThickness(borderThickness_);
    same.setCustomChannels(customChannels_);
    same.setCallButtonColor(callButtonColor_);
}
