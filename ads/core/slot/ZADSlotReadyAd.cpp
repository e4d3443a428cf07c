/*
 * Finds an ad that a request already carries, so a load can use it without fetching one. The
 * engine's own extras' ad comes first, then a "_ad" dictionary made into an interstitial or banner
 * record, then a bare "_requestUrl". Every key is read from the network extras' additional
 * parameters, and a missing key reads as a null PlistValue.
 */
#include "ads/core/slot/ZADSlotReadyAd.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADInterstitialAd.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "platform/foundation/NSURL.h"

std::optional<ZADSlotReadyAd> ZADSlotReadyAd::inRequest(ZADRequest& request, bool interstitial) {
    const auto own = std::dynamic_pointer_cast<ZADExtras>(
        request.adNetworkExtrasFor(ZADExtras::staticClassName()));
    std::shared_ptr<ZADAd> ready = own ? own->ad() : nullptr;
    const auto extras =
        request.networkExtrasAdditionalParameters().value_or(PlistValue::Dictionary{});
    // The fallback is a function-local static, so the returned reference stays valid after the
    // lambda returns, whether or not the key was found.
    const auto value = [&](const char* key) -> const PlistValue& {
        static const PlistValue none;
        const auto found = extras.find(key);
        return found == extras.end() ? none : found->second;
    };
    const auto orientation = value("_orientation").string();
    // "p" gives 6 and "l" gives 24. Any other string, or no "_orientation", gives 0, which leaves
    // the ad's orientations as they are.
    const uint64_t mask = !orientation ? 0 : *orientation == "p" ? 6 : *orientation == "l" ? 24 : 0;
    const auto withOrientation = [mask](std::shared_ptr<ZADAd> ad) {
        if (mask != 0) {
            ad->setSupportedOrientations(mask);
        }
        return ad;
    };
    // The "_ad" dictionary is read only when the own extras supplied no ad.
    if (const auto dictionary = value("_ad").dictionary(); !ready && dictionary) {
        if (interstitial) {
            ready = ZADInterstitialAd::initWithDictionary(*dictionary);
        } else {
            ready = ZADBannerAd::initWithDictionary(*dictionary);
        }
    }
    if (ready) {
        // Missing or non-dictionary headers become an empty dictionary.
        const auto headers = value("_adHeaders").dictionary();
        return ZADSlotReadyAd{withOrientation(ready),
                              headers ? *headers : PlistValue::Dictionary{}};
    }
    const auto requestURL = value("_requestUrl").string();
    // If the URL string is missing or does not parse, the result is nullopt, and the load goes on
    // as a normal fetch.
    if (auto url = requestURL ? NSURL::URLWithString(*requestURL) : nullptr) {
        ZADSlotMRAIDBridge::allowInterceptor();
        auto ad = ZADAd::init();
        ad->setAdURL(std::move(url));
        return ZADSlotReadyAd{withOrientation(ad), {}};
    }
    return std::nullopt;
}
