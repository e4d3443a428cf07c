// The small "ad" badge a native ad must show, as the server describes it: text, font,
// colours and icons that take turns, with how long each icon shows and how long the
// change to the next takes. Missing or unusable values take the defaults; icons come from
// image objects (at most ZADNativeAdImage::kMaximumImageCount) and are downloaded by
// loadAssetsWithCompletionHandler. Main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSError;
class UIColor;
class UIFont;
class ZADNativeAdImage;

class ZADNativeAdAttribution : public NSObject {
    NS_OBJECT(ZADNativeAdAttribution)
public:
    using CompletionHandler = std::function<void(std::shared_ptr<NSError> error)>;

    static constexpr double kDefaultTextSize = 12;
    // The largest text size taken from the server; a larger one is cut to it, so that a
    // hostile size cannot make a badge bigger than any ad view.
    static constexpr double kMaximumTextSize = 72;
    static constexpr double kDefaultIconAnimationDuration = 1.0;
    static constexpr double kDefaultIconPresentationDuration = 4.0;
    // Shorter durations (and missing ones) take the defaults.
    static constexpr double kMinimumDuration = 0.05;

    // An attribution object, or the defaults for anything else (nil included).
    static std::shared_ptr<ZADNativeAdAttribution>
    initWithDictionary(const PlistValue& attribution);

    const std::optional<std::string>& text() const { return text_; }
    const std::shared_ptr<UIFont>& font() const { return font_; }
    const std::shared_ptr<UIColor>& textColor() const { return textColor_; }
    const std::shared_ptr<UIColor>& backgroundColor() const { return backgroundColor_; }
    // The icons that loaded, in the order their downloads completed; empty until all did.
    const std::vector<std::shared_ptr<ZADNativeAdImage>>& icons() const { return icons_; }
    double iconPresentationDuration() const { return iconPresentationDuration_; }
    double iconAnimationDuration() const { return iconAnimationDuration_; }
    // The icon images still to load.
    const std::vector<std::shared_ptr<ZADNativeAdImage>>& iconsToLoad() const {
        return iconsToLoad_;
    }

    // Downloads every icon; the handler runs once, later on the main queue: with no error
    // when all loaded (icons() then holds them), with the first failure's error otherwise.
    // A new call starts over; results of an earlier call then count for nothing.
    void loadAssetsWithCompletionHandler(CompletionHandler handler);

protected:
    ZADNativeAdAttribution() = default;

private:
    void iconDidLoad(uint64_t generation, const std::shared_ptr<ZADNativeAdImage>& icon,
                     std::shared_ptr<NSError> error);

    std::optional<std::string> text_;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIColor> textColor_;
    std::shared_ptr<UIColor> backgroundColor_;
    std::vector<std::shared_ptr<ZADNativeAdImage>> icons_;
    double iconPresentationDuration_ = kDefaultIconPresentationDuration;
    double iconAnimationDuration_ = kDefaultIconAnimationDuration;
    std::vector<std::shared_ptr<ZADNativeAdImage>> iconsToLoad_;
    std::vector<std::shared_ptr<ZADNativeAdImage>> loadedIcons_;
    CompletionHandler completionHandler_;
    uint64_t loadGeneration_ = 0;
};
