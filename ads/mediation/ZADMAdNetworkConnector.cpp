#include "ads/mediation/ZADMAdNetworkConnector.h"

#include "ads/base/ZADLogger.h"
#include "ads/base/ZADStringFromDouble.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADRequestError.h"
#include "ads/core/ZADSlot.h"
#include "ads/mediation/ZADClickTrackerCollection+Mediation.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/mediation/ZADMUtilities.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADLocation.h"
#include "ads/signals/ZADSlotStatistics.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIViewController.h"

namespace {
constexpr const char* kShareLocationKey = "gwhirl_share_location";

// The response-wide templates followed by the entry's; nothing when both give none.
std::optional<PlistValue::Array> joinedTemplates(const std::optional<PlistValue::Array>& first,
                                                 const std::optional<PlistValue::Array>& second) {
    PlistValue::Array all = first.value_or(PlistValue::Array{});
    const auto& more = second.value_or(PlistValue::Array{});
    all.insert(all.end(), more.begin(), more.end());
    return all.empty() ? std::nullopt : std::optional(std::move(all));
}
} // namespace

std::shared_ptr<ZADMAdNetworkConnector> ZADMAdNetworkConnector::alloc() {
    return make<ZADMAdNetworkConnector>();
}

ZADMAdNetworkConnector::~ZADMAdNetworkConnector() {
    askAdapterToStopBeingDelegate();
}

void ZADMAdNetworkConnector::initWithConfigNetworkConfig(
    std::shared_ptr<ZADMConfig> config, std::shared_ptr<ZADMAdNetworkConfig> networkConfig) {
    mediationConfig_ = std::move(config);
    networkConfig_ = std::move(networkConfig);
    strippedCredentials_ = networkConfig_ ? networkConfig_->credentials() : std::nullopt;
    if (strippedCredentials_) {
        const auto share = strippedCredentials_->find(kShareLocationKey);
        isLocationShared_ = share != strippedCredentials_->end() && share->second.string() &&
                            *share->second.string() == "1";
        strippedCredentials_->erase(kShareLocationKey);
    }
}

void ZADMAdNetworkConnector::setUpAdapter() {
    const Class* cls = networkConfig_ ? networkConfig_->adapterClass() : nullptr;
    const auto* classMethods = cls ? ZADMAdNetworkAdapter::adapterClassMethods(*cls) : nullptr;
    adapter_ = classMethods ? classMethods->initWithZADMAdNetworkConnector(
                                  *cls, self<ZADMAdNetworkConnector>())
                            : nullptr;
}

void ZADMAdNetworkConnector::getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>&) {
    failRequestWithMessage("Instantiated connector " + className() + " can't request an ad.");
}

void ZADMAdNetworkConnector::failRequestWithMessage(const std::string& message) {
    const auto error =
        ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::InternalError, message);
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
    const Class* cls = networkConfig_ ? networkConfig_->adapterClass() : nullptr;
    const auto* classMethods = cls ? ZADMAdNetworkAdapter::adapterClassMethods(*cls) : nullptr;
    std::optional<std::string> version = classMethods ? classMethods->adapterVersion() : std::nullopt;
    if (!version && adapter_) {
        version = adapter_->instanceAdapterVersion();
    }
    return "adapter: " + currentAdapterName() + ", version: " + version.value_or("unknown");
}

std::shared_ptr<ZADSlot> ZADMAdNetworkConnector::slot() const {
    auto manager = adManager();
    return manager ? manager->slot() : nullptr;
}

std::shared_ptr<ZADRequest> ZADMAdNetworkConnector::loadingRequest() const {
    auto owner = slot();
    return owner ? owner->loadingRequest() : nullptr;
}

ZADAdSize ZADMAdNetworkConnector::adSize() const {
    auto owner = slot();
    return owner && owner->ad() ? ZADAdSizeMakeFromSize(owner->ad()->size()) : kZADAdSizeInvalid;
}

