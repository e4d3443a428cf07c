/*
 * Shows the "tab_url" credential as an interstitial in the platform's in-app browser controller.
 * getInterstitial checks that the controller class exists and that the URL is present and one the
 * browser can show, stores it and reports the ad received; presentation makes the controller,
 * presents it and, only when the platform took it, holds itself and its connector in
 * presentationHold_ and becomes the controller's delegate. The browser's "Done" takes the hold and
 * reports will- and did-dismiss. Load failures go through reportLoadFailureWithCodeErrorMessage,
 * which says nothing once the connector is gone.
 */
#include "ads/adapters/ZADMAdapterSafariViewControllerInterstitial.h"

#include "ads/core/public/ZADRequest.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/safariservices/SFSafariViewController.h"
#include "platform/uikit/UIViewController.h"

namespace {

constexpr const char* kErrorDomain = "com.zivido.ads";

class SafariInterstitialClassMethods : public ZADMAdNetworkAdapter::ClassMethods {
public:
    std::shared_ptr<ZADMAdNetworkAdapter> initWithZADMAdNetworkConnector(
        const Class&, const std::shared_ptr<ZADMAdNetworkConnector>& connector) const override {
        return ZADMAdapterSafariViewControllerInterstitial::initWithZADMAdNetworkConnector(
            connector);
    }
    // The adapter reports the SDK's own version.
    std::optional<std::string> adapterVersion() const override { return ZADRequest::sdkVersion(); }
    // Its instances answer the native request too, to refuse it.
    bool instancesRespondToSelector(std::string_view selector) const override {
        return selector == "getNativeAdWithAdTypes:options:" ||
               ZADMAdNetworkAdapter::ClassMethods::instancesRespondToSelector(selector);
    }
};

} // namespace

void ZADMAdapterSafariViewControllerInterstitial::registerClass() {
    ClassRegistry::shared().registerClass(
        Class{staticClassName(),
              NSObject::staticClassName(),
              nullptr,
              {},
              std::make_shared<SafariInterstitialClassMethods>()});
}

std::shared_ptr<ZADMAdapterSafariViewControllerInterstitial>
ZADMAdapterSafariViewControllerInterstitial::initWithZADMAdNetworkConnector(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector) {
    // Made empty, then given the connector, which it holds weakly.
    auto adapter = make<ZADMAdapterSafariViewControllerInterstitial>();
    adapter->connector_ = connector;
    return adapter;
}

// Detaches the browser's delegate and hands the presentation hold to releaseLater.
ZADMAdapterSafariViewControllerInterstitial::~ZADMAdapterSafariViewControllerInterstitial() {
    stopBeingDelegate();
}

void ZADMAdapterSafariViewControllerInterstitial::getBannerWithSize(ZADAdSize) {
    // Unsupported formats fail with code 0, the same code as an unavailable browser class.
    reportLoadFailureWithCodeErrorMessage(0, "Banner load request is not supported.");
}

void ZADMAdapterSafariViewControllerInterstitial::getNativeAdWithAdTypesOptions(
    const std::vector<std::string>&, const std::vector<std::shared_ptr<NSObject>>&) {
    reportLoadFailureWithCodeErrorMessage(0, "Native load request is not supported.");
}

void ZADMAdapterSafariViewControllerInterstitial::getInterstitial() {
    // The controller class is looked up by name; when it is absent the load fails with code 0.
    if (!NSClassFromString(SFSafariViewController::staticClassName())) {
        reportLoadFailureWithCodeErrorMessage(0, "SFSafariViewController requires iOS 9 or above.");
        return;
    }
    auto connector = connector_.lock();
    // Stays null when the connector, its credentials or the key is missing, so each of these fails
    // below with code 3.
    const PlistValue* tabURL = nullptr;
    if (connector && connector->credentials()) {
        if (auto found = connector->credentials()->find("tab_url");
            found != connector->credentials()->end()) {
            tabURL = &found->second;
        }
    }
    if (!tabURL || !tabURL->string() || tabURL->string()->empty()) {
        reportLoadFailureWithCodeErrorMessage(3, "tab_url is absent or empty");
        return;
    }
    // Checked now, not when shown: the browser takes web pages only, and an ad that cannot be
    // shown must not count as received.
    auto url = NSURL::URLWithString(*tabURL->string());
    if (!url || !SFSafariViewController::canShowURL(*url)) {
        reportLoadFailureWithCodeErrorMessage(3, "tab_url is not an http or https URL");
        return;
    }
    tabURL_ = std::move(url);
    // connector is non-null here: without it tabURL stayed null and the load already failed above.
    connector->adapterDidReceiveInterstitial(*this);
}

void ZADMAdapterSafariViewControllerInterstitial::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    // Without a stored URL, that is with no successful load, no controller is made and the
    // presentation fails.
    auto controller = tabURL_ ? SFSafariViewController::initWithURL(tabURL_) : nullptr;
    // Keeps the adapter alive through the connector calls below, which may drop the application's
    // hold on it.
    const auto keepAlive = self<ZADMAdapterSafariViewControllerInterstitial>();
    if (controller && root) {
        root->presentViewControllerAnimatedCompletion(controller, true, nullptr);
    }
    // Only a browser the platform took is on its way: the application hears otherwise
    // that the interstitial could not be shown, and waits for no dismissal.
    if (!controller || !root || controller->presentingViewController() != root) {
        if (auto connector = connector_.lock()) {
            connector->adapterDidFailToPresentInterstitial(*this);
        }
        return;
    }
    // Detaches any earlier controller and releases any earlier hold before a new hold is taken.
    stopBeingDelegate();
    presentationHold_.hold(keepAlive, connector_.lock());
    // The will-present report goes through the connector the hold now keeps.
    if (const auto& connector = presentationHold_.connector()) {
        connector->adapterWillPresentInterstitial(*this);
    }
    safariViewController_ = controller;
    // The delegate is set only after the hold is taken, so "Done" finds the hold in place.
    safariViewController_->setDelegate(self<ZADMAdapterSafariViewControllerInterstitial>());
}

void ZADMAdapterSafariViewControllerInterstitial::stopBeingDelegate() {
    if (safariViewController_) {
        safariViewController_->setDelegate({});
    }
    presentationHold_.releaseLater();
}

void ZADMAdapterSafariViewControllerInterstitial::safariViewControllerDidCompleteInitialLoad(
    SFSafariViewController&, bool) {
    // The setting is removed after the first load whether or not that load succeeded.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(kRenderInBrowserKey);
}

void ZADMAdapterSafariViewControllerInterstitial::safariViewControllerDidFinish(
    SFSafariViewController&) {
    // Kept to the end of this call; afterwards whoever still wants them holds them.
    const auto held = presentationHold_.take();
    // When no hold was taken, the dismissal goes to the weakly held connector, if it is still
    // alive.
    if (auto connector = held.connector ? held.connector : connector_.lock()) {
        connector->adapterWillDismissInterstitial(*this);
        connector->adapterDidDismissInterstitial(*this);
    }
}

// The engine's domain, with the message as the localized description.
void ZADMAdapterSafariViewControllerInterstitial::reportLoadFailureWithCodeErrorMessage(
    long code, const std::string& message) {
    if (auto connector = connector_.lock()) {
        connector->adapterDidFailAd(
            *this, NSError::errorWithDomainCodeUserInfo(
                       kErrorDomain, code, {{NSLocalizedDescriptionKey, PlistValue(message)}}));
    }
}
