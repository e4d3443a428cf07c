/*
 * Runs a native answer's JSON through the engine's native ads page and hands back the
 * configuration that page produces. initWithAdUnitID builds a slot around an engine-page ad view
 * and subscribes to that view's two page messages. preprocessNativeAdJSONCompletionHandler checks
 * that the JSON decodes, keeps it with the completion, and loads the slot with a request carrying
 * the support page URL. When the page's script reports it is ready, the kept JSON is pasted into a
 * script call. The page's answer, a slot load failure or a timer armed when the slot finishes
 * loading each go through callAndClearCompletionHandlerWithAdConfigurationSlotError, where only
 * the first outcome finds the completion.
 */
#include "ads/formats/native/ZADAdPreprocessor.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSError+ZADInternalErrorAdditions.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/formats/public/ZADNativeAd.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIView.h"

namespace {

// {"sdk_version": "7.8.1"} as compact JSON; "{}" when it cannot be written.
std::string environmentJSON() {
    auto json = ZADJSONAdditions::zad_JSONStringPretty(
        PlistValue::Dictionary{{"sdk_version", ZADRequestVersionInfo::sdkVersionNumber()}}, false);
    // A write failure gives an empty object, so the script built in
    // handleJavaScriptLoadedNotification still gets a second argument that parses.
    return json.hasError() ? std::string("{}") : json.value();
}

} // namespace

std::shared_ptr<ZADAdPreprocessor>
ZADAdPreprocessor::initWithAdUnitID(const std::string& adUnitID) {
    auto preprocessor = make<ZADAdPreprocessor>();
    // The native ads page is the engine's own, not a creative: it shares the engine pages'
    // web process, where a process of its own cost each native ad a process start, most of
    // its load.
    auto pageView = ZADAdView::initEnginePageWithFrame(CGRectZero);
    preprocessor->slot_ = ZADFormatSlot::initWithAdView(pageView);
    preprocessor->adView_ = pageView;
    // Being the slot's load delegate routes slotFinishedLoadingAdContent and
    // slotDidFailToLoadAdContentWithError here; a successful completion clears this delegate again
    // before it hands the slot on.
    preprocessor->slot_->setAdLoadDelegate(preprocessor);
    preprocessor->slot_->setAdUnitID(adUnitID);
    // The native ads page is part of its loader's load, which tells it.
    preprocessor->slot_->setEventLines(
        {.kind = std::nullopt, .load = false, .end = false, .impression = false});
    // A slot without an ad view leaves this null, and then nothing is observed below.
    auto adView = preprocessor->slot_->adView() ? preprocessor->slot_->adView()->view() : nullptr;
    auto center = NSNotificationCenter::defaultCenter();
    // The observer block holds the preprocessor weakly, so observing does not keep it alive, and
    // it calls the member handler only while the preprocessor exists; the sender filter is the
    // slot's view.
    const auto observe = [&](const char* name,
                             void (ZADAdPreprocessor::*handler)(const NSNotification&)) {
        center->addObserverSelectorNameObject(
            preprocessor,
            [weak = preprocessor->weakSelf<ZADAdPreprocessor>(),
             handler](const NSNotification& notification) {
                if (auto self = weak.lock()) {
                    ((*self).*handler)(notification);
                }
            },
            name, adView);
    };
    // Without an ad view there is no page to hear from, and no message from any other
    // page may reach this one.
    if (adView) {
        observe(kJavaScriptLoadedMessage, &ZADAdPreprocessor::handleJavaScriptLoadedNotification);
        observe(kPreprocessorMessage, &ZADAdPreprocessor::handlePreprocessorNotification);
    }
    return preprocessor;
}

ZADAdPreprocessor::~ZADAdPreprocessor() = default;

std::shared_ptr<ZADAdView> ZADAdPreprocessor::adView() const {
    return ZADFormatSlot::adViewOfSlot(adView_, slot_.get());
}

void ZADAdPreprocessor::preprocessNativeAdJSONCompletionHandler(
    const std::string& JSON, CompletionHandler completionHandler) {
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(JSON);
    // JSON that does not decode fails before anything is kept or loaded, but the completion still
    // runs later on the main queue, with an empty configuration, no slot and the decoding error.
    if (decoded.hasError()) {
        dispatch_async(dispatch_get_main_queue(),
                       [completionHandler = std::move(completionHandler), error = decoded.error()] {
                           if (completionHandler) {
                               completionHandler(PlistValue(), nullptr, error);
                           }
                       });
        return;
    }
    // The JSON is kept for handleJavaScriptLoadedNotification. A second call made while one is
    // pending replaces both the JSON and the completion.
    nativeAdJSON_ = JSON;
    completionHandler_ = std::move(completionHandler);
    auto extras = ZADExtras::init();
    const auto supportURL = ZADNativeAd::supportHTMLURL();
    // The support page's URL goes out as the request's _requestUrl parameter; with no URL an empty
    // string is sent.
    extras->setAdditionalParameters(PlistValue::Dictionary{
        {"_requestUrl", supportURL ? supportURL->absoluteString() : std::string()}});
    auto request = ZADRequest::request();
    request->registerAdNetworkExtras(extras);
    // Loading the slot starts the page; the rest of the exchange comes back through the two
    // notifications and the slot delegate calls.
    slot_->loadRequest(request);
}

