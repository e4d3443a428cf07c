/*
 * Reads an ad's server dictionary into the ad's fields and keeps its click and impression tracking
 * URLs. The local helpers read entries leniently: a missing key or an entry of the wrong kind
 * yields nothing rather than failing. URLs pass through addOnce, which removes duplicates by their
 * full text and caps each list. They are pinged through the shared click tracker with caching off.
 * Impression lists are emptied as they are pinged, so each list fires once, while click URLs stay
 * for every click.
 */
#include "ads/core/ZADAd.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "ads/base/ZADOrientationMaskFromString.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADSwipeToViewControllerConfigurations.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

#include <algorithm>
#include <utility>

namespace {
using Dictionary = PlistValue::Dictionary;

const PlistValue* valueFor(const Dictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

std::string entryText(const Dictionary& dictionary, const char* key) {
    const auto* value = valueFor(dictionary, key);
    // Empty for a missing key or a value that is not text, so callers cannot tell either case from
    // an empty text.
    return value && value->string() ? *value->string() : std::string();
}

bool isNumber(const PlistValue& value) {
    // Booleans count as numbers here, so the numeric readers accept them too.
    return value.type() == PlistValue::Type::Integer || value.type() == PlistValue::Type::Real ||
           value.type() == PlistValue::Type::Boolean;
}

// What a number, a bool or a text says as a bool; nothing for other kinds.
std::optional<bool> entryBool(const Dictionary& dictionary, const char* key) {
    const auto* value = valueFor(dictionary, key);
    if (!value) {
        return std::nullopt;
    }
    // Text is read through NSString::boolValue before the numeric kinds are tried.
    if (value->string()) {
        return NSString::boolValue(*value->string());
    }
    if (isNumber(*value)) {
        return value->boolValue();
    }
    return std::nullopt;
}

// A number, or a text read as one; nothing for other kinds.
std::optional<double> doubleFor(const Dictionary& dictionary, const char* key) {
    const auto* value = valueFor(dictionary, key);
    if (value && value->string()) {
        return NSString::doubleValue(*value->string());
    }
    if (value && isNumber(*value)) {
        return value->doubleValue();
    }
    return std::nullopt;
}

// The URLs of an array's texts; other entries are skipped.
std::vector<std::shared_ptr<NSURL>> urlsFor(const Dictionary& dictionary, const char* key) {
    std::vector<std::shared_ptr<NSURL>> urls;
    const auto* value = valueFor(dictionary, key);
    if (!value || !value->array()) {
        return urls;
    }
    // Only the array's texts are read, and a text that makes no URL is skipped, so the result may
    // be shorter than the array.
    for (const auto& text : ZADObjectValidation::zad_stringsOf(*value->array())) {
        if (auto url = NSURL::URLWithString(text)) {
            urls.push_back(std::move(url));
        }
    }
    return urls;
}

// Adds each URL not already kept, as a set would, up to kMaximumTrackingURLs; the rest are
// dropped with one line naming the list and how many. Once the list is full the rest are
// only counted, so a hostile list costs at most the cap's comparisons per URL.
void addOnce(std::vector<std::shared_ptr<NSURL>>& kept,
             const std::vector<std::shared_ptr<NSURL>>& urls, const char* list) {
    size_t dropped = 0;
    for (const auto& url : urls) {
        // A null URL is skipped like a duplicate and is not counted as dropped.
        if (!url || std::any_of(kept.begin(), kept.end(), [&](const auto& old) {
                return old->absoluteString() == url->absoluteString();
            })) {
            continue;
        }
        // Duplicates are tested before the cap, so only new URLs beyond the cap count toward the
        // dropped total.
        if (kept.size() >= ZADAd::kMaximumTrackingURLs) {
            ++dropped;
            continue;
        }
        kept.push_back(url);
    }
    if (dropped > 0) {
        NSLog("ZADAd: only the first %@ %@ URLs are kept; %@ more dropped",
              std::to_string(ZADAd::kMaximumTrackingURLs), list, std::to_string(dropped));
    }
}

void track(const std::vector<std::shared_ptr<NSURL>>& urls) {
    if (urls.empty()) {
        return;
    }
    // The false argument turns the tracker's cache off for these pings.
    ZADClickTrackerCollection::sharedInstance()->trackURLsCacheEnabled(
        std::vector<ZADClickTrackerCollection::URLOrText>(urls.begin(), urls.end()), false);
}
} // namespace

ZADAd::ZADAd()
    : statistics_(ZADStatisticDictionary::initWithDelegate(ZADApplication::sharedInstance())) {}

void ZADAd::addClickURLsFromArray(const std::vector<std::shared_ptr<NSURL>>& urls) {
    addOnce(clickURLs_, urls, "click");
}

void ZADAd::addImpressionURLsFromArray(const std::vector<std::shared_ptr<NSURL>>& urls) {
    addOnce(impressionURLs_, urls, "impression");
}

void ZADAd::addManualImpressionURLsFromArray(const std::vector<std::shared_ptr<NSURL>>& urls) {
    addOnce(manualImpressionURLs_, urls, "manual impression");
}

void ZADAd::pingClickURLs() {
    // The click list is kept, so every click pings the same URLs again.
    track(clickURLs_);
}

void ZADAd::pingImpressionURLs() {
    // std::exchange empties the list before pinging, so a second call sends nothing until new
    // impression URLs are added.
    track(std::exchange(impressionURLs_, {}));
}

void ZADAd::pingManualImpressionURLs() {
    track(std::exchange(manualImpressionURLs_, {}));
}

void ZADAd::readDictionary(const Dictionary& dictionary) {
    // The HTML is used only with a base URL that parses. Otherwise ad_url is read instead, and
    // adHTML_ keeps whatever it held before.
    const std::string html = entryText(dictionary, "ad_html");
    auto baseURL = NSURL::URLWithString(entryText(dictionary, "ad_base_url"));
    if (!html.empty() && baseURL) {
        adHTML_ = html;
        adBaseURL_ = std::move(baseURL);
    } else {
        adURL_ = NSURL::URLWithString(entryText(dictionary, "ad_url"));
    }
    // ad_json fills adHTML_ only when no HTML is set, so ad_html with a valid base URL wins. The
    // JSON text is kept only if writing it succeeded.
    if (const auto* json = valueFor(dictionary, "ad_json");
        json && json->dictionary() && adHTML_.empty()) {
        auto text = ZADJSONAdditions::zad_JSONStringPretty(*json->dictionary(), false);
        if (!text.hasError()) {
            adHTML_ = std::move(text).value();
        }
    }
    if (const auto* adSize = valueFor(dictionary, "ad_size"); adSize && adSize->string()) {
        size_ = ZADAdSizeFromString(*adSize->string());
    }
    // A zero mask leaves the previous orientations in place.
    if (const uint64_t mask = ZADOrientationMaskFromString(entryText(dictionary, "orientation"))) {
        supportedOrientations_ = mask;
    }
    if (const auto* javaScript = valueFor(dictionary, "ad_is_javascript");
        javaScript && isNumber(*javaScript)) {
        hasAdNetworkJavaScript_ = javaScript->boolValue();
    }
    // The passback URL is read only while the JavaScript flag is set, whether by this dictionary
    // or by an earlier one.
    if (hasAdNetworkJavaScript_) {
        adNetworkPassbackURL_ = NSURL::URLWithString(entryText(dictionary, "ad_passback_url"));
    }
    if (const auto* dialog = valueFor(dictionary, "debug_dialog"); dialog && dialog->string()) {
        debugDialogString_ = *dialog->string();
    }
    if (const auto* activeView = valueFor(dictionary, "active_view");
        activeView && activeView->dictionary()) {
        activeViewConfigurations_ = *activeView->dictionary();
    }
    // Only a true value switches to definition 1; false or absent leaves the current definition.
    if (entryBool(dictionary, "use_displayed_impression").value_or(false)) {
        impressionDefinition_ = 1;
    }
    if (const auto* swipe = valueFor(dictionary, "swipe_to_viewcontroller");
        swipe && swipe->dictionary() && !swipe->dictionary()->empty()) {
        swipeToViewControllerConfigurations_ =
            ZADSwipeToViewControllerConfigurations::initWithSwipeConfigurations(
                *swipe->dictionary());
    }
    addClickURLsFromArray(urlsFor(dictionary, "click_urls"));
    addImpressionURLsFromArray(urlsFor(dictionary, "impression_urls"));
    addManualImpressionURLsFromArray(urlsFor(dictionary, "manual_impression_urls"));
    // A full protection configuration takes precedence. Otherwise the plain
    // _native_sdk_auto_protection flag builds one, and that flag counts as false when it is
    // missing. Either way, the protection object is replaced on every read.
    if (const auto* protection = valueFor(dictionary, "auto_protection_configuration");
        protection && protection->dictionary()) {
        autoClickProtection_ =
            ZADAutoClickProtection::initWithDictionary(*protection->dictionary());
    } else {
        autoClickProtection_ = ZADAutoClickProtection::initWithAutoClickProtectionEnabled(
            entryBool(dictionary, "_native_sdk_auto_protection").value_or(false));
    }
    const auto width = doubleFor(dictionary, "_native_interstitial_size_width");
    const auto height = doubleFor(dictionary, "_native_interstitial_size_height");
    // Both sides are needed. Because it is read later, this size overrides one taken from ad_size.
    if (width && height) {
        size_ = CGSize{*width, *height};
    }
    // The threshold stays as it was when the key is absent or its value is neither a number nor a
    // text.
    if (const auto threshold = doubleFor(dictionary, "_native_cropped_content_threshold")) {
        croppedContentThreshold_ = *threshold;
    }
}
