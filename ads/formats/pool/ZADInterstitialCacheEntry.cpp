/*
 * Preloads one interstitial for a pool: creating an entry builds an ad view sized to the portrait
 * screen and a slot with the entry as its delegates, then loads a copy of the request at once. The
 * slot's callbacks, for its own slot only, mark the entry loaded or failed, reject ads whose
 * orientations an interstitial does not support, and make the entry the mediation delegate of
 * mediated ads. A time recorder starts four variables together and settles them in pairs, load
 * against fail and pop against discard. Its ping is sent once, when the slot moves to a placement
 * or else when the entry is destroyed.
 */
#include "ads/formats/pool/ZADInterstitialCacheEntry.h"

#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSIReporter.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/CGGeometry.h"

std::shared_ptr<ZADInterstitialCacheEntry>
ZADInterstitialCacheEntry::initWithRequestAdUnitID(const std::shared_ptr<ZADRequest>& request,
                                                   const std::string& adUnitID) {
    auto entry = make<ZADInterstitialCacheEntry>();
    auto recorder = ZADCSITimeRecorder::initWithAction(kLatencyAction);
    recorder->setCustomizedParameterValueForKey(ZADRequest::sdkVersion(), "sdkVersion");
    // All four start now, so each measures from the entry's creation; the outcome that happens
    // ends its variable and cancels its rival.
    for (const char* variable : {"cache:load", "cache:fail", "cache:pop", "cache:discard"}) {
        recorder->startTimingVariableWithName(variable);
    }
    entry->timeRecorder_ = recorder;

    // Sized as an interstitial's own slot: a page preloaded at no size lays itself out for
    // none, and when shown first paints an empty frame.
    auto adView =
        ZADAdView::initWithFrame(ZADDevice::sharedInstance()->standardizedPortraitScreenBounds());
    auto slot = ZADFormatSlot::initWithAdView(adView);
    slot->setSlotDelegate(std::static_pointer_cast<ZADSlotDelegate>(entry));
    slot->setAdLoadDelegate(std::static_pointer_cast<ZADSlotAdLoadDelegate>(entry));
    slot->setAdResponseDelegate(std::static_pointer_cast<ZADSlotAdResponseDelegate>(entry));
    adView->configureAsInterstitialAdView();
    slot->setAdUnitID(adUnitID);
    entry->slot_ = slot;
    entry->adView_ = adView;

    // The request is copied before its origin is set to "cache", so the caller's request is
    // unchanged; a null request becomes a fresh one.
    auto copy = request ? request->copy() : ZADRequest::request();
    copy->setOrigin("cache");
    // A comma-separated "eid" such as "a,b" adds the experiments "a" and "b" to the recorder.
    if (auto eid = copy->threadSafeParameters()["eid"].string()) {
        for (const auto& experiment : NSString::componentsSeparatedByString(*eid, ",")) {
            recorder->addExperimentID(experiment);
        }
    }
    slot->loadRequest(copy);
    return entry;
}

std::shared_ptr<ZADAdView> ZADInterstitialCacheEntry::adView() const {
    return ZADFormatSlot::adViewOfSlot(adView_, slot_.get());
}

ZADInterstitialCacheEntry::~ZADInterstitialCacheEntry() {
    // Never taken: the wait ends as a discard, and the slot stops on the main thread.
    if (timeRecorder_) {
        timeRecorder_->endTimingVariableWithName("cache:discard");
        timeRecorder_->cancelTimingVariableWithName("cache:pop");
    }
    // After slotDidMoveToPlacement both are null, so nothing more is stopped or sent.
    if (!slot_ && !timeRecorder_) {
        return;
    }
    // The slot and recorder are moved into the main-thread task, which keeps them alive until it
    // runs after the entry is gone.
    ZADRunOnMainThread([slot = std::move(slot_), recorder = std::move(timeRecorder_)] {
        if (slot) {
            slot->cancelPendingAndFutureActions();
        }
        sendCSIPingForTimeRecorder(recorder);
    });
}

void ZADInterstitialCacheEntry::slotDidMoveToPlacement() {
    if (!timeRecorder_) {
        return;
    }
    timeRecorder_->endTimingVariableWithName("cache:pop");
    timeRecorder_->cancelTimingVariableWithName("cache:discard");
    sendCSIPingForTimeRecorder(timeRecorder_);
    // Dropping the recorder keeps the destructor from ending discard or sending a second ping.
    timeRecorder_.reset();
    // The slot belongs to the interstitial now.
    slot_.reset();
}

void ZADInterstitialCacheEntry::sendCSIPingForTimeRecorder(
    const std::shared_ptr<ZADCSITimeRecorder>& recorder) {
    if (!recorder) {
        return;
    }
    ZADCSIReporter::initWithConfiguration(ZADCSIConfiguration::defaultConfiguration())
        ->reportTimeRecorderCompletionBlock(*recorder, [](auto, auto) {});
}

std::optional<long> ZADInterstitialCacheEntry::requestedAdType() {
    return ZADSDKCoreControllerDelegate::kInterstitialAd;
}

void ZADInterstitialCacheEntry::slotFinishedLoadingAdContent(ZADSlotControl& slot) {
    // Callbacks from any other slot, and any that arrive after slot_ was released, are ignored.
    if (&slot != slot_.get()) {
        return;
    }
    loaded_ = true;
    if (timeRecorder_) {
        timeRecorder_->endTimingVariableWithName("cache:load");
        timeRecorder_->cancelTimingVariableWithName("cache:fail");
    }
}

void ZADInterstitialCacheEntry::slotDidFailToLoadAdContentWithError(
    ZADSlotControl& slot, const std::shared_ptr<NSError>& error) {
    if (&slot != slot_.get()) {
        return;
    }
    error_ = error;
    if (timeRecorder_) {
        timeRecorder_->endTimingVariableWithName("cache:fail");
        timeRecorder_->cancelTimingVariableWithName("cache:load");
    }
}

bool ZADInterstitialCacheEntry::slotShouldProcessAdResponseError(ZADSlotControl& slot,
                                                                 const std::shared_ptr<ZADAd>& ad,
                                                                 std::shared_ptr<NSError>& error) {
    // A null ad, or one whose orientations an interstitial supports, is processed as is; otherwise
    // the error is replaced by ReceivedInvalidResponse for the slot's loading request and false is
    // returned.
    if (!ad || ZADInterstitial::adOrientationsAreSupported(ad->supportedOrientations())) {
        return true;
    }
    error = ZADRequestError::errorWithCodeRequest(ZADRequestError::ReceivedInvalidResponse,
                                                  slot.loadingRequest());
    return false;
}

bool ZADInterstitialCacheEntry::slotShouldProcessMediatedAdResponseError(
    ZADSlotControl&, const std::shared_ptr<ZADAd>& ad, std::shared_ptr<NSError>&) {
    if (ad) {
        // A mediated ad reports to the entry as its mediation delegate; this check always lets
        // processing continue.
        ad->setMediationDelegate(
            std::static_pointer_cast<ZADAdMediationDelegate>(self<ZADInterstitialCacheEntry>()));
    }
    return true;
}

std::string ZADInterstitialCacheEntry::connectorClassForAd(const ZADAd&) {
    return "ZADMAdNetworkConnectorInterstitial";
}
