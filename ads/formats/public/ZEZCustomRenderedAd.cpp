/*
 * Holds a custom-rendered ad's HTML, base URL and event handler, and passes the application's
 * reports on to that handler. Clicks and impressions pass only after finishedRenderingAdView has
 * set isRendered_, and a null handler silences all three reports.
 */
#include "ads/formats/public/ZEZCustomRenderedAd.h"

#include "ads/formats/zez/ZEZCustomRenderedAdEventHandler.h"
#include "platform/foundation/NSURL.h"

std::shared_ptr<ZEZCustomRenderedAd> ZEZCustomRenderedAd::initWithAdHTMLAdBaseURLEventHandler(
    std::string adHTML, std::shared_ptr<NSURL> adBaseURL,
    std::shared_ptr<ZEZCustomRenderedAdEventHandler> handler) {
    auto ad = make<ZEZCustomRenderedAd>();
    ad->adHTML_ = std::move(adHTML);
    ad->adBaseURL_ = std::move(adBaseURL);
    ad->eventHandler_ = std::move(handler);
    return ad;
}

void ZEZCustomRenderedAd::finishedRenderingAdView(const std::shared_ptr<UIView>& view) {
    if (eventHandler_) {
        eventHandler_->finishedRenderingAdView(view);
    }
    isRendered_ = true;
}

void ZEZCustomRenderedAd::recordClick() {
    // A click that comes before rendering has finished is dropped, not queued for later.
    if (isRendered_ && eventHandler_) {
        eventHandler_->recordClick();
    }
}

void ZEZCustomRenderedAd::recordImpression() {
    if (isRendered_ && eventHandler_) {
        eventHandler_->recordCustomAdImpression();
    }
}
