/*
 * Loads an ad through an application-supplied custom event class, named by the connector's
 * "class_name" credential. Each get call resolves that class and checks it against the banner,
 * interstitial or native ad protocol through the registry. It then creates an instance, makes this
 * adapter its delegate, stores it, and passes it the "parameter" (and, for banner and
 * interstitial, "label") credentials with a request built from the connector. The custom event's
 * reports come back through the delegate methods and are relayed to the connector on the main
 * thread. Every local failure becomes an NSError sent through adapterDidFailAd, whichever format
 * was requested.
 */
#include "ads/adapters/ZADMAdapterCustomEvents.h"

#include "ads/adapters/public/ZADCustomEventBanner.h"
#include "ads/adapters/public/ZADCustomEventExtras.h"
#include "ads/adapters/public/ZADCustomEventInterstitial.h"
#include "ads/adapters/public/ZADCustomEventNativeAd.h"
#include "ads/adapters/public/ZADCustomEventRequest.h"
#include "ads/base/ZADLogger.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "platform/base/Check.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"

namespace {
// Domain and code shared by every error built by callBackToConnectorWithError.
constexpr const char* kCustomEventErrorDomain = "ad_mediation";
constexpr long kCustomEventErrorCode = 1;
// Formatted with the class name and the protocol name that was required.
constexpr const char* kNotConforming = "Custom Event class %@ does not conform to the %@ protocol.";
// Used as the "missing" text in the native ad refusal message, not called.
constexpr const char* kNativeRequestSelector =
    "requestNativeAdWithParameter:request:adTypes:options:rootViewController:";
} // namespace

std::shared_ptr<ZADMAdNetworkAdapter>
ZADMAdapterCustomEvents::ClassMethods::initWithZADMAdNetworkConnector(
    const Class&, const std::shared_ptr<ZADMAdNetworkConnector>& connector) const {
    return ZADMAdapterCustomEvents::initWithZADMAdNetworkConnector(connector);
}

// The adapter reports the SDK's own version as its version.
std::optional<std::string> ZADMAdapterCustomEvents::ClassMethods::adapterVersion() const {
    return ZADRequest::sdkVersion();
}

std::optional<std::string> ZADMAdapterCustomEvents::ClassMethods::networkExtrasClass() const {
    return ZADCustomEventExtras::staticClassName();
}

// Adds the native ad selector, so asking whether instances respond to it succeeds for this
// adapter.
bool ZADMAdapterCustomEvents::ClassMethods::instancesRespondToSelector(
    std::string_view selector) const {
    return ZADMAdNetworkAdapter::ClassMethods::instancesRespondToSelector(selector) ||
           selector == ZADMAdNetworkConnectorNativeAd::kGetNativeAdSelector;
}

// Accepts an empty connector. Every later call then finds no connector and reports nothing.
std::shared_ptr<ZADMAdapterCustomEvents> ZADMAdapterCustomEvents::initWithZADMAdNetworkConnector(
    std::weak_ptr<ZADMAdNetworkConnector> connector) {
    return make<ZADMAdapterCustomEvents>(std::move(connector));
}

// Gives a value only when credentials exist, the key is present and its value is a string. A
// number under "label", for instance, yields nullopt.
std::optional<std::string>
ZADMAdapterCustomEvents::credentialNamed(const ZADMediationAdRequest& request,
                                         const std::string& key) {
    const auto& credentials = request.credentials();
    if (!credentials) {
        return std::nullopt;
    }
    const auto found = credentials->find(key);
    if (found == credentials->end() || !found->second.string()) {
        return std::nullopt;
    }
    return *found->second.string();
}

// Forwards a no-argument connector event, passing this adapter. It does nothing once the connector
// has gone.
void ZADMAdapterCustomEvents::relay(void (ZADMAdNetworkConnector::*call)(ZADMAdNetworkAdapter&)) {
    DCHECK_ON_MAIN_THREAD();
    if (auto connector = connector_.lock()) {
        ((*connector).*call)(*this);
    }
}

