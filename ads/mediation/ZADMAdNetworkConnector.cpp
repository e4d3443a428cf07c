/*
 * Connects one waterfall attempt's adapter to the mediation manager and its slot. setUpAdapter
 * builds the adapter from the network entry's class. Its failure and click callbacks count only
 * when they come from that same adapter, and they become manager calls or slot events. The slot is
 * reached only through the weak manager link, so a detached connector reaches nobody. All pings go
 * through one path that adds the refresh flag. Clicks are latched by clicked_ until rearmed, and
 * each delivered view gets its own impression monitor, which sends the ping at its first
 * impression and is then released.
 */
#include "ads/mediation/ZADMAdNetworkConnector.h"

#include "ads/base/ZADStringFromDouble.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotMediationEvents.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/mediation/ZADMUtilities.h"
#include "ads/signals/ZADImpressionMonitor.h"
#include "ads/signals/ZADLocation.h"
#include "ads/signals/ZADSlotStatistics.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIViewController.h"

std::shared_ptr<ZADMAdNetworkConnector> ZADMAdNetworkConnector::alloc() {
    return make<ZADMAdNetworkConnector>();
}

// The monitor's delegate is cleared first, so it can no longer call back into a connector being
// destroyed; then the adapter is detached.
ZADMAdNetworkConnector::~ZADMAdNetworkConnector() {
    stopImpressionMonitor();
    askAdapterToStopBeingDelegate();
}

void ZADMAdNetworkConnector::deliverAdViewToManager(const std::shared_ptr<UIView>& view) {
    auto self = this->self<ZADMAdNetworkConnector>(); // the manager may drop it
    if (auto manager = adManager()) {
        manager->adRequestReturnsFromConnectorWithView(self, view);
    }
    // An earlier view's monitor is let go even when the new view is null, so that monitor can no
    // longer ping for a view the manager has replaced.
    stopImpressionMonitor();
    if (!view) {
        return;
    }
    // The sampling interval is read from the shared core controller each time the monitor asks,
    // not fixed when the monitor is created.
    impressionMonitor_ = ZADImpressionMonitor::initWithViewImpressionDefinition(
        view, mediationConfig()->impressionDefinition(),
        [] { return ZADSDKCoreController::sharedInstance()->activeViewSamplingInterval(); });
    impressionMonitor_->setDelegate(self);
    impressionMonitor_->startMonitoring();
}

void ZADMAdNetworkConnector::impressionMonitorDidMonitorImpression(ZADImpressionMonitor&) {
    // Stopping after the ping gives one impression per delivered view; another impression needs
    // another delivery.
    reportImpression();
    stopImpressionMonitor();
}

void ZADMAdNetworkConnector::stopImpressionMonitor() {
    // The member is cleared before the monitor is told anything, so a call back into this
    // connector during stopMonitoring finds no monitor to stop again.
    if (auto monitor = std::exchange(impressionMonitor_, nullptr)) {
        monitor->setDelegate({});
        monitor->stopMonitoring();
    }
}

void ZADMAdNetworkConnector::initWithConfigNetworkConfig(
    std::shared_ptr<ZADMConfig> config, std::shared_ptr<ZADMAdNetworkConfig> networkConfig) {
    setMediationConfig(std::move(config));
    takeNetworkConfig(std::move(networkConfig));
}

void ZADMAdNetworkConnector::setUpAdapter() {
    // The adapter comes only from the entry's class, and only when adapterClassMethods finds the
    // adapter interface on it; otherwise adapter_ becomes null, replacing any earlier adapter.
    const Class* cls = networkConfig() ? networkConfig()->adapterClass() : nullptr;
    const auto* classMethods = cls ? ZADMAdNetworkAdapter::adapterClassMethods(*cls) : nullptr;
    adapter_ =
        classMethods
            ? classMethods->initWithZADMAdNetworkConnector(*cls, self<ZADMAdNetworkConnector>())
            : nullptr;
}

void ZADMAdNetworkConnector::getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>&) {
    // The message names the runtime class, so a subclass that falls through to this base shows up
    // in the error.
    failRequestWithMessage("Instantiated connector " + className() + " can't request an ad.");
}

