/*
 * Loads native ads for one ad unit through a format slot whose delegates are the loader.
 * loadRequest puts each requested ad class's parameters into a copy of the request and loads it. A
 * direct answer is handed to a preprocessor that turns the ad's page into an ad configuration, and
 * preprocessorDidFinish builds the native ad from it. A mediated answer comes back through the
 * mediation delegate methods and is converted into a native ad. Both paths end in
 * loadAssetsForNativeAd, which keeps the ad in nativeAds_ while its assets load, then gives it to
 * the delegate or reports a failure.
 */
#include "ads/formats/public/ZADAdLoader.h"

#include "ads/base/NSError+ZADInternalErrorAdditions.h"
#include "ads/base/ZADLogger.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADMediationAdLoaderConfiguration.h"
#include "ads/core/public/ZADCorrelatorAdLoaderOptions.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/formats/native/ZADAdLoaderConfiguration.h"
#include "ads/formats/native/ZADAdPreprocessor.h"
#include "ads/formats/native/ZADCheckDelegateConformance.h"
#include "ads/formats/public/ZADAdLoaderDelegate.h"
#include "ads/formats/public/ZADNativeAd.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "ads/mediation/ZADMediatedNativeAd.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/base/Check.h"
#include "platform/dispatch/MainThreadPtr.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIViewController.h"

#include <algorithm>

namespace {
constexpr const char* kAdLoaderLockQueueLabel = "com.zivido.vazer.adloader";
} // namespace