void ZADMAdapterCustomEvents::failWithError(const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    if (auto connector = connector_.lock()) {
        connector->adapterDidFailAd(*this, error);
    }
}

void ZADMAdapterCustomEvents::callBackToConnectorWithError(const std::string& message) {
    failWithError(
        NSError::errorWithDomainCodeUserInfo(kCustomEventErrorDomain, kCustomEventErrorCode,
                                             {{NSLocalizedDescriptionKey, PlistValue(message)}}));
}

// A missing connector counts as a missing class name. A name with no registered class is logged
// publicly in excerpt form, reported, and gives nullptr.
const Class* ZADMAdapterCustomEvents::customEventClassWithCredentials() {
    auto connector = connector_.lock();
    const auto className = connector ? credentialNamed(*connector, "class_name") : std::nullopt;
    if (!className) {
        callBackToConnectorWithError("No class name for the Custom Event.");
        return nullptr;
    }
    const Class* cls = NSClassFromString(*className);
    if (!cls) {
        const auto message =
            NSString::stringWithFormat("Cannot find Custom Event class named %@.",
                                       ZADMAdNetworkConfig::textExcerpt(*className));
        ZADLogger::sharedInstance()->logPublicMessage(message);
        callBackToConnectorWithError(message);
    }
    return cls;
}

template <class P>
std::shared_ptr<P> ZADMAdapterCustomEvents::customEventConformingTo(const char* failureFormat,
                                                                    const char* missing) {
    const Class* cls = customEventClassWithCredentials();
    if (!cls) {
        return nullptr;
    }
    // The class answers for itself before any instance exists; an instance that turns out
    // not to be one after all is refused the same way.
    std::shared_ptr<P> customEvent;
    // The class is checked for conformance before any instance exists. A failed check, or an
    // instance that does not cast to P, both produce the same logged and reported message.
    if (ClassRegistry::shared().classConformingTo<typename P::ClassMethods>(*cls)) {
        customEvent = std::dynamic_pointer_cast<P>(cls->alloc());
    }
    if (!customEvent) {
        const auto message =
            NSString::stringWithFormat(failureFormat, cls->name, std::string(missing));
        ZADLogger::sharedInstance()->logPublicMessage(message);
        callBackToConnectorWithError(message);
    }
    return customEvent;
}

void ZADMAdapterCustomEvents::getBannerWithSize(ZADAdSize adSize) {
    // Keeps this adapter alive through the call, even if the connector lets it go while hearing a
    // failure.
    const auto keepAlive = self<ZADMAdapterCustomEvents>();
    auto customEvent =
        customEventConformingTo<ZADCustomEventBanner>(kNotConforming, "ZADCustomEventBanner");
    auto connector = connector_.lock();
    // If the connector went away during the class lookup, the created custom event is dropped
    // without a report.
    if (!customEvent || !connector) {
        return;
    }
    auto request = ZADCustomEventRequest::initWithConnector(*connector);
    // The delegate and the strong reference are set before the request, so reports made during the
    // request reach this adapter.
    customEvent->setDelegate(self<ZADMAdapterCustomEvents>());
    customEventBanner_ = customEvent;
    // Absent or non-string credentials are passed on as nullopt.
    customEvent->requestBannerAdParameterLabelRequest(
        adSize, credentialNamed(*connector, "parameter"), credentialNamed(*connector, "label"),
        request);
}

void ZADMAdapterCustomEvents::getInterstitial() {
    const auto keepAlive = self<ZADMAdapterCustomEvents>();
    auto customEvent = customEventConformingTo<ZADCustomEventInterstitial>(
        kNotConforming, "ZADCustomEventInterstitial");
    auto connector = connector_.lock();
    if (!customEvent || !connector) {
        return;
    }
    auto request = ZADCustomEventRequest::initWithConnector(*connector);
    customEvent->setDelegate(self<ZADMAdapterCustomEvents>());
    customEventInterstitial_ = customEvent;
    customEvent->requestInterstitialAdWithParameterLabelRequest(
        credentialNamed(*connector, "parameter"), credentialNamed(*connector, "label"), request);
}