double ZADMAdNetworkConnector::croppedContentThreshold() const {
    auto owner = slot();
    return owner && owner->ad() ? owner->ad()->croppedContentThreshold() : 0;
}

// Pings.

void ZADMAdNetworkConnector::reportClick() {
    if (clicked_) {
        return;
    }
    clicked_ = true;
    pingMediationURLsDefaultURLDurationsExitCodesFillStatus(
        joinedTemplates(mediationConfig_->clickURLs(), networkConfig_->clickURLs()),
        ZADMUtilities::clickTemplate(), std::nullopt, std::nullopt, std::nullopt);
}

void ZADMAdNetworkConnector::reportImpression() {
    std::optional<std::string> durations;
    std::optional<std::string> exitCodes;
    if (auto owner = slot()) {
        const auto& statistics = owner->slotStats();
        durations = statistics->adapterDurationsParameter();
        exitCodes = statistics->adapterExitCodesParameter();
        statistics->resetTimingAdapters();
    }
    pingMediationURLsDefaultURLDurationsExitCodesFillStatus(
        joinedTemplates(mediationConfig_->impressionURLs(), networkConfig_->impressionURLs()),
        ZADMUtilities::impressionTemplate(), durations, exitCodes, std::nullopt);
}

void ZADMAdNetworkConnector::reportFill() {
    std::optional<std::string> fillStatus;
    if (auto owner = slot()) {
        fillStatus = owner->slotStats()->adapterFillStatusParameter();
        owner->slotStats()->resetFillStatus();
    }
    pingMediationURLsDefaultURLDurationsExitCodesFillStatus(networkConfig_->fillURLs(), std::nullopt,
                                                            std::nullopt, std::nullopt, fillStatus);
}

void ZADMAdNetworkConnector::pingMediationURLsDefaultURLDurationsExitCodesFillStatus(
    const std::optional<PlistValue::Array>& templates,
    const std::optional<std::string>& defaultTemplate, const std::optional<std::string>& durations,
    const std::optional<std::string>& exitCodes, const std::optional<std::string>& fillStatus) {
    const auto& qdata = mediationConfig_->qdata();
    ZADClickTrackerCollectionMediation::
        trackMediationURLsFromTemplatesDefaultTemplateNetworkIDAllocationIDQDataAppKeyRefreshDurationsExitCodesFillStatus(
            *ZADClickTrackerCollection::sharedInstance(), templates, defaultTemplate,
            networkConfig_->networkID(), networkConfig_->allocationID(),
            qdata ? std::optional(qdata->stringValue()) : std::nullopt, mediationConfig_->appKey(),
            didNetworkRefresh_, durations, exitCodes, fillStatus);
}

// The request's facts.

std::optional<std::string> ZADMAdNetworkConnector::publisherId() const {
    return networkConfig_ ? networkConfig_->publisherID() : std::nullopt;
}

bool ZADMAdNetworkConnector::testMode() const {
    auto request = loadingRequest();
    return request && request->isATestDevice();
}

std::shared_ptr<ZADAdNetworkExtras> ZADMAdNetworkConnector::networkExtras() const {
    const Class* cls = networkConfig_ ? networkConfig_->adapterClass() : nullptr;
    const auto* classMethods = cls ? ZADMAdNetworkAdapter::adapterClassMethods(*cls) : nullptr;
    const auto extrasClass = classMethods ? classMethods->networkExtrasClass() : std::nullopt;
    if (!extrasClass) {
        ZADLogger::sharedInstance()->logPublicMessage(
            "Adapter class " + currentAdapterName() +
            " does not respond to networkExtrasClass. Unable to retrieve network extras.");
        return nullptr;
    }
    auto request = loadingRequest();
    return request ? request->adNetworkExtrasFor(*extrasClass) : nullptr;
}

std::optional<bool> ZADMAdNetworkConnector::childDirectedTreatment() const {
    auto request = loadingRequest();
    return request ? request->childDirectedTreatment() : std::nullopt;
}

