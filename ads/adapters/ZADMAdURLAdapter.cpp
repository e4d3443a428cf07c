/*
 * Fetches an ad through the engine's core controller and shows it in a banner view or interstitial
 * owned by this adapter. getBannerWithSize or getInterstitial first checks the nesting limit, then
 * creates the view and calls loadRequest, which hands the adapter to buildAdURL. The controller
 * then reads requestParameters, requestedAdType and setRequestID, and answers through one of the
 * load or failure callbacks. loadAdHeaders passes the delivered ad, wrapped in ZADExtras, to the
 * owned view, and the view's delegate events go on to the connector. Which of banner_ and
 * interstitial_ exists picks the ad type and the failure road, and shouldRespondToSDKCore_ mutes
 * every core answer once stopBeingDelegate has run.
 */
#include "ads/adapters/ZADMAdURLAdapter.h"

#include "ads/adapters/ZADMNestingLimit.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADRequest+MediationAdditions.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADSDKCoreRectDictionary.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"

namespace {

// Class side given to the registry. Creating an instance forwards to the static initializer, the
// version is the fixed "1.0.0", and network extras are read as ZADExtras.
class AdURLAdapterClassMethods : public ZADMAdNetworkAdapter::ClassMethods {
public:
    std::shared_ptr<ZADMAdNetworkAdapter> initWithZADMAdNetworkConnector(
        const Class&, const std::shared_ptr<ZADMAdNetworkConnector>& connector) const override {
        return ZADMAdURLAdapter::initWithZADMAdNetworkConnector(connector);
    }
    std::optional<std::string> adapterVersion() const override { return "1.0.0"; }
    std::optional<std::string> networkExtrasClass() const override {
        return ZADExtras::staticClassName();
    }
};

} // namespace

void ZADMAdURLAdapter::registerClass() {
    ClassRegistry::shared().registerClass(Class{staticClassName(),
                                                NSObject::staticClassName(),
                                                nullptr,
                                                {},
                                                std::make_shared<AdURLAdapterClassMethods>()});
}

// A null connector gives no adapter. The connector is kept only weakly, so every later use locks
// it and does nothing once it has gone.
std::shared_ptr<ZADMAdURLAdapter> ZADMAdURLAdapter::initWithZADMAdNetworkConnector(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector) {
    if (!connector) {
        return nullptr;
    }
    auto adapter = make<ZADMAdURLAdapter>();
    adapter->connector_ = connector;
    return adapter;
}

void ZADMAdURLAdapter::getBannerWithSize(ZADAdSize adSize) {
    // An existing banner_ or interstitial_ marks the adapter as used. The refusal takes the road
    // of the format already made: for example, getBannerWithSize after getInterstitial is reported
    // through adapterDidFailInterstitial.
    if (banner_ || interstitial_) {
        reportAdLoadFailureWithCodeErrorMessage(
            0, "Adapter already initialized. Create a new instance.");
        return;
    }
    // Checked before banner_ exists, so a refused load leaves the adapter unused. admitNesting
    // reports the refusal itself.
    if (!admitNesting(kBannerAd)) {
        return;
    }
    // banner_ must be set before loadRequest, because requestedAdType and requestParameters read
    // it and requestParameters dereferences it for a banner.
    banner_ = ZADBannerView::initWithAdSize(adSize);
    if (auto connector = connector_.lock()) {
        banner_->setRootViewController(connector->viewControllerForPresentingModalView());
    }
    // The waterfall decides when a mediated banner is asked again, never the banner itself.
    banner_->slot()->setReloadable(false);
    // The delegate is a weak pointer, so the banner does not keep this adapter alive.
    banner_->setDelegate(std::weak_ptr<ZADBannerViewDelegate>(self<ZADMAdURLAdapter>()));
    loadRequest();
}

void ZADMAdURLAdapter::getInterstitial() {
    if (banner_ || interstitial_) {
        reportAdLoadFailureWithCodeErrorMessage(
            0, "Adapter already initialized. Create a new instance.");
        return;
    }
    if (!admitNesting(kInterstitialAd)) {
        return;
    }
    // Created with an empty ad unit ID. The ad it shows arrives later through the extras set in
    // loadAdHeaders.
    interstitial_ = ZADInterstitial::initWithAdUnitID("");
    interstitial_->setDelegate(std::weak_ptr<ZADInterstitialDelegate>(self<ZADMAdURLAdapter>()));
    loadRequest();
}

