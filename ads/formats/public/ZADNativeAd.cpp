/*
 * Builds native ads from one ad object of a native answer or from a network's mediated ad, and
 * picks each ad's format class from a fixed table. Asset loading has two sides: the handler list
 * and the started flag live on a private serial queue, while the requested, completed and failed
 * books are kept on the main thread. Once every requested name is completed, or a required one
 * fails, the handlers are swapped out and called on the main queue. Clicks and the impression are
 * serialized to JSON and run as script calls in the slot's ad view.
 */
#include "ads/formats/public/ZADNativeAd.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSError+ZADInternalErrorAdditions.h"
#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/formats/native/ZADNativeAd+MediationNotificationAdditions.h"
#include "ads/formats/public/ZADNativeAdDelegate.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeCustomTemplateAd.h"
#include "ads/mediation/ZADMediatedNativeAd.h"
#include "ads/mediation/ZADMediatedNativeAdProtocol.h"
#include "ads/mediation/ZADMediatedNativeAppInstallAd.h"
#include "ads/mediation/ZADMediatedNativeContentAd.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/base/Check.h"
#include "platform/dispatch/MainThreadPtr.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIViewController.h"

#include <algorithm>
#include <map>

namespace {

// Label of the serial queue that alone reads and writes the handler list and the started flag.
constexpr const char* kNativeAdLockQueueLabel = "com.zivido.vazer.native-ad";

// The strings of a JSON array; anything else in it, or a member of another type, is left
// out.
std::set<std::string> stringsIn(const PlistValue& value) {
    // A set, so repeated URLs in the array are kept once.
    std::set<std::string> strings;
    if (const auto* array = value.array()) {
        for (const auto& element : *array) {
            if (const auto* text = element.string()) {
                strings.insert(*text);
            }
        }
    }
    return strings;
}

} // namespace

ZADNativeAd::ZADNativeAd()
    : lockQueue_(dispatch_queue_create(kNativeAdLockQueueLabel, DISPATCH_QUEUE_SERIAL)) {}

ZADNativeAd::~ZADNativeAd() = default;

std::optional<PlistValue::Dictionary>
ZADNativeAd::firstAdObjectInAdConfigurationDictionary(const PlistValue::Dictionary& configuration) {
    // A missing "ads", a non-array, an empty array or a first element that is not an object all
    // give no ad object.
    const auto found = configuration.find("ads");
    if (found == configuration.end()) {
        return std::nullopt;
    }
    const auto* ads = found->second.array();
    if (!ads || ads->empty()) {
        return std::nullopt;
    }
    if (const auto* first = ads->front().dictionary()) {
        return *first;
    }
    return std::nullopt;
}

const ZADAdLoading* ZADNativeAd::classForFormatAdType(const std::string& format,
                                                      const std::string& adType,
                                                      std::shared_ptr<NSError>* error) {
    // Built once on first use; for example ("native", "2") gives the app-install class, while
    // ("native", "4") or ("banner", "1") fall through to the error.
    static const std::map<std::string, std::map<std::string, const ZADAdLoading*>> table{
        {"native",
         {{"1", &ZADNativeContentAd::adLoadingClass()},
          {"2", &ZADNativeAppInstallAd::adLoadingClass()},
          {"3", &ZADNativeCustomTemplateAd::adLoadingClass()}}}};
    if (const auto byFormat = table.find(format); byFormat != table.end()) {
        if (const auto cls = byFormat->second.find(adType); cls != byFormat->second.end()) {
            return cls->second;
        }
    }
    // The error is built only when the caller passed somewhere to put it; the return value alone
    // tells failure.
    if (error) {
        *error = ZADInternalErrorAdditions::zad_errorWithCodeDescription(
            ZADInternalErrorAdditions::kZADInternalErrorInvalidArgument,
            "Invalid ad format: \"" + format + "\", " + adType + ".");
    }
    return nullptr;
}

const ZADAdLoading*
ZADNativeAd::classFromAdConfigurationDictionary(const PlistValue::Dictionary& configuration,
                                                std::shared_ptr<NSError>* error) {
    // No ad object reads as one without type or template ID.
    const PlistValue ad(
        firstAdObjectInAdConfigurationDictionary(configuration).value_or(PlistValue::Dictionary{}));
    const PlistValue& type = ad["type"];
    // The template ID counts by its integer, whether it came as a number or as text.
    const long templateID = static_cast<long>(ad["template_id"].integerValue());
    // A "type" that is not a string is looked up as "(null)", so it always fails and shows as such
    // in the message. A template_id of 3 or "3" becomes "3" and picks the custom template.
    return classForFormatAdType(type.string() ? *type.string() : "(null)",
                                std::to_string(templateID), error);
}