void ZADMAdapterCustomEvents::getNativeAdWithAdTypesOptions(
    const std::vector<std::string>& adTypes,
    const std::vector<std::shared_ptr<NSObject>>& options) {
    const auto keepAlive = self<ZADMAdapterCustomEvents>();
    auto connector = connector_.lock();
    if (!connector) {
        return;
    }
    // The connector type is checked before the class lookup, so a connector that cannot take
    // native ads fails before any custom event is created.
    if (!std::dynamic_pointer_cast<ZADMAdNetworkConnectorNativeAd>(connector)) {
        callBackToConnectorWithError(NSString::stringWithFormat(
            "Connector used %@ isn't a valid connector for requesting native ad",
            connector->className()));
        return;
    }
    auto customEvent = customEventConformingTo<ZADCustomEventNativeAd>(
        "Custom event class %@ doesn't implement method %@.", kNativeRequestSelector);
    if (!customEvent) {
        return;
    }
    auto request = ZADCustomEventRequest::initWithConnector(*connector);
    customEvent->setDelegate(self<ZADMAdapterCustomEvents>());
    customEventNativeAd_ = customEvent;
    // The native request gets only "parameter", no "label", plus the connector's presenting view
    // controller.
    customEvent->requestNativeAdWithParameterRequestAdTypesOptionsRootViewController(
        credentialNamed(*connector, "parameter"), request, adTypes, options,
        connector->viewControllerForPresentingModalView());
}

bool ZADMAdapterCustomEvents::handlesUserClicks() const {
    // False while no native custom event is held.
    return customEventNativeAd_ && customEventNativeAd_->handlesUserClicks();
}

bool ZADMAdapterCustomEvents::handlesUserImpressions() const {
    return customEventNativeAd_ && customEventNativeAd_->handlesUserImpressions();
}

void ZADMAdapterCustomEvents::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    // Does nothing unless an interstitial custom event was created.
    if (customEventInterstitial_) {
        customEventInterstitial_->presentFromRootViewController(root);
    }
}

// The custom event objects stay held; only their delegate links to this adapter are cut.
void ZADMAdapterCustomEvents::stopBeingDelegate() {
    if (customEventBanner_) {
        customEventBanner_->setDelegate({});
    }
    if (customEventInterstitial_) {
        customEventInterstitial_->setDelegate({});
    }
    if (customEventNativeAd_) {
        customEventNativeAd_->setDelegate({});
    }
}

// The custom banner's reports.

void ZADMAdapterCustomEvents::customEventBannerDidReceiveAd(ZADCustomEventBanner&,
                                                            const std::shared_ptr<UIView>& view) {
    DCHECK_ON_MAIN_THREAD();
    if (auto connector = connector_.lock()) {
        connector->adapterDidReceiveAdView(*this, view);
    }
}

void ZADMAdapterCustomEvents::customEventBannerDidFailAd(ZADCustomEventBanner&,
                                                         const std::shared_ptr<NSError>& error) {
    failWithError(error);
}

void ZADMAdapterCustomEvents::customEventBannerWasClicked(ZADCustomEventBanner&) {
    relay(&ZADMAdNetworkConnector::adapterDidGetAdClick);
}

void ZADMAdapterCustomEvents::customEventBannerClickDidOccurInAd(ZADCustomEventBanner& banner,
                                                                 const std::shared_ptr<UIView>&) {
    // A click reported with a view is relayed as a plain click; the view is ignored.
    customEventBannerWasClicked(banner);
}

void ZADMAdapterCustomEvents::customEventBannerWillPresentModal(ZADCustomEventBanner&) {
    relay(&ZADMAdNetworkConnector::adapterWillPresentFullScreenModal);
}

