/*
 * Fills ZADSlotRequestParameters::Inputs from a slot's context and the process-wide services. It
 * asks the slot delegate, the ad view, the standard user defaults, the token dispenser, the key
 * delegate, the location service and the crash reporter. Fields with no source keep their
 * defaults. The statistics, request id, correlator and similar slot-owned fields are left for the
 * caller.
 */
#include "ads/core/slot/ZADSlotRequestInputs.h"

#include "ads/core/ZADSlotAdKeyDelegate.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/ZADTokenDispenser.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCrashReporter.h"
#include "ads/signals/ZADLocation.h"
#include "ads/signals/ZADLocationService.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

ZADSlotRequestParameters::Inputs
ZADSlotRequestInputs::inputsOfContext(const ZADSlotContext& context) {
    ZADSlotRequestParameters::Inputs inputs;
    // With no loading request, the request parameters stay empty and the mediation extras stay
    // nullopt.
    if (context.loadingRequest) {
        inputs.requestParameters = context.loadingRequest->parameters();
        inputs.mediationExtras = context.loadingRequest->privateMediationExtras();
    }
    inputs.adUnitID = context.adUnitID;
    inputs.interstitial = context.adType->isInterstitial();
    inputs.adSize = context.adType->adSize();
    auto delegate = context.slotDelegate.lock();
    if (!inputs.interstitial) {
        // A fluid banner never asks for its valid sizes. addSizeParameters then sends the fluid
        // format instead of "sz".
        if (delegate && !ZADAdSizeIsFluid(inputs.adSize)) {
            inputs.validAdSizes = delegate->validAdSizes();
        }
        if (delegate) {
            inputs.ownerFrame = delegate->frame();
            inputs.ownerBounds = delegate->bounds();
        }
        // These frames are kept even when the owner answers. addSizeParameters uses them only
        // where ownerFrame or ownerBounds is nullopt.
        if (context.adView) {
            inputs.adViewFrame = context.adView->view()->frame();
            inputs.adViewBounds = context.adView->view()->bounds();
        }
    }
    if (delegate) {
        // The position is asked for every format, interstitials included, but only when the
        // delegate is still alive.
        inputs.adPosition = delegate->coordinatesOfContentInScreen(*UIScreen::mainScreen());
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    // This stays null when the setting is unset, and parametersWithInputs treats null as forcing
    // HTTPS.
    inputs.useHTTPS = defaults->objectForKey("/zivido/ads/use_https");
    // The fingerprint is written back only when it differs from the stored string. The stored
    // value is then read at 308 either way.
    if (auto fingerprint =
            ZADApplication::sharedInstance()->fingerprintWithServedPenaltyDeduction();
        fingerprint &&
        defaults->stringForKey("/zivido/ads/content_url_fingerprint") != *fingerprint) {
        defaults->setObjectForKey(PlistValue(*fingerprint), "/zivido/ads/content_url_fingerprint");
    }
    inputs.contentFingerprint = defaults->objectForKey("/zivido/ads/content_url_fingerprint");
    if (auto dispenser = ZADTokenDispenser::existingInstance()) {
        inputs.token = dispenser->token();
    }
    auto keyDelegate = context.adKeyDelegate.lock();
    // The view hierarchy needs both the key delegate and the slot to be alive. If either is gone,
    // it stays nullopt.
    if (auto slot = context.slot.lock(); keyDelegate && slot) {
        inputs.viewHierarchy = keyDelegate->viewHierarchyInformationForSlot(*slot);
    }
    inputs.experiments = defaults->objectForKey("/zivido/ads/experiment_id_string");
    inputs.prefetchEnabled = defaults->stringForKey("/zivido/ads/prefetch_enabled");
    // With no location service, or no last position, no "uule" is sent.
    if (auto locationService = ZADLocationService::sharedInstance()) {
        if (auto location = locationService->location()) {
            inputs.location = location->dictionaryRepresentation();
        }
    }
    inputs.crashReportingEnabled = ZADCrashReporter::sharedInstance()->reportingEnabled();
    return inputs;
}