// Without a connector the load is admitted and mediationDepth_ stays 0. Otherwise the depth the
// nesting limit returns is kept for the request built in loadAdHeaders.
bool ZADMAdURLAdapter::admitNesting(long adType) {
    const auto connector = connector_.lock();
    if (!connector) {
        return true;
    }
    if (const auto nested = ZADMNestingLimit::requestWithin(*connector)) {
        mediationDepth_ = nested->mediationDepth();
        return true;
    }
    // Neither banner_ nor interstitial_ exists yet, so reportAdLoadFailureWithCodeErrorMessage
    // would drop the error. The road is therefore chosen from adType instead.
    if (adType == kBannerAd) {
        connector->adapterDidFailAd(*this, ZADMNestingLimit::tooDeepError());
    } else {
        connector->adapterDidFailInterstitial(*this, ZADMNestingLimit::tooDeepError());
    }
    return false;
}

void ZADMAdURLAdapter::loadRequest() {
    const auto controller = ZADSDKCoreController::sharedInstance();
    // Remembered weakly so that stopBeingDelegate cancels on the same controller it asked.
    coreController_ = controller;
    controller->buildAdURL(self<ZADMAdURLAdapter>());
}

// The delegates are cleared first, so neither the banner nor the interstitial sends further events
// to this adapter.
void ZADMAdURLAdapter::stopBeingDelegate() {
    if (banner_) {
        banner_->setDelegate({});
    }
    if (interstitial_) {
        interstitial_->setDelegate({});
    }
    // The core page's answer would reach nobody: the ask is taken back, so that neither a
    // call nor this adapter waits in the core controller until its time-out.
    shouldRespondToSDKCore_ = false;
    if (const auto controller = coreController_.lock()) {
        controller->cancelBuildAdURL(self<ZADMAdURLAdapter>());
    }
    // Ends any presentation hold through releaseLater rather than by take().
    presentationHold_.releaseLater();
}

void ZADMAdURLAdapter::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    // With no interstitial or no ready ad, nothing is shown and no hold is taken.
    if (!interstitial_ || !interstitial_->isReady()) {
        return;
    }
    // Held until the interstitial's screen has gone (see the header).
    presentationHold_.hold(self<ZADMAdURLAdapter>(), connector_.lock());
    // The local copy keeps the interstitial alive for the whole call, even if interstitial_
    // changes during presentation.
    const auto interstitial = interstitial_;
    interstitial->presentFromRootViewController(root);
}

// Reports success even when there is no banner, for example on an interstitial adapter.
std::optional<bool> ZADMAdURLAdapter::changeAdSizeTo(ZADAdSize adSize) {
    if (banner_) {
        banner_->setAdSize(adSize);
    }
    return true;
}

// The core controller's side.

std::optional<PlistValue::Dictionary> ZADMAdURLAdapter::requestParameters() {
    // Without a connector, "request_param" starts as an empty dictionary and gets only the format
    // keys below.
    auto connector = connector_.lock();
    PlistValue::Dictionary requestParameters;
    if (connector) {
        requestParameters =
            ZADRequestMediationAdditions::requestWithMediationAdRequest(*connector)->parameters();
    }
    const long adType = requestedAdType();
    // The banner branch dereferences banner_. This holds because requestedAdType gives kBannerAd
    // only while banner_ exists. A full-width smart banner gets smart_w "full" and smart_h "auto";
    // a full-width plain banner gets smart_w only; a smart flag without full width adds neither.
    if (adType == kBannerAd) {
        requestParameters["format"] = PlistValue("banner");
        requestParameters["ad_frame"] = ZADActiveViewRectDictionary(banner_->frame());
        requestParameters["ad_bounds"] = ZADActiveViewRectDictionary(banner_->bounds());
        // "smart_h" only ever comes with "smart_w": a height from the device table means
        // nothing for a banner of fixed width.
        const ZADAdSize size = banner_->adSize();
        if (size.flags & kZADAdSizeFlagFullWidth) {
            requestParameters["smart_w"] = PlistValue("full");
            if (size.flags & kZADAdSizeFlagSmartBanner) {
                requestParameters["smart_h"] = PlistValue("auto");
            }
        }
    } else if (adType == kInterstitialAd) {
        requestParameters["format"] = PlistValue("interstitial_mb");
    }
    // Without a connector or a network config, "data" is an empty dictionary and "network_id" an
    // empty string.
    auto device = ZADDevice::sharedInstance();
    PlistValue::Dictionary credentials;
    std::string networkID;
    if (connector) {
        credentials = connector->credentials().value_or(PlistValue::Dictionary{});
        if (const auto& entry = connector->networkConfig()) {
            networkID = entry->networkID();
        }
    }
    // The value of "request_id" is whatever setRequestID last stored, or empty if the controller
    // has not set one yet.
    return PlistValue::Dictionary{
        {"request_param", PlistValue(std::move(requestParameters))},
        {"lat", PlistValue(device->limitAdTrackingString())},
        {"adid", PlistValue(device->rawDeviceIdentifier())},
        {"data", PlistValue(std::move(credentials))},
        {"network_id", PlistValue(std::move(networkID))},
        {"request_id", PlistValue(requestID())},
        {kMediationMarker, PlistValue("1")},
    };
}