const ZADAdLoading* ZADNativeAd::classFromMediatedNativeAd(const ZADMediatedNativeAd& mediatedAd) {
    const auto& ad = mediatedAd.ad();
    // App-install is tested first, so an object that is both kinds is treated as app-install.
    if (std::dynamic_pointer_cast<ZADMediatedNativeAppInstallAd>(ad) ||
        std::dynamic_pointer_cast<ZADNativeAppInstallAd>(ad)) {
        return &ZADNativeAppInstallAd::adLoadingClass();
    }
    if (std::dynamic_pointer_cast<ZADMediatedNativeContentAd>(ad) ||
        std::dynamic_pointer_cast<ZADNativeContentAd>(ad)) {
        return &ZADNativeContentAd::adLoadingClass();
    }
    return nullptr;
}

std::shared_ptr<NSURL> ZADNativeAd::supportHTMLURL() {
    const PlistValue setting =
        NSUserDefaults::standardUserDefaults()->objectForKey(kSupportURLSettingKey);
    // A setting that is not a string, or text that gives no URL, falls back to the ad server's
    // page path.
    if (const auto* text = setting.string()) {
        if (auto URL = NSURL::URLWithString(*text)) {
            return URL;
        }
    }
    return NSURL::URLWithString(ZADAdServer::URLForPath(kSupportPagePath));
}

void ZADNativeAd::initWithDictionary(const PlistValue::Dictionary& ad) {
    adConfiguration_ = ad;
    // An ad from an answer always names the engine's own adapter, whatever network delivered the
    // answer.
    adNetworkClassName_ = kAdNetworkClassName;
    const auto found = ad.find("tracking_urls_and_actions");
    // A missing tracking member reads as an empty value, so every lookup below yields nothing and
    // the fields keep their defaults.
    const PlistValue tracking = found == ad.end() ? PlistValue() : found->second;
    if (const auto* clickURL = tracking["zivido_click_tracking_url"].string()) {
        zividoClickTrackingURLString_ = *clickURL;
    }
    thirdPartyClickTrackingURLs_ = stringsIn(tracking["third_party_click_tracking_urls"]);
    impressionTrackingURLs_ = stringsIn(tracking["impression_tracking_urls"]);
    if (const auto* actions = tracking["click_actions"].array()) {
        clickActions_ = *actions;
    }
}

void ZADNativeAd::initWithMediatedNativeAd(const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd) {
    adNetworkClassName_ = mediatedAd->adNetworkClassName();
    // The extra assets are copied only when the wrapper holds a network ad object; otherwise they
    // stay unset.
    if (auto ad = mediatedAd->mediatedNativeAd()) {
        extraAssets_ = ad->extraAssets();
    }
    // Set last, so observation starts only after the name and assets are in place.
    setMediatedNativeAd(mediatedAd);
}

void ZADNativeAd::setMediatedNativeAd(std::shared_ptr<ZADMediatedNativeAd> mediatedNativeAd) {
    // Re-setting the same ad returns early, so its notifications are never observed twice.
    if (mediatedNativeAd == mediatedNativeAd_) {
        return;
    }
    // Stops observing before the swap, so the observation that is dropped belongs to the old ad.
    ZADNativeAdMediationNotificationAdditions::stopObservingMediatedNativeAd(*this);
    mediatedNativeAd_ = std::move(mediatedNativeAd);
    ZADNativeAdMediationNotificationAdditions::observeNotificationsFromMediatedNativeAd(*this);
}