void ZADAdPreprocessor::handleJavaScriptLoadedNotification(const NSNotification&) {
    // A jsLoaded message is dropped when no JSON has been kept yet or when the slot shows no view.
    if (nativeAdJSON_.empty() || !slot_->adView()) {
        return;
    }
    // The JSON decoded, so it is a script literal of the same value; made script-safe all
    // the same, as every text the engine pastes into a script.
    slot_->adView()->executeJavaScriptAsynchronouslyFromString(
        "zivido.rozu.nativeAds.preProcessJsonZmsg(" +
        ZADJSONAdditions::zad_scriptSafeJSON(nativeAdJSON_) + ", " + environmentJSON() + ")");
}

void ZADAdPreprocessor::handlePreprocessorNotification(const NSNotification& notification) {
    const auto& userInfo = notification.userInfo();
    // Success needs a "success" entry whose value is text that decodes as JSON; the configuration
    // then goes out with the slot and no error. A missing key, a non-string value or undecodable
    // text all end in a ReceivedInvalidResponse request error with no slot.
    const auto success = userInfo.find("success");
    const std::string* text = success == userInfo.end() ? nullptr : success->second.string();
    if (text) {
        if (auto decoded = ZADJSONAdditions::zad_decodedJSONObject(*text); !decoded.hasError()) {
            callAndClearCompletionHandlerWithAdConfigurationSlotError(std::move(decoded).value(),
                                                                      slot_, nullptr);
            return;
        }
    }
    callAndClearCompletionHandlerWithAdConfigurationSlotError(
        PlistValue(), nullptr,
        ZADRequestError::errorWithCode(ZADRequestError::ReceivedInvalidResponse));
}

void ZADAdPreprocessor::slotFinishedLoadingAdContent(ZADSlotControl&) {
    // A finished page load does not end the wait; it starts the kTimeout countdown. If the page's
    // answer came first, the completion has already been cleared and this late call does nothing.
    dispatch_after(kTimeout, dispatch_get_main_queue(), [weak = weakSelf<ZADAdPreprocessor>()] {
        if (auto self = weak.lock()) {
            self->callAndClearCompletionHandlerWithAdConfigurationSlotError(
                PlistValue(), nullptr,
                ZADInternalErrorAdditions::zad_errorWithCodeDescription(
                    ZADInternalErrorAdditions::kZADInternalErrorInternal,
                    std::string("Timed out waiting for ") + kJavaScriptLoadedMessage + " or " +
                        kPreprocessorMessage + " ZMSGs."));
        }
    });
}

void ZADAdPreprocessor::slotDidFailToLoadAdContentWithError(ZADSlotControl&,
                                                            const std::shared_ptr<NSError>& error) {
    // A slot load failure passes the slot's own error through, with no configuration and no slot.
    callAndClearCompletionHandlerWithAdConfigurationSlotError(PlistValue(), nullptr, error);
}

void ZADAdPreprocessor::callAndClearCompletionHandlerWithAdConfigurationSlotError(
    PlistValue adConfiguration, std::shared_ptr<ZADSlotControl> slot,
    std::shared_ptr<NSError> error) {
    // Every outcome passes through here. std::exchange inside the main-queue block takes the
    // handler out, so whichever outcome runs first gets it and later ones return early. The block
    // captures the preprocessor itself through self, not weakly.
    dispatch_async(dispatch_get_main_queue(),
                   [self = self<ZADAdPreprocessor>(), adConfiguration = std::move(adConfiguration),
                    slot = std::move(slot), error = std::move(error)] {
                       auto handler = std::exchange(self->completionHandler_, nullptr);
                       if (!handler) {
                           return;
                       }
                       if (slot) {
                           // Only a successful outcome passes a slot. Once the caller holds that
                           // slot, its later load events no longer reach this preprocessor.
                           slot->setAdLoadDelegate({});
                       }
                       handler(adConfiguration, slot, error);
                   });
}
