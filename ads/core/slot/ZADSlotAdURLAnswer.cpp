/*
 * Builds an ad from a core page's message parameters. It first counts, in the application's
 * statistics, how the server answered. It then sets the ad's URL, auto-click protection,
 * interstitial size and cropped-content threshold from whichever keys are present; each absent key
 * leaves that setting as a new ad has it.
 */
#include "ads/core/slot/ZADSlotAdURLAnswer.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/foundation/NSURL.h"

std::shared_ptr<ZADAd> ZADSlotAdURLAnswer::adWithParameters(
    const ZADSDKCoreControllerDelegate::MessageParameters& parameters) {
    // Gives a copy of the value, or nothing when the key is absent.
    const auto answer = [&parameters](const char* key) -> std::optional<std::string> {
        auto found = parameters.find(key);
        return found == parameters.end() ? std::nullopt : std::optional(found->second);
    };
    // How the server answered: from its offline buffer, its online one, or not at all.
    auto statistics = ZADApplication::sharedInstance()->statistics();
    // When the scenario is absent, the empty text matches no case below, so no counter changes.
    const std::string scenario = answer("request_scenario").value_or("");
    if (scenario == "offline_buffer") {
        statistics->incrementNumberForKeyShouldNotifyDelegate("bas_off", false);
    } else if (scenario == "online_buffer") {
        statistics->incrementNumberForKeyShouldNotifyDelegate("bas_on", false);
    }
    // "offline_buffer" is counted both here and as "bas_off" above. "losn" takes the current value
    // of "seq_num".
    if (scenario == "offline_empty" || scenario == "offline_buffer") {
        statistics->incrementNumberForKeyShouldNotifyDelegate("oar", false);
        statistics->setObjectForKeyedSubscript(statistics->objectForKeyedSubscript("seq_num"),
                                               "losn");
    }
    auto ad = ZADAd::init();
    if (auto url = answer("url")) {
        ad->setAdURL(NSURL::URLWithString(*url));
    }
    // Numbers the page sends as text, read as text reads (what is no number reads 0).
    const auto number = [&answer](const char* key) -> std::optional<double> {
        auto text = answer(key);
        return text ? std::optional(PlistValue(*text).doubleValue()) : std::nullopt;
    };
    ad->setAutoClickProtection(ZADAutoClickProtection::initWithAutoClickProtectionEnabled(
        PlistValue(answer("enable_auto_click_protection").value_or("")).boolValue()));
    // The size is set only when both keys are present: a width of "320" with a height of "480"
    // gives 320×480, while a width alone sets nothing.
    if (auto width = number("interstitial_size_width"), height = number("interstitial_size_height");
        width && height) {
        ad->setSize(CGSizeMake(*width, *height));
    }
    if (auto threshold = number("cropped_content_threshold")) {
        ad->setCroppedContentThreshold(*threshold);
    }
    return ad;
}
