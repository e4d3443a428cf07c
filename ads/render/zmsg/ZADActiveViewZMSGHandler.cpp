/*
 * Each message holds the delegate weakly and locks it per message; when the delegate is gone,
 * messages meant for it are dropped. Unit ids are parsed from "hashCode" as integers.
 */
#include "ads/render/zmsg/ZADActiveViewZMSGHandler.h"

#include "ads/render/adview/ZADAdView.h"
#include "ads/render/zmsg/ZADActiveViewZMSGHandlerDelegate.h"
#include "ads/signals/ZADAdViewActiveViewReporter.h"
#include "platform/foundation/NSString.h"

const ZADZMSGHandler::ActionTable& ZADActiveViewZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table = {
        {"trackActiveViewUnit",
         action(&ZADActiveViewZMSGHandler::adViewDidReceiveActiveViewTrackActiveViewNotification)},
        {"untrackActiveViewUnit",
         action(
             &ZADActiveViewZMSGHandler::adViewDidReceiveActiveViewUntrackActiveViewNotification)},
        {"visibilityChanged",
         action(
             &ZADActiveViewZMSGHandler::adViewDidReceiveActiveViewVisibilityChangedNotification)},
    };
    return table;
}

void ZADActiveViewZMSGHandler::adViewDidReceiveActiveViewTrackActiveViewNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters&) {
    // A null ad view means there is no reporter to start.
    if (adView) {
        adView->activeViewReporter()->start();
    }
}

void ZADActiveViewZMSGHandler::adViewDidReceiveActiveViewUntrackActiveViewNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    // The ad's own reporting is what its page stops; a unit the page tracks by id is the
    // delegate's.
    if (adView && adView->activeViewReporter()->isReporting()) {
        adView->activeViewReporter()->stop();
        return;
    }
    // The raw map is searched, so an empty "hashCode" counts as present and is parsed as it
    // stands.
    auto hashCode = parameters.find("hashCode");
    auto delegate = delegate_.lock();
    if (hashCode == parameters.end() || !delegate) {
        return;
    }
    delegate->activeViewZMSGHandlerDidReceiveUntrackNotificationForActiveViewID(
        *this, NSString::integerValue(hashCode->second));
}

void ZADActiveViewZMSGHandler::adViewDidReceiveActiveViewVisibilityChangedNotification(
    const std::shared_ptr<ZADAdView>&, const Parameters& parameters) {
    auto hashCode = parameters.find("hashCode");
    auto isVisible = parameters.find("isVisible");
    auto delegate = delegate_.lock();
    if (hashCode == parameters.end() || isVisible == parameters.end() || !delegate) {
        return;
    }
    delegate->activeViewZMSGHandlerDidReceiveVisibilityNotificationForActiveViewID(
        *this, isVisible->second == "1", NSString::integerValue(hashCode->second));
}