void ZADMAdNetworkConnector::failRequestWithMessage(const std::string& message) {
    const auto error =
        ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::InternalError, message);
    // With an adapter, the failure goes through the virtual adapterDidFailAd, so a subclass's
    // override runs (the banner records its return there) and the match check passes; without one,
    // it goes straight to the manager.
    if (adapter_) {
        adapterDidFailAd(*adapter_, error);
    } else {
        reportFailureToManager(error);
    }
}

void ZADMAdNetworkConnector::askAdapterToStopBeingDelegate() {
    if (adapter_) {
        adapter_->stopBeingDelegate();
    }
}

std::string ZADMAdNetworkConnector::adapterVersion() const {
    const Class* cls = networkConfig() ? networkConfig()->adapterClass() : nullptr;
    const auto* classMethods = cls ? ZADMAdNetworkAdapter::adapterClassMethods(*cls) : nullptr;
    // The class-level version wins; the instance is asked only when the class gives none. For
    // example, no class version and an adapter answering "2.1" give "adapter: <name>, version:
    // 2.1".
    std::optional<std::string> version =
        classMethods ? classMethods->adapterVersion() : std::nullopt;
    if (!version && adapter_) {
        version = adapter_->instanceAdapterVersion();
    }
    return "adapter: " + currentAdapterName() + ", version: " + version.value_or("unknown");
}

std::shared_ptr<ZADSlotMediationEvents> ZADMAdNetworkConnector::slot() const {
    // The slot is reached only through the manager, so once the manager is gone the loading
    // request, size, threshold and view controller all come back empty.
    auto manager = adManager();
    return manager ? manager->slot() : nullptr;
}

std::shared_ptr<ZADRequest> ZADMAdNetworkConnector::loadingRequest() const {
    auto owner = slot();
    return owner ? owner->loadingRequest() : nullptr;
}

ZADAdSize ZADMAdNetworkConnector::adSize() const {
    auto owner = slot();
    // Without a slot or its ad, the size is kZADAdSizeInvalid, and croppedContentThreshold below
    // returns 0.
    return owner && owner->ad() ? ZADAdSizeMakeFromSize(owner->ad()->size()) : kZADAdSizeInvalid;
}

double ZADMAdNetworkConnector::croppedContentThreshold() const {
    auto owner = slot();
    return owner && owner->ad() ? owner->ad()->croppedContentThreshold() : 0;
}

// Pings.

void ZADMAdNetworkConnector::reportClick() {
    // The flag is set before the ping, so repeated click, leave-application and full-screen
    // callbacks send at most one click ping until rearmClick.
    if (clicked_) {
        return;
    }
    clicked_ = true;
    pingMediationURLsDefaultURLDurationsExitCodesFillStatus(
        joinedTemplates(mediationConfig()->clickURLs(), networkConfig()->clickURLs()),
        ZADMUtilities::clickTemplate(), std::nullopt, std::nullopt, std::nullopt);
}

void ZADMAdNetworkConnector::fullScreenWillPresent() {
    // A presentation begins only when none is up, so repeated will-present calls count once.
    if (!fullScreen_.isUp()) {
        fullScreen_ = ZADFullScreenPresentations::begin(nullptr);
    }
}

void ZADMAdNetworkConnector::reportImpression() {
    std::optional<std::string> durations;
    std::optional<std::string> exitCodes;
    if (auto owner = slot()) {
        const auto& statistics = owner->slotStats();
        durations = statistics->adapterDurationsParameter();
        exitCodes = statistics->adapterExitCodesParameter();
        // The reset after reading keeps the next impression ping from repeating these values;
        // without a slot the ping goes out without them.
        statistics->resetTimingAdapters();
    }
    pingMediationURLsDefaultURLDurationsExitCodesFillStatus(
        joinedTemplates(mediationConfig()->impressionURLs(), networkConfig()->impressionURLs()),
        ZADMUtilities::impressionTemplate(), durations, exitCodes, std::nullopt);
}