// The serial queue guards adClassRequestParameters_, which loadRequest writes and
// preprocessorDidFinish reads.
ZADAdLoader::ZADAdLoader()
    : lockQueue_(dispatch_queue_create(kAdLoaderLockQueueLabel, DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<ZADAdLoader> ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions(
    const std::string& adUnitID, const std::shared_ptr<UIViewController>& rootViewController,
    const std::vector<std::string>& adTypes,
    const std::vector<std::shared_ptr<NSObject>>& options) {
    auto loader = make<ZADAdLoader>();
    loader->adLoaderConfiguration_ =
        ZADAdLoaderConfiguration::initWithAdTypesOptions(adTypes, options);
    loader->adUnitID_ = adUnitID;
    loader->rootViewController_ = rootViewController;
    auto adView = ZADAdView::initWithFrame(CGRectZero);
    auto slot = ZADFormatSlot::initWithAdView(adView);
    loader->slot_ = slot;
    // The loader fills three delegate roles of the slot. Load failures and each ad response
    // therefore come back to the methods below.
    slot->setSlotDelegate(loader->selfAs<ZADSlotDelegate>());
    slot->setAdResponseDelegate(loader->selfAs<ZADSlotAdResponseDelegate>());
    slot->setAdLoadDelegate(loader->selfAs<ZADSlotAdLoadDelegate>());
    slot->setAdUnitID(adUnitID);
    // A load of native ads: their arrival goes to the loader's delegate, and each ad records
    // its own impression.
    slot->setEventLines({.kind = "native", .load = true, .end = false, .impression = false});
    // With no configuration there is no correlator to set, and loadRequest later fails with
    // InvalidRequest.
    if (loader->adLoaderConfiguration_) {
        if (auto correlatorOptions = loader->adLoaderConfiguration_->adConfiguration()
                                         ->optionOfClass<ZADCorrelatorAdLoaderOptions>()) {
            slot->setCorrelator(correlatorOptions->correlator());
        }
    }
    // The slot gets a banner-sized ad type, and frame() reports the size of that type.
    adView->configureAsBannerAdView();
    slot->setAdTypeAndReloadRequest(ZADAdType::bannerAdTypeForSize(kZADAdSizeBanner), false);
    return loader;
}

ZADAdLoader::~ZADAdLoader() {
    // Cancelled so that the slot stops acting for a loader that is being destroyed.
    if (slot_) {
        slot_->cancelPendingAndFutureActions();
    }
}

void ZADAdLoader::setDelegate(const std::shared_ptr<ZADAdLoaderDelegate>& delegate) {
    // The same delegate again returns early, without repeating the conformance checks.
    if (delegate == delegate_.lock()) {
        return;
    }
    // The delegate must support every requested ad class. At the first class it does not support,
    // the error is logged and the previous delegate is kept. A null delegate is stored without
    // checks.
    if (delegate && adLoaderConfiguration_) {
        for (const ZADAdLoading* adClass : adLoaderConfiguration_->adTypeClasses()) {
            std::shared_ptr<NSError> error;
            if (!ZADCheckDelegateConformance(delegate, *adClass, &error)) {
                ZADLogger::sharedInstance()->logPublicMessage(error->localizedDescription());
                return;
            }
        }
    }
    delegate_ = delegate;
}

PlistValue::Dictionary ZADAdLoader::adClassRequestParameters() const {
    PlistValue::Dictionary parameters;
    // Waits on the queue, so the map returned reflects every write queued before the call.
    dispatch_sync(lockQueue_, [&] { parameters = *adClassRequestParameters_; });
    return parameters;
}

void ZADAdLoader::setAdClassRequestParameters(const PlistValue::Dictionary& parameters) {
    // The loader holds its slot: the block may hold its last reference.
    dispatch_async(lockQueue_, [self = MainThreadPtr(self<ZADAdLoader>()), parameters] {
        *self->adClassRequestParameters_ = parameters;
    });
}

void ZADAdLoader::loadRequest(const std::shared_ptr<ZADRequest>& request) {
    // With no ad classes there is nothing to request. The failure is posted to the main queue, so
    // the delegate never hears it from inside loadRequest, and not at all if the loader is gone by
    // then.
    if (!adLoaderConfiguration_ || adLoaderConfiguration_->adTypeClasses().empty()) {
        auto error = ZADRequestError::errorWithCodeRequestHTTPStatusCodeCustomMessage(
            ZADRequestError::InvalidRequest, request, 0, kNoAdTypeMessage);
        dispatch_async(dispatch_get_main_queue(), [weak = weakSelf<ZADAdLoader>(), error] {
            if (auto self = weak.lock()) {
                self->handleFailedRequestWithRequestError(error);
            }
        });
        return;
    }
    PlistValue::Array formatParameters;
    PlistValue::Dictionary parametersByClass;
    // Example: class A returns {"x":1} and class B returns an empty dictionary. This gives
    // formatParameters [{"x":1}] and parametersByClass {A: {"x":1}}. B stores nothing, so
    // preprocessorDidFinish checks B's ads against nullopt.
    for (const ZADAdLoading* adClass : adLoaderConfiguration_->adTypeClasses()) {
        auto parameters = adClass->requestParametersForAdLoader(*this);
        if (parameters && !parameters->empty()) {
            formatParameters.push_back(*parameters);
            parametersByClass[adClass->className()] = *parameters;
        }
    }
    // Queued before the slot starts loading, so the later read during a response finds these
    // parameters.
    setAdClassRequestParameters(parametersByClass);
    // The caller's request is never changed. A null request is replaced by a fresh one.
    auto copy = request ? request->copy() : ZADRequest::request();
    copy->setFormatParameters(formatParameters);
    copy->setResponseType(kNativeResponseType);
    // The options' own parameters (image orientation, video) travel with the request's
    // ad configurations, where an option's key replaces one the request already had.
    if (const auto& options = adLoaderConfiguration_->options()) {
        // Example: the request has {a:1} and the options bring {a:2, b:3}, giving {a:2, b:3}. The
        // configurations are only set back when a key was added, so a request without any stays
        // without.
        auto configurations = copy->adConfigurations().value_or(PlistValue::Dictionary{});
        bool added = false;
        for (const auto& [name, option] : *options) {
            if (auto parameters = option ? option->requestParameters() : std::nullopt) {
                for (auto& [key, value] : *parameters) {
                    configurations[key] = std::move(value);
                    added = true;
                }
            }
        }
        if (added) {
            copy->setAdConfigurations(std::move(configurations));
        }
    }
    slot_->loadRequest(copy);
}

std::optional<CGRect> ZADAdLoader::frame() {
    const auto& adType = slot_ ? slot_->adType() : nullptr;
    // The size comes from the slot's ad type, at origin zero. With no slot or no ad type the size
    // is zero.
    return CGRect{CGPointZero, adType ? ZADAdSizeGetCGSize(adType->adSize()) : CGSizeZero};
}

std::optional<CGRect> ZADAdLoader::bounds() {
    return frame();
}

void ZADAdLoader::slotDidFailToLoadAdContentWithError(ZADSlotControl&,
                                                      const std::shared_ptr<NSError>& error) {
    handleFailedRequestWithRequestError(error);
}

bool ZADAdLoader::slotShouldProcessAdResponseError(ZADSlotControl&,
                                                   const std::shared_ptr<ZADAd>& ad,
                                                   std::shared_ptr<NSError>&) {
    // A new preprocessor is made for each response and kept in adPreprocessors_ until its
    // completion runs. False is returned here, while the mediated path returns true.
    auto preprocessor = ZADAdPreprocessor::initWithAdUnitID(adUnitID_);
    adPreprocessors_.push_back(preprocessor);
    // The preprocessor keeps its completion: the completion names it by address only.
    preprocessor->preprocessNativeAdJSONCompletionHandler(
        ad->adHTML(), [weak = weakSelf<ZADAdLoader>(),
                       raw = preprocessor.get()](const PlistValue& adConfiguration,
                                                 const std::shared_ptr<ZADSlotControl>& slot,
                                                 const std::shared_ptr<NSError>& error) {
            if (auto self = weak.lock()) {
                self->preprocessorDidFinish(raw, adConfiguration, slot, error);
            }
        });
    return false;
}

void ZADAdLoader::preprocessorDidFinish(ZADAdPreprocessor* preprocessor,
                                        const PlistValue& adConfiguration,
                                        const std::shared_ptr<ZADSlotControl>& slot,
                                        const std::shared_ptr<NSError>& error) {
    // Kept until this returns: the completion running now is the preprocessor's own.
    std::shared_ptr<ZADAdPreprocessor> finished;
    // A preprocessor not found in the list leaves finished null, and the ad is then given no page
    // ad view.
    if (const auto found = std::find_if(adPreprocessors_.begin(), adPreprocessors_.end(),
                                        [&](const auto& p) { return p.get() == preprocessor; });
        found != adPreprocessors_.end()) {
        finished = *found;
        adPreprocessors_.erase(found);
    }
    std::shared_ptr<ZADNativeAd> nativeAd;
    const ZADAdLoading* adClass = nullptr;
    // Any failed step lands in the invalid-response error below: a configuration that is not a
    // dictionary, an unknown class, a class that was not requested, no first ad, or a class that
    // returns no ad.
    if (const auto* configuration = adConfiguration.dictionary()) {
        adClass = ZADNativeAd::classFromAdConfigurationDictionary(*configuration);
        if (adClass && adLoaderConfiguration_->containsAdTypeClass(adClass)) {
            if (const auto ad =
                    ZADNativeAd::firstAdObjectInAdConfigurationDictionary(*configuration)) {
                nativeAd = adClass->initWithDictionaryOptions(
                    *ad, adLoaderConfiguration_->options().value_or(ZADAdConfiguration::Options{}));
            }
        }
    }
    if (nativeAd) {
        // The ad is checked against the parameters its own class sent with the request. A class
        // that sent none is checked against nullopt, and an ad that fails the check is reported
        // like an unusable response.
        const auto parameters = adClassRequestParameters();
        const auto stored = parameters.find(adClass->className());
        const PlistValue::Dictionary* forClass =
            stored == parameters.end() ? nullptr : stored->second.dictionary();
        if (nativeAd->hasValidConfigurationForRequestParameters(
                forClass ? std::optional<PlistValue::Dictionary>(*forClass) : std::nullopt)) {
            // The page's ad view, not the loader's: the ad's impression and clicks go to
            // that page, and its messages are the ones the ad's overlay hears.
            nativeAd->setSlotAdView(slot, finished ? finished->adView() : nullptr);
            loadAssetsForNativeAd(nativeAd);
            return;
        }
    }
    // The preprocessor's own failure stays readable under the invalid response.
    handleFailedRequestWithRequestError(
        ZADRequestError::errorWithCodeRequestHTTPStatusCodeCustomMessageUnderlyingError(
            ZADRequestError::ReceivedInvalidResponse, nullptr, 0, std::nullopt, error));
}

// Mediation.

bool ZADAdLoader::slotShouldProcessMediatedAdResponseError(ZADSlotControl&,
                                                           const std::shared_ptr<ZADAd>& ad,
                                                           std::shared_ptr<NSError>&) {
    if (ad) {
        // With the loader as the ad's mediation delegate, the mediation methods below answer for
        // this ad.
        ad->setMediationDelegate(selfAs<ZADAdMediationDelegate>());
    }
    return true;
}

std::string ZADAdLoader::connectorClassForAd(const ZADAd&) {
    // Every mediated ad gets the native connector, whatever the ad.
    return ZADMAdNetworkConnectorNativeAd::staticClassName();
}

std::shared_ptr<ZADMediationAdLoaderConfiguration>
ZADAdLoader::adLoaderConfigurationForAd(const ZADAd&) {
    if (!adLoaderConfiguration_) {
        return nullptr;
    }
    std::vector<std::shared_ptr<NSObject>> options;
    // The options map is reduced to its values; the names are dropped.
    for (const auto& [name, option] :
         adLoaderConfiguration_->options().value_or(ZADAdConfiguration::Options{})) {
        options.push_back(option);
    }
    return ZADMediationAdLoaderConfiguration::initWithAdTypesOptions(
        {adLoaderConfiguration_->adTypes().begin(), adLoaderConfiguration_->adTypes().end()},
        std::move(options));
}

bool ZADAdLoader::adProcessMediatedAdWithCompletionHandler(
    const ZADAd&, const std::shared_ptr<NSObject>& mediatedAd,
    ProcessMediatedAdCompletion completion) {
    // Only mediated native ads are handled. Any other kind fails with code 11, naming its class or
    // "(null)". True is returned in both cases, because the outcome goes through the completion.
    if (auto nativeAd = std::dynamic_pointer_cast<ZADMediatedNativeAd>(mediatedAd)) {
        processMediatedNativeAdWithCompletionHandler(nativeAd, std::move(completion));
    } else {
        completion(ZADInternalErrorAdditions::zad_errorWithCodeDescription(
            11, "Ad loader currently isn't able to process returned mediated ad class " +
                    (mediatedAd ? mediatedAd->className() : std::string("(null)"))));
    }
    return true;
}

void ZADAdLoader::processMediatedNativeAdWithCompletionHandler(
    const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd,
    ProcessMediatedAdCompletion completion) {
    const ZADAdLoading* adClass = ZADNativeAd::classFromMediatedNativeAd(*mediatedAd);
    // A network's ad of no format the loader knows: refused as an unusable answer.
    if (!adClass) {
        completion(ZADInternalErrorAdditions::zad_errorWithCodeDescription(
            11, kMediatedNativeAdFailedMessage));
        return;
    }
    std::shared_ptr<NSError> conformanceError;
    // The delegate must support the class of the network's ad, and the conformance error is passed
    // on unchanged.
    if (!ZADCheckDelegateConformance(delegate(), *adClass, &conformanceError)) {
        completion(conformanceError);
        return;
    }
    std::shared_ptr<ZADNativeAd> nativeAd;
    if (auto ownAd = std::dynamic_pointer_cast<ZADNativeAd>(mediatedAd->ad())) {
        // The engine's own ad (the own network's): it keeps its slot and page.
        mediatedAd->setAd(nullptr);
        ownAd->setMediatedNativeAd(mediatedAd);
        ownAd->setAdNetworkClassName(mediatedAd->adNetworkClassName());
        nativeAd = std::move(ownAd);
    } else {
        nativeAd = adClass->initWithMediatedNativeAdOptions(
            mediatedAd, adLoaderConfiguration_ ? adLoaderConfiguration_->options().value_or(
                                                     ZADAdConfiguration::Options{})
                                               : ZADAdConfiguration::Options{});
    }
    if (!nativeAd) {
        completion(ZADInternalErrorAdditions::zad_errorWithCodeDescription(
            11, kMediatedNativeAdFailedMessage));
        return;
    }
    // A native ad with a slot gets the loader's ad unit on that slot too.
    if (const auto& slot = nativeAd->slot()) {
        slot->setAdUnitID(adUnitID_);
    }
    loadAssetsForNativeAd(nativeAd, std::move(completion));
}

void ZADAdLoader::loadAssetsForNativeAd(const std::shared_ptr<ZADNativeAd>& nativeAd,
                                        ProcessMediatedAdCompletion mediationCompletion) {
    // Kept here while assets load, because the completion holds the ad only weakly. Without this
    // the ad could be freed and the completion would return doing nothing.
    nativeAds_.push_back(nativeAd);
    nativeAd->setAdUnitID(adUnitID_);
    nativeAd->setRootViewController(rootViewController_.lock());
    nativeAd->loadAssetsWithCompletionHandler(
        [weak = weakSelf<ZADAdLoader>(), weakAd = std::weak_ptr<ZADNativeAd>(nativeAd),
         mediationCompletion =
             std::move(mediationCompletion)](const std::shared_ptr<NSError>& error) {
            auto self = weak.lock();
            auto nativeAd = weakAd.lock();
            // If the loader or the ad is gone, neither the waterfall nor the delegate hears of the
            // result.
            if (!self || !nativeAd) {
                return;
            }
            if (error) {
                // Not delivered: the loader lets go of it.
                self->dropNativeAd(nativeAd);
                // A mediated load reports the asset failure to the waterfall. A direct load
                // reports it to the delegate as an internal error.
                if (mediationCompletion) {
                    mediationCompletion(error);
                } else {
                    self->handleFailedRequestWithRequestError(
                        ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::InternalError,
                                                                    kAssetsFailedMessage));
                }
                return;
            }
            // The waterfall hears of its winner before the delegate has the ad; an ad that
            // came after the waterfall moved on (or its load was cancelled) is not delivered.
            if (mediationCompletion && !mediationCompletion(nullptr)) {
                self->dropNativeAd(nativeAd);
                return;
            }
            self->nativeAdDidFinishLoadingAssets(nativeAd);
        });
}

void ZADAdLoader::dropNativeAd(const std::shared_ptr<ZADNativeAd>& nativeAd) {
    // Removes every copy of the pointer, and does nothing if the ad is absent.
    std::erase(nativeAds_, nativeAd);
}

void ZADAdLoader::nativeAdDidFinishLoadingAssets(const std::shared_ptr<ZADNativeAd>& nativeAd) {
    // Let go before delivery, so the loader does not hold ads it has delivered. Conformance is
    // checked again because setDelegate may have changed the delegate while the assets loaded.
    dropNativeAd(nativeAd);
    std::shared_ptr<NSError> conformanceError;
    if (!ZADCheckDelegateConformance(delegate(), nativeAd->nativeAdClass(), &conformanceError)) {
        handleFailedRequestWithRequestError(
            ZADRequestError::errorWithCodeRequestHTTPStatusCodeCustomMessageUnderlyingError(
                ZADRequestError::InvalidRequest, nullptr, 0, std::nullopt, conformanceError));
        return;
    }
    nativeAd->adLoaderDidReceiveAd(*this);
}

void ZADAdLoader::nativeAdDidFailToLoadRequiredAssets(
    const std::shared_ptr<ZADNativeAd>& nativeAd) {
    // A missing required asset fails the whole request as a network error.
    dropNativeAd(nativeAd);
    handleFailedRequestWithRequestError(
        ZADRequestError::errorWithCode(ZADRequestError::NetworkError));
}

void ZADAdLoader::handleFailedRequestWithRequestError(const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    // With no delegate the failure is dropped. A null error is replaced by InternalError, so the
    // delegate always gets an error.
    if (auto delegate = this->delegate()) {
        delegate->adLoaderDidFailToReceiveAdWithError(
            *this, error ? error : ZADRequestError::errorWithCode(ZADRequestError::InternalError));
    }
}