std::optional<std::string> ZADNativeAd::stringForKey(const PlistValue::Dictionary& ad,
                                                     const std::string& key) {
    const auto found = ad.find(key);
    const std::string* text = found == ad.end() ? nullptr : found->second.string();
    // A missing key or a non-string member both give no value.
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

void ZADNativeAd::setRootViewController(
    const std::shared_ptr<UIViewController>& rootViewController) {
    rootViewController_ = rootViewController;
    // The ad view is passed the controller only while it is reachable; otherwise setSlotAdView
    // hands it over later.
    if (auto adView = ZADFormatSlot::adViewOfSlot(adView_, slot_.get())) {
        adView->setViewController(rootViewController);
    }
}

void ZADNativeAd::setSlotAdView(const std::shared_ptr<ZADSlotControl>& slot,
                                const std::shared_ptr<ZADAdView>& adView) {
    // The same slot returns early even when a different ad view is passed, so that view is not
    // stored.
    if (slot == slot_) {
        return;
    }
    slot_ = slot;
    adView_ = adView;
    // A null slot clears both fields and registers no delegate.
    if (!slot_) {
        return;
    }
    slot_->setAdEventDelegate(self<ZADNativeAd>());
    if (adView) {
        adView->setViewController(rootViewController_);
    }
}

bool ZADNativeAd::hasValidConfigurationForRequestParameters(
    const std::optional<PlistValue::Dictionary>&) const {
    return true;
}

// Asset loading.

void ZADNativeAd::loadAssetsWithCompletionHandler(AssetsCompletionHandler handler) {
    // The ad holds its slot and what the slot shows: a queue's block may hold its last
    // reference.
    dispatch_async(lockQueue_,
                   [self = MainThreadPtr(self<ZADNativeAd>()), handler = std::move(handler)] {
                       // Runs on the lock queue, so it is ordered before the started flag is set
                       // by the block below.
                       self->assetsCompletionHandlers_->push_back(handler);
                   });
    // Behind the format's own registrations of this turn.
    dispatch_async(dispatch_get_main_queue(), [self = self<ZADNativeAd>()] {
        // The flag is set only after this turn, so a format that asks shouldLoadAssets right after
        // calling the base is told to load. Later calls see the flag and only add their handler.
        dispatch_async(self->lockQueue_,
                       [self = MainThreadPtr(self)] { *self->assetLoadingStarted_ = true; });
        // With nothing requested, the empty set is included in any set, so the handlers are called
        // at once with no error.
        self->notifyLoadingDelegateIfAllRequestedAssetsHaveLoaded();
    });
}

bool ZADNativeAd::shouldLoadAssets() {
    bool started = false;
    // Waits on the lock queue, so it must not be called from a block already running on that
    // queue.
    dispatch_sync(lockQueue_, [&] { started = *assetLoadingStarted_; });
    return !started;
}

void ZADNativeAd::addAssetWithNameToRequestedAssets(const std::string& name) {
    requestedAssets_.insert(name);
}

void ZADNativeAd::finishedLoadingAssetWithName(const std::string& name) {
    // Names never requested are also recorded; that is harmless, because only the requested set
    // has to be covered.
    completedAssets_.insert(name);
    notifyLoadingDelegateIfAllRequestedAssetsHaveLoaded();
}

void ZADNativeAd::failedToLoadAssetWithName(const std::string& name) {
    // A failed asset still counts as completed. For example, with {"icon","image"} requested and
    // only "icon" required, a failed "image" followed by a loaded "icon" completes with no error.
    completedAssets_.insert(name);
    if (!failedToLoadRequiredAsset_ && requiredAssets().count(name)) {
        failedToLoadRequiredAsset_ = true;
        callAndClearAssetsCompletionHandlersWithError(
            ZADInternalErrorAdditions::zad_errorWithCodeDescription(11,
                                                                    kRequiredAssetFailedMessage));
        return;
    }
    notifyLoadingDelegateIfAllRequestedAssetsHaveLoaded();
}

void ZADNativeAd::notifyLoadingDelegateIfAllRequestedAssetsHaveLoaded() {
    if (failedToLoadRequiredAsset_) {
        return;
    }
    // Both ranges are std::set with the same ordering, as std::includes requires; it asks whether
    // every requested name is completed.
    if (std::includes(completedAssets_.begin(), completedAssets_.end(), requestedAssets_.begin(),
                      requestedAssets_.end())) {
        callAndClearAssetsCompletionHandlersWithError(nullptr);
    }
}

void ZADNativeAd::callAndClearAssetsCompletionHandlersWithError(
    const std::shared_ptr<NSError>& error) {
    std::vector<AssetsCompletionHandler> handlers;
    // The swap leaves an empty list, so a later check calls only handlers added after this one.
    dispatch_sync(lockQueue_, [&] { handlers.swap(*assetsCompletionHandlers_); });
    if (handlers.empty()) {
        return;
    }
    // The error is captured by value; empty std::function entries are skipped.
    dispatch_async(dispatch_get_main_queue(), [handlers = std::move(handlers), error] {
        for (const auto& handler : handlers) {
            if (handler) {
                handler(error);
            }
        }
    });
}

// Clicks and the impression.

void ZADNativeAd::performClickOnViewAssetNameEnvironment(
    const std::shared_ptr<UIView>& view, const std::optional<std::string>& assetName,
    const std::optional<PlistValue::Dictionary>& environment) {
    DCHECK_ON_MAIN_THREAD();
    if (mediatedNativeAd_) {
        // The network records its own clicks: neither its wrapper nor the page hears of it.
        if (mediatedNativeAd_->adapterHandlesUserClicks()) {
            // Returning here also skips the page, so a click is never counted on both sides.
            return;
        }
        // A click without an asset name is reported to the network with an empty name.
        mediatedNativeAd_->reportClickOnAssetWithWithNameViewViewController(
            assetName.value_or(""), view, rootViewController());
    }
    // A mediated ad has no ad object, so after its network report it stops here.
    if (!assetName || !adConfiguration_) {
        return;
    }
    PlistValue::Dictionary message = environment.value_or(PlistValue::Dictionary{});
    // "ad" and "click" replace any keys of the same name in the caller's environment.
    message["ad"] = *adConfiguration_;
    message["click"] =
        PlistValue::Dictionary{{"template", clickActionTemplateID()},
                               {"asset", *assetName},
                               {"sdk_version", ZADRequestVersionInfo::sdkVersionNumber()}};
    auto json = ZADJSONAdditions::zad_JSONStringPretty(message, false);
    // When serialization fails, the click reaches no page and the ad view is not marked as
    // touched.
    if (json.hasError()) {
        return;
    }
    // The page lies hidden under the application's views: the user's tap on them is the tap
    // on the page that lets what the page opens for the click through.
    if (auto adView = slot_ ? slot_->adView() : nullptr) {
        adView->setTouched(true);
    }
    evaluateInSlotAdView("zivido.rozu.nativeAds.handleClickZmsg(" + json.value() + ")");
}

void ZADNativeAd::recordImpression() {
    DCHECK_ON_MAIN_THREAD();
    // The flag is set before any early return, so even a dropped report counts as the one
    // impression.
    if (std::exchange(hasRecordedImpression_, true)) {
        return;
    }
    // The event is logged for every first impression, mediated or not, before any gating.
    EventLog::record("ad", "impression " + adUnitID_ + " native");
    if (mediatedNativeAd_) {
        // A network that records its own impressions gets no report, and the page gets none
        // either.
        if (mediatedNativeAd_->adapterHandlesUserImpressions()) {
            return;
        }
        mediatedNativeAd_->reportImpression();
    }
    if (!adConfiguration_) {
        return;
    }
    auto json = ZADJSONAdditions::zad_JSONStringPretty(
        PlistValue::Dictionary{{"ad", *adConfiguration_}}, false);
    if (json.hasError()) {
        return;
    }
    evaluateInSlotAdView("zivido.rozu.nativeAds.handleImpressionPing(" + json.value() + ")");
}

void ZADNativeAd::evaluateInSlotAdView(const std::string& script) {
    // Without a slot or an ad view, the script is silently dropped.
    if (auto adView = slot_ ? slot_->adView() : nullptr) {
        adView->executeJavaScriptAsynchronouslyFromString(script);
    }
}

// The views showing a mediated ad.

void ZADNativeAd::nativeAdViewPolicyDidBeginTrackingView(ZADNativeAdViewPolicy&,
                                                         const std::shared_ptr<UIView>& view) {
    // Ads built from an answer ignore the view policy's tracking events.
    if (mediatedNativeAd_) {
        mediatedNativeAd_->reportMediatedAdRenderedInViewViewController(view, rootViewController());
    }
}

void ZADNativeAd::nativeAdViewPolicyDidUnloadNativeAdFromView(ZADNativeAdViewPolicy&,
                                                              const std::shared_ptr<ZADNativeAd>&,
                                                              const std::shared_ptr<UIView>& view) {
    if (mediatedNativeAd_) {
        mediatedNativeAd_->reportMediatedAdShouldUntrackView(view);
    }
}

// Screen events.

void ZADNativeAd::tellDelegate(void (ZADNativeAdDelegate::*message)(ZADNativeAd&)) {
    // Holds the ad only weakly, so an ad or delegate released before the block runs receives
    // nothing.
    ZADRunOnMainThread([weak = weakSelf<ZADNativeAd>(), message] {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        if (delegate) {
            ((*delegate).*message)(*self);
        }
    });
}

// Each slot event maps one to one onto the delegate method of the same name.
void ZADNativeAd::slotWillPresentScreen(ZADSlotControl&) {
    tellDelegate(&ZADNativeAdDelegate::nativeAdWillPresentScreen);
}

void ZADNativeAd::slotWillDismissScreen(ZADSlotControl&) {
    tellDelegate(&ZADNativeAdDelegate::nativeAdWillDismissScreen);
}

void ZADNativeAd::slotDidDismissScreen(ZADSlotControl&) {
    tellDelegate(&ZADNativeAdDelegate::nativeAdDidDismissScreen);
}

void ZADNativeAd::slotWillLeaveApplication(ZADSlotControl&) {
    tellDelegate(&ZADNativeAdDelegate::nativeAdWillLeaveApplication);
}
