/*
 * Feeds a slot a mediation answer as the ad server would send it, and filters the program log for
 * mediation attempt lines.
 */
#include "tests/support/ads/mediation/MediationAnswer.h"

#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADSlot.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSURL.h"

void answerSlotWithMediation(ZADSlot& slot, const std::string& json) {
    auto ad = ZADBannerAd::init();
    // The JSON goes in as the ad's HTML body; the mediation header and the JSON content type
    // travel alongside it in the headers.
    ad->setAdHTML(json);
    ad->setAdBaseURL(NSURL::URLWithString("https://ads.test/"));
    slot.loadAdHeaders(ad, {{"x-rozu-mediation", PlistValue("1")},
                            {"content-type", PlistValue("application/json")}});
}

std::vector<std::string> mediationAttemptLines() {
    std::vector<std::string> lines;
    for (const auto& entry : EventLog::entries()) {
        // A plain prefix match, so the lines keep the log's order.
        if (entry.starts_with("ad: mediation ")) {
            lines.push_back(entry);
        }
    }
    return lines;
}
