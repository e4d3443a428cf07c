// Fuzzes the zmsg messages ad pages send by navigating: the URL's own reading, the message
// (name and parameters) made of it, and the URL helpers the engine applies to what pages
// hand it (query values, impression tickets, appended parameters, relative resolution).
#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "platform/foundation/NSURL.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const auto base = NSURL::URLWithString("https://ads.example/zmads/page?x=1#top");
    for (const auto& url :
         {NSURL::URLWithString(text), NSURL::URLWithStringRelativeToURL(text, base)}) {
        if (!url) {
            continue;
        }
        using namespace ZADNSURLUtilities;
        if (const auto message = ZADNotification::initWithNotificationURL(url)) {
            (void)message->description();
            (void)zad_URLByAppendingQueryParameters(
                *url,
                PlistValue::Dictionary(message->parameters().begin(), message->parameters().end()));
        }
        (void)zad_parameterValuesForKey(*url, "u");
        (void)zad_dictionaryFromQueryParametersAndConvertKeysToLowercase(*url, true);
        (void)zad_impressionTicket(*url);
        (void)zad_absoluteStringWithoutFragmentComponent(*url);
        (void)zad_isWebURL(*url);
        (void)url->path();
        (void)url->isLoopbackHost();
    }
    return 0;
}