long ZADMAdURLAdapter::requestedAdType() {
    // The banner wins when both exist. Before any get call, or after a nesting refusal, the result
    // is kPlainAd.
    return banner_ ? kBannerAd : interstitial_ ? kInterstitialAd : kPlainAd;
}

void ZADMAdURLAdapter::setRequestID(const std::string& requestID) {
    requestID_.store(requestID);
}

std::string ZADMAdURLAdapter::requestID() const {
    return requestID_.load();
}

void ZADMAdURLAdapter::loadAdURLWithParameters(const MessageParameters&) {
    // For this adapter, being asked to load an ad URL always fails with code 1, unless it has
    // stopped being the delegate.
    if (shouldRespondToSDKCore_) {
        reportAdLoadFailureWithCodeErrorMessage(1, "Adapter can't load ad URL.");
    }
}

void ZADMAdURLAdapter::loadAdHeaders(const std::shared_ptr<ZADAd>& ad,
                                     const PlistValue::Dictionary& headers) {
    // Core answers are ignored after stopBeingDelegate, or when no format was ever created.
    if (!shouldRespondToSDKCore_ || (!banner_ && !interstitial_)) {
        return;
    }
    if (!ad) {
        reportAdLoadFailureWithCodeErrorMessage(3, "Received empty ad.");
        return;
    }
    // The record itself stands for "_ad": it keeps what the page's answer set on it.
    auto extras = ZADExtras::init();
    extras->setAd(ad);
    extras->setAdditionalParameters(
        PlistValue::Dictionary{{"_adHeaders", PlistValue(headers)}, {"_useOnce", PlistValue("Y")}});
    // A fresh request, not the connector's, so only these extras and the nesting depth go with it.
    auto request = ZADRequest::request();
    // A mediation answer loads a waterfall inside this one: it nests one level deeper.
    request->setMediationDepth(mediationDepth_);
    request->registerAdNetworkExtras(extras);
    // The check above guarantees interstitial_ is non-null in the else branch.
    if (banner_) {
        banner_->loadRequest(request);
    } else {
        interstitial_->loadRequest(request);
    }
}

void ZADMAdURLAdapter::invalidJavaScriptRequest() {
    // Codes 4 and 5 share the same message; only the code tells the two failures apart.
    if (shouldRespondToSDKCore_) {
        reportAdLoadFailureWithCodeErrorMessage(4, "Failed to load ad. Check network connection.");
    }
}

void ZADMAdURLAdapter::failedJavaScriptFile() {
    if (shouldRespondToSDKCore_) {
        reportAdLoadFailureWithCodeErrorMessage(5, "Failed to load ad. Check network connection.");
    }
}

void ZADMAdURLAdapter::adURLRequestDidFailWithError(const std::shared_ptr<NSError>& error) {
    if (!shouldRespondToSDKCore_) {
        return;
    }
    // Passes the controller's own error unchanged through adapterDidFailAd, whichever format was
    // requested.
    if (auto connector = connector_.lock(); connector && (banner_ || interstitial_)) {
        connector->adapterDidFailAd(*this, error);
    }
}

// The banner's and the interstitial's events.

