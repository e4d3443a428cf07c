/*
 * Turns a mediation answer into a request to the slot's manager. The body is decoded and parsed
 * into a configuration. The slot then takes an announced size, picks the ad type to ask for, and
 * fills in a missing configuration type. After checking that the two types fit, it mediates. A
 * failure at any check is reported to the slot. A banner reschedules its reload with the
 * configuration's interval.
 */
#include "ads/mediation/ZADSlot+Mediation.h"

#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/ZADLogger.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotMediationEvents.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMConfig.h"
#include "platform/foundation/NSError.h"

namespace ZADSlotMediation {

namespace {
// Every failure here reports false for cancelling pending actions.
void fail(ZADSlotMediationEvents& slot, long code, const std::string& message) {
    slot.didFailToReceiveAdWithErrorShouldCancelPendingActions(
        ZADRequestError::errorWithCodeCustomMessage(code, message), false);
}
} // namespace

void processMediationAdResponse(ZADSlotMediationEvents& slot, const std::shared_ptr<ZADAd>& ad,
                                ZADMAdManager& manager) {
    // A decoding error or a JSON value that is not an object leaves the dictionary null, and the
    // parser then reports the error.
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(ad->adHTML());
    const PlistValue::Dictionary* dictionary =
        decoded.hasError() ? nullptr : decoded.value().dictionary();
    std::shared_ptr<NSError> error;
    auto config = ZADMConfig::initWithAppKeyConfigDictError(slot.adUnitID(), dictionary, &error);
    // This return comes before finishedLoadingAdResponse, so an answer that does not parse is
    // never marked as loaded.
    if (!config) {
        slot.didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
        return;
    }
    slot.finishedLoadingAdResponse(ad);
    // An announced custom size replaces the slot's new size before the requested type is chosen.
    if (const auto& announced = ad->customAdSizeString()) {
        slot.setNewAdSize(ZADAdSizeFromString(*announced));
    }
    const bool interstitial = slot.adType()->isInterstitial();
    auto requested = slot.adType();
    // A banner with a non-zero new size asks for a banner of that size; for example, an announced
    // 300 by 250 turns a 320 by 50 slot's request into a 300 by 250 banner. An interstitial always
    // keeps the slot's type.
    if (!interstitial && slot.newAdSize() != CGSizeZero) {
        requested = ZADAdType::bannerAdTypeForSize(ZADAdSizeMakeFromSize(slot.newAdSize()));
    }
    // A missing or invalid configuration type is replaced by the requested one, so the check below
    // then compares the type with itself.
    if (!config->adType() || !config->adType()->isValid()) {
        ZADLogger::sharedInstance()->logPublicMessage(
            "Warning: mediated ad type is unknown or invalid. Resetting type to " +
            requested->description() + ".");
        config->setAdType(requested);
    }
    requestAdWithTypeMediationConfig(slot, manager, requested, config);
    // Interstitials get no refresh interval or reload timer here.
    if (!interstitial) {
        slot.setReloadInterval(config->refreshInterval());
        slot.scheduleAdReloadTimer();
    }
}

void requestAdWithTypeMediationConfig(ZADSlotMediationEvents& slot, ZADMAdManager& manager,
                                      const std::shared_ptr<ZADAdType>& adType,
                                      const std::shared_ptr<ZADMConfig>& config) {
    // The manager receives the configuration even when the check below rejects it.
    manager.setMediationConfiguration(config);
    if (hasConsistentMediationConfigForAdType(slot, adType, config)) {
        manager.mediateForAdTypeConfig(adType, config);
    } else {
        // The check has already failed the load; the slot only waits for its next reload.
        slot.scheduleAdReloadTimer();
    }
}

bool hasConsistentMediationConfigForAdType(ZADSlotMediationEvents& slot,
                                           const std::shared_ptr<ZADAdType>& adType,
                                           const std::shared_ptr<ZADMConfig>& config) {
    // A null configuration is treated like one with no type.
    const auto& configType = config ? config->adType() : nullptr;
    // The requested type is checked first, so when both are null the error is the invalid request,
    // not the mediation data.
    if (!adType) {
        fail(slot, ZADRequestError::InvalidRequest, "Invalid requested ZADAdType: (null).");
        return false;
    }
    if (!configType) {
        fail(slot, ZADRequestError::MediationDataError,
             "Invalid mediation configuration ZADAdType: (null).");
        return false;
    }
    if (adType->isInterstitial() && !configType->isInterstitial()) {
        fail(slot, ZADRequestError::MediationInvalidAdSize,
             "Unable to request an interstitial when mediation configuration was for " +
                 ZADAdSizeDescription(configType->adSize()) + ".");
        return false;
    }
    if (!adType->isInterstitial() && configType->isInterstitial()) {
        fail(slot, ZADRequestError::MediationInvalidAdSize,
             "Unable to request " + ZADAdSizeDescription(adType->adSize()) +
                 " when mediation configuration was for an interstitial.");
        return false;
    }
    // Only banner sizes are validated; an interstitial's size is never checked.
    if (!adType->isInterstitial() && !ZADAdSizeValidate(adType->adSize())) {
        fail(slot, ZADRequestError::MediationInvalidAdSize,
             "Unable to request ad with invalid size: " + ZADAdSizeDescription(adType->adSize()) +
                 ".");
        return false;
    }
    return true;
}

} // namespace ZADSlotMediation