void ZADMAdapterCustomEvents::customEventBannerWillDismissModal(ZADCustomEventBanner&) {
    relay(&ZADMAdNetworkConnector::adapterWillDismissFullScreenModal);
}

void ZADMAdapterCustomEvents::customEventBannerDidDismissModal(ZADCustomEventBanner&) {
    relay(&ZADMAdNetworkConnector::adapterDidDismissFullScreenModal);
}

void ZADMAdapterCustomEvents::customEventBannerWillLeaveApplication(ZADCustomEventBanner&) {
    relay(&ZADMAdNetworkConnector::adapterWillLeaveApplication);
}

std::shared_ptr<UIViewController>
ZADMAdapterCustomEvents::viewControllerForPresentingModalView() const {
    auto connector = connector_.lock();
    // Answers custom events that ask for a presenting controller, giving null once the connector
    // has gone.
    return connector ? connector->viewControllerForPresentingModalView() : nullptr;
}

// The custom interstitial's reports.

void ZADMAdapterCustomEvents::customEventInterstitialDidReceiveAd(ZADCustomEventInterstitial&) {
    relay(&ZADMAdNetworkConnector::adapterDidReceiveInterstitial);
}

void ZADMAdapterCustomEvents::customEventInterstitialDidReceiveAd(
    ZADCustomEventInterstitial& interstitial, const std::shared_ptr<NSObject>&) {
    // The extra object is ignored; this is relayed as a plain interstitial receipt.
    customEventInterstitialDidReceiveAd(interstitial);
}

void ZADMAdapterCustomEvents::customEventInterstitialDidFailAd(
    ZADCustomEventInterstitial&, const std::shared_ptr<NSError>& error) {
    failWithError(error);
}

void ZADMAdapterCustomEvents::customEventInterstitialWasClicked(ZADCustomEventInterstitial&) {
    relay(&ZADMAdNetworkConnector::adapterDidGetAdClick);
}

void ZADMAdapterCustomEvents::customEventInterstitialWillPresent(ZADCustomEventInterstitial&) {
    relay(&ZADMAdNetworkConnector::adapterWillPresentInterstitial);
}

void ZADMAdapterCustomEvents::customEventInterstitialWillDismiss(ZADCustomEventInterstitial&) {
    relay(&ZADMAdNetworkConnector::adapterWillDismissInterstitial);
}

void ZADMAdapterCustomEvents::customEventInterstitialDidDismiss(ZADCustomEventInterstitial&) {
    relay(&ZADMAdNetworkConnector::adapterDidDismissInterstitial);
}

void ZADMAdapterCustomEvents::customEventInterstitialWillLeaveApplication(
    ZADCustomEventInterstitial&) {
    relay(&ZADMAdNetworkConnector::adapterWillLeaveApplication);
}

// The custom native ad's reports.

void ZADMAdapterCustomEvents::customEventNativeAdDidReceiveMediatedNativeAd(
    ZADCustomEventNativeAd&, const std::shared_ptr<NSObject>& ad) {
    DCHECK_ON_MAIN_THREAD();
    auto connector = connector_.lock();
    if (!connector) {
        return;
    }
    // The connector's native ability is checked again when the ad arrives. A connector without it
    // gets an InternalError instead of the ad.
    if (!std::dynamic_pointer_cast<ZADMAdNetworkConnectorNativeAd>(connector)) {
        failWithError(ZADRequestError::errorWithCodeCustomMessage(
            ZADRequestError::InternalError,
            "Native ad response received for connector which can't processed native ad."));
        return;
    }
    connector->adapterDidReceiveMediatedNativeAd(*this, ad);
}

void ZADMAdapterCustomEvents::customEventNativeAdDidFailToLoadWithError(
    ZADCustomEventNativeAd&, const std::shared_ptr<NSError>& error) {
    // Native load failures take the same adapterDidFailAd road as the banner and interstitial
    // ones.
    failWithError(error);
}
