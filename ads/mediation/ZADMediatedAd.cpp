#include "ads/mediation/ZADMediatedAd.h"

void ZADMediatedAd::reportClick() {
    runClickHandlers();
}

void ZADMediatedAd::reportImpression() {
    runImpressionHandlers();
}

// A copy: a handler that adds a handler does not run it now.
void ZADMediatedAd::runHandlers(std::vector<Handler> handlers) {
    for (const auto& handler : handlers) {
        if (handler) {
            handler();
        }
    }
}