void ZADMAdNetworkConnector::reportFill() {
    std::optional<std::string> fillStatus;
    if (auto owner = slot()) {
        fillStatus = owner->slotStats()->adapterFillStatusParameter();
        owner->slotStats()->resetFillStatus();
    }
    // Unlike clicks and impressions, the fill ping uses only the network's own templates, with no
    // configuration-wide list and no default template.
    pingMediationURLsDefaultURLDurationsExitCodesFillStatus(
        networkConfig()->fillURLs(), std::nullopt, std::nullopt, std::nullopt, fillStatus);
}

void ZADMAdNetworkConnector::pingMediationURLsDefaultURLDurationsExitCodesFillStatus(
    const std::optional<PlistValue::Array>& templates,
    const std::optional<std::string>& defaultTemplate, const std::optional<std::string>& durations,
    const std::optional<std::string>& exitCodes, const std::optional<std::string>& fillStatus) {
    // Every ping carries didNetworkRefresh_, so the same templates tell a first ad apart from the
    // network's own refresh.
    pingTemplates(templates, defaultTemplate, didNetworkRefresh_, durations, exitCodes, fillStatus);
}

// The request's facts.

std::optional<std::string> ZADMAdNetworkConnector::networkExtrasClassName() const {
    const Class* cls = networkConfig() ? networkConfig()->adapterClass() : nullptr;
    const auto* classMethods = cls ? ZADMAdNetworkAdapter::adapterClassMethods(*cls) : nullptr;
    return classMethods ? classMethods->networkExtrasClass() : std::nullopt;
}

bool ZADMAdNetworkConnector::userHasLocation() const {
    // The base check runs first; the precise-location test is reached only when that check holds.
    return ZADMAdNetworkRequest::userHasLocation() &&
           loadingRequest()->location()->isPreciseLocation();
}

std::optional<PlistValue::Dictionary> ZADMAdNetworkConnector::inlineAd() const {
    if (!networkConfig() || !networkConfig()->ad()) {
        return std::nullopt;
    }
    // The copy leaves the parsed entry unchanged. The added keys carry the slot's auto-click
    // protection, size and cropped-content threshold, with the numbers turned into strings by
    // ZADStringFromDouble.
    PlistValue::Dictionary ad = *networkConfig()->ad();
    const ZADAdSize size = adSize();
    ad["_native_sdk_auto_protection"] = PlistValue(autoClickProtectionEnabled());
    ad["_native_interstitial_size_width"] = PlistValue(ZADStringFromDouble(size.size.width));
    ad["_native_interstitial_size_height"] = PlistValue(ZADStringFromDouble(size.size.height));
    ad["_native_cropped_content_threshold"] =
        PlistValue(ZADStringFromDouble(croppedContentThreshold()));
    return ad;
}

bool ZADMAdNetworkConnector::autoClickProtectionEnabled() const {
    auto owner = slot();
    return owner && owner->ad() && owner->ad()->autoClickProtection() &&
           owner->ad()->autoClickProtection()->enabled();
}

// What adapters call.

std::shared_ptr<UIViewController>
ZADMAdNetworkConnector::viewControllerForPresentingModalView() const {
    auto owner = slot();
    return owner ? owner->rootViewController() : nullptr;
}

void ZADMAdNetworkConnector::adapterDidFailAd(ZADMAdNetworkAdapter& adapter,
                                              const std::shared_ptr<NSError>& error) {
    // A callback from any adapter but the current one is dropped, so a replaced adapter's late
    // failure cannot end this attempt.
    if (matches(adapter)) {
        reportFailureToManager(error);
    }
}

void ZADMAdNetworkConnector::reportFailureToManager(const std::shared_ptr<NSError>& error) {
    if (auto manager = adManager()) {
        manager->adRequestFailedFromConnectorWithError(self<ZADMAdNetworkConnector>(), error);
    }
}

void ZADMAdNetworkConnector::adapterDidGetAdClick(ZADMAdNetworkAdapter& adapter) {
    if (matches(adapter)) {
        reportClick();
    }
}

void ZADMAdNetworkConnector::adapterWillLeaveApplication(ZADMAdNetworkAdapter&) {
    // No adapter match is checked here. The slot hears both leave-application events, then the
    // click ping follows, which clicked_ keeps to one per ad.
    if (auto owner = slot()) {
        owner->adWillLeaveApplication();
        owner->willLeaveAppDueToClick();
    }
    reportClick();
}