void ZADMAdURLAdapter::adViewDidReceiveAd(ZADBannerView& bannerView) {
    if (auto connector = connector_.lock()) {
        // The banner view is handed on as a shared pointer taken from the reference.
        connector->adapterDidReceiveAdView(*this, bannerView.self<ZADBannerView>());
    }
}

void ZADMAdURLAdapter::adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                                         const std::shared_ptr<NSError>& error) {
    if (auto connector = connector_.lock()) {
        connector->adapterDidFailAd(*this, error);
    }
}

void ZADMAdURLAdapter::adViewWillPresentScreen(ZADBannerView&) {
    if (auto connector = connector_.lock()) {
        connector->adapterWillPresentFullScreenModal(*this);
    }
}

void ZADMAdURLAdapter::adViewWillDismissScreen(ZADBannerView&) {
    if (auto connector = connector_.lock()) {
        connector->adapterWillDismissFullScreenModal(*this);
    }
}

void ZADMAdURLAdapter::adViewDidDismissScreen(ZADBannerView&) {
    if (auto connector = connector_.lock()) {
        connector->adapterDidDismissFullScreenModal(*this);
    }
}

void ZADMAdURLAdapter::adViewWillLeaveApplication(ZADBannerView&) {
    if (auto connector = connector_.lock()) {
        connector->adapterWillLeaveApplication(*this);
    }
}

void ZADMAdURLAdapter::interstitialDidReceiveAd(ZADInterstitial&) {
    if (auto connector = connector_.lock()) {
        connector->adapterDidReceiveInterstitial(*this);
    }
}

void ZADMAdURLAdapter::interstitialDidFailToReceiveAdWithError(
    ZADInterstitial&, const std::shared_ptr<NSError>& error) {
    if (auto connector = connector_.lock()) {
        connector->adapterDidFailAd(*this, error);
    }
}

void ZADMAdURLAdapter::interstitialWillPresentScreen(ZADInterstitial&) {
    if (auto connector = connector_.lock()) {
        connector->adapterWillPresentInterstitial(*this);
    }
}

void ZADMAdURLAdapter::interstitialWillDismissScreen(ZADInterstitial&) {
    if (auto connector = connector_.lock()) {
        connector->adapterWillDismissInterstitial(*this);
    }
}

void ZADMAdURLAdapter::interstitialDidDismissScreen(ZADInterstitial&) {
    // Kept to the end of this call; afterwards whoever still wants them holds them.
    const auto held = presentationHold_.take();
    // The held connector is preferred, because connector_ alone may have expired while the hold
    // was its only owner.
    if (auto connector = held.connector ? held.connector : connector_.lock()) {
        connector->adapterDidDismissInterstitial(*this);
    }
}

void ZADMAdURLAdapter::interstitialDidFailToPresentScreen(ZADInterstitial&) {
    // Nothing came on screen, so the hold taken in presentInterstitialFromRootViewController is
    // let go.
    presentationHold_.releaseLater();
}

void ZADMAdURLAdapter::interstitialWillLeaveApplication(ZADInterstitial&) {
    if (auto connector = connector_.lock()) {
        connector->adapterWillLeaveApplication(*this);
    }
}

void ZADMAdURLAdapter::interstitialDidReceiveAdClick(ZADInterstitial&) {
    if (auto connector = connector_.lock()) {
        connector->adapterDidGetAdClick(*this);
    }
}

// Failures.

std::shared_ptr<NSError> ZADMAdURLAdapter::errorWithCodeMessage(long code,
                                                                const std::string& message) {
    // Every error built here is in kErrorDomain with the message as its localized description.
    // This file uses code 0 for reuse, 1 for URL load, 3 for an empty ad, and 4 and 5 for script
    // failures.
    return NSError::errorWithDomainCodeUserInfo(kErrorDomain, code,
                                                {{NSLocalizedDescriptionKey, PlistValue(message)}});
}

void ZADMAdURLAdapter::reportAdLoadFailureWithCodeErrorMessage(long code,
                                                               const std::string& message) {
    // Dropped without a connector. With neither format created, it is dropped as well.
    auto connector = connector_.lock();
    if (!connector) {
        return;
    }
    if (banner_) {
        connector->adapterDidFailAd(*this, errorWithCodeMessage(code, message));
    } else if (interstitial_) {
        connector->adapterDidFailInterstitial(*this, errorWithCodeMessage(code, message));
    }
}