long ZADMAdNetworkConnector::userGender() const {
    auto request = loadingRequest();
    return request ? request->gender() : 0;
}

std::optional<NSDate> ZADMAdNetworkConnector::userBirthday() const {
    auto request = loadingRequest();
    return request ? request->birthday() : std::nullopt;
}

bool ZADMAdNetworkConnector::userHasLocation() const {
    auto request = loadingRequest();
    return isLocationShared_ && request && request->location() &&
           request->location()->isPreciseLocation();
}

double ZADMAdNetworkConnector::userLatitude() const {
    return userHasLocation() ? loadingRequest()->location()->latitude() : 0;
}

double ZADMAdNetworkConnector::userLongitude() const {
    return userHasLocation() ? loadingRequest()->location()->longitude() : 0;
}

double ZADMAdNetworkConnector::userLocationAccuracyInMeters() const {
    return userHasLocation() ? loadingRequest()->location()->accuracy() : 0;
}

std::optional<std::string> ZADMAdNetworkConnector::userLocationDescription() const {
    auto request = loadingRequest();
    if (!isLocationShared_ || !request || !request->location()) {
        return std::nullopt;
    }
    return request->location()->locationDescription();
}

std::optional<std::vector<std::string>> ZADMAdNetworkConnector::userKeywords() const {
    auto request = loadingRequest();
    return request ? request->keywords() : std::nullopt;
}

std::optional<PlistValue::Dictionary> ZADMAdNetworkConnector::inlineAd() const {
    if (!networkConfig_ || !networkConfig_->ad()) {
        return std::nullopt;
    }
    PlistValue::Dictionary ad = *networkConfig_->ad();
    const ZADAdSize size = adSize();
    ad["_native_sdk_auto_protection"] = PlistValue(autoClickProtectionEnabled());
    ad["_native_interstitial_size_width"] = PlistValue(ZADStringFromDouble(size.size.width));
    ad["_native_interstitial_size_height"] = PlistValue(ZADStringFromDouble(size.size.height));
    ad["_native_cropped_content_threshold"] =
        PlistValue(ZADStringFromDouble(croppedContentThreshold()));
    return ad;
}

std::optional<PlistValue::Dictionary> ZADMAdNetworkConnector::extras() const {
    return networkConfig_ ? networkConfig_->extras() : std::nullopt;
}

std::vector<PlistValue::Array> ZADMAdNetworkConnector::adapterNames() const {
    std::vector<PlistValue::Array> names;
    for (const auto& entry : mediationConfig_->adNetworkConfigs()) {
        names.push_back(entry->adapterList().value_or(PlistValue::Array{}));
    }
    return names;
}

std::string ZADMAdNetworkConnector::currentAdapterName() const {
    const Class* cls = networkConfig_ ? networkConfig_->adapterClass() : nullptr;
    return cls ? cls->name : std::string();
}

std::optional<std::string> ZADMAdNetworkConnector::userRequestAgent() const {
    auto request = loadingRequest();
    return request ? request->requestAgent() : std::nullopt;
}

bool ZADMAdNetworkConnector::autoClickProtectionEnabled() const {
    auto owner = slot();
    return owner && owner->ad() && owner->ad()->autoClickProtection() &&
           owner->ad()->autoClickProtection()->enabled();
}

// What adapters call.

std::shared_ptr<UIViewController> ZADMAdNetworkConnector::viewControllerForPresentingModalView() const {
    auto owner = slot();
    return owner ? owner->viewControllerForPresentingModalView() : nullptr;
}

void ZADMAdNetworkConnector::adapterDidFailAd(ZADMAdNetworkAdapter& adapter,
                                              const std::shared_ptr<NSError>& error) {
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
    if (auto owner = slot()) {
        owner->adWillLeaveApplication();
        owner->willLeaveAppDueToClick();
    }
    reportClick();
}
