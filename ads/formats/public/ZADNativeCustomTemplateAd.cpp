/*
 * Runs the custom-template ad from request to click. requestParametersForAdLoader turns the
 * delegate's template IDs into text for the request. initWithDictionaryOptions reads an answer
 * into string assets, plus required and optional images. loadAssetsWithCompletionHandler then
 * moves each image into imageAssets_ and availableAssetKeys_, once it has downloaded or at once
 * when image loading is disabled. A click with a handler stores that handler on the serial
 * lockQueue_. The "nativeAdCustomClick" notification from the slot's ad view takes the handler and
 * runs it on the main queue; setSlotAdView is what subscribes to that notification, so the handler
 * cannot run before a slot with an ad view is set.
 */
#include "ads/formats/public/ZADNativeCustomTemplateAd.h"

#include "ads/base/ZADFiniteDecimalNumberFromString.h"
#include "ads/base/ZADLogger.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/native/ZADAdLoadingClass.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "platform/base/Check.h"
#include "platform/dispatch/MainThreadPtr.h"
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cstdio>

namespace {

// Label of the serial queue that alone reads and writes the stored custom click handler.
constexpr const char* kCustomTemplateLockQueueLabel = "com.zivido.vazer.custom-template";

// Gives the object the custom-click notification is posted from, the slot's ad view's view, or
// null when there is no slot or no ad view, so callers can skip observing.
std::shared_ptr<NSObject> adViewObject(const std::shared_ptr<ZADSlotControl>& slot) {
    auto adView = slot ? slot->adView() : nullptr;
    return adView ? adView->view() : nullptr;
}

} // namespace

// The queue must exist before customClickHandler_ is built, since that member is bound to it; this
// relies on lockQueue_ being declared first.
ZADNativeCustomTemplateAd::ZADNativeCustomTemplateAd()
    : lockQueue_(dispatch_queue_create(kCustomTemplateLockQueueLabel, DISPATCH_QUEUE_SERIAL)) {}

ZADNativeCustomTemplateAd::~ZADNativeCustomTemplateAd() = default;

const ZADAdLoading& ZADNativeCustomTemplateAd::adLoadingClass() {
    // One loading-class instance shared by every ad of this format, built on first use.
    static const ZADAdLoadingClass<ZADNativeCustomTemplateAd> cls;
    return cls;
}

std::optional<PlistValue::Dictionary>
ZADNativeCustomTemplateAd::requestParametersForAdLoader(ZADAdLoader& adLoader) {
    DCHECK_ON_MAIN_THREAD();
    PlistValue::Array templateIDs;
    // A missing delegate, or one that doesn't adopt the custom-template protocol, gives an empty
    // ID list rather than failing the request.
    auto delegate = std::dynamic_pointer_cast<LoaderDelegate>(adLoader.delegate());
    const auto asked =
        delegate ? delegate->nativeCustomTemplateIDsForAdLoader(adLoader) : std::nullopt;
    // A string is kept even when it isn't a finite decimal, and is only logged. A number is sent
    // as its stringValue text. Any other type is logged and dropped.
    for (const auto& templateID : asked.value_or(PlistValue::Array{})) {
        switch (templateID.type()) {
        case PlistValue::Type::String:
            if (!ZADFiniteDecimalNumberFromString(*templateID.string())) {
                ZADLogger::sharedInstance()->logPublicMessage(kNonNumericTemplateIDMessage +
                                                              *templateID.string());
            }
            templateIDs.push_back(*templateID.string());
            break;
        case PlistValue::Type::Integer:
        case PlistValue::Type::Real:
            templateIDs.push_back(templateID.stringValue());
            break;
        default:
            ZADLogger::sharedInstance()->logPublicMessage(kNonStringTemplateIDMessage +
                                                          templateID.description());
        }
    }
    // Format 3 matches kTemplateID, and the ID list is sent even when it is empty.
    return PlistValue::Dictionary{{"format", 3}, {"custom_template_ids", templateIDs}};
}

std::shared_ptr<ZADNativeCustomTemplateAd>
ZADNativeCustomTemplateAd::initWithDictionaryOptions(const PlistValue::Dictionary& ad,
                                                     const Options& options) {
    auto nativeAd = make<ZADNativeCustomTemplateAd>();
    // The base fields are read before the template check, so a null return discards an ad that is
    // already partly filled.
    nativeAd->initWithDictionary(ad);
    // A missing ID, or one that is neither a string nor a number, rejects the whole ad.
    const auto templateID = ad.find("custom_template_id");
    if (templateID == ad.end()) {
        return nullptr;
    }
    switch (templateID->second.type()) {
    case PlistValue::Type::String:
        nativeAd->templateID_ = *templateID->second.string();
        break;
    case PlistValue::Type::Integer:
    case PlistValue::Type::Real:
        nativeAd->templateID_ = templateID->second.stringValue();
        break;
    default:
        return nullptr;
    }
    // Image loading is disabled only when the options hold an image-options object under its class
    // name that says so. A missing entry leaves the default false, and an entry of another class
    // sets it false.
    if (const auto found = options.find(ZADNativeAdImageAdLoaderOptions::staticClassName());
        found != options.end()) {
        auto imageOptions =
            std::dynamic_pointer_cast<ZADNativeAdImageAdLoaderOptions>(found->second);
        nativeAd->imageLoadingDisabled_ = imageOptions && imageOptions->disableImageLoading();
    }
    const auto assets = ad.find("custom_assets");
    // A missing or non-array "custom_assets" gives no assets, and the ad is still returned.
    const PlistValue::Array* list = assets == ad.end() ? nullptr : assets->second.array();
    if (list && list->size() > kMaximumAssetCount) {
        ZADLogger::sharedInstance()->logPublicMessage(kTooManyAssetsMessage +
                                                      std::to_string(list->size()));
    }
    // With 60 assets, "60" is logged and only indexes 0 to 49 are read.
    const size_t count = list ? std::min(list->size(), kMaximumAssetCount) : 0;
    for (size_t index = 0; index < count; ++index) {
        const PlistValue& asset = (*list)[index];
        const std::string* name = asset["name"].string();
        const std::string* type = asset["type"].string();
        // Assets without a non-empty string name and a non-empty string type are skipped. Within
        // one map, a later asset with the same name replaces an earlier one.
        if (!name || name->empty() || !type || type->empty()) {
            continue;
        }
        // A string asset is available at once, even without a "string_value"; in that case
        // stringForKey gives nullopt.
        if (*type == "string") {
            const std::string* text = asset["string_value"].string();
            nativeAd->stringAssets_[*name] =
                text ? std::optional<std::string>(*text) : std::nullopt;
            nativeAd->availableAssetKeys_.insert(*name);
        } else if (*type == "image") {
            // Here images are only sorted by isRequired; they become available in
            // loadAssetsWithCompletionHandler. Unknown types and images that fail to parse are
            // dropped without a log.
            if (auto image = ZADNativeAdImage::initWithDictionary(asset["image_value"])) {
                (image->isRequired() ? nativeAd->requiredImages_
                                     : nativeAd->optionalImages_)[*name] = image;
            }
        }
    }
    return nativeAd;
}

std::vector<std::string> ZADNativeCustomTemplateAd::availableAssetKeys() const {
    // The set is already in byte order, so the stable sort keeps that order among keys that differ
    // only in case: {"b", "A", "a"} gives A, a, b.
    std::vector<std::string> keys(availableAssetKeys_.begin(), availableAssetKeys_.end());
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return NSString::lowercaseString(a) < NSString::lowercaseString(b);
    });
    return keys;
}

std::optional<std::string> ZADNativeCustomTemplateAd::stringForKey(const std::string& key) const {
    // Null both for an unknown key and for a string asset without a value; image keys are not
    // looked up here.
    const auto found = stringAssets_.find(key);
    return found == stringAssets_.end() ? std::nullopt : found->second;
}

std::shared_ptr<ZADNativeAdImage>
ZADNativeCustomTemplateAd::imageForKey(const std::string& key) const {
    const auto found = imageAssets_.find(key);
    // Filled only by imageAssetIsReady, so a key that is still downloading or has failed gives
    // null.
    return found == imageAssets_.end() ? nullptr : found->second;
}

std::string ZADNativeCustomTemplateAd::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    std::string keys;
    // Keys are joined in availableAssetKeys' case-insensitive order, with no separator before the
    // first.
    for (const auto& key : availableAssetKeys()) {
        keys += (keys.empty() ? "" : ", ") + key;
    }
    return "<" + className() + ": " + address + ", availableAssetKeys:[" + keys + "]>";
}

void ZADNativeCustomTemplateAd::adLoaderDidReceiveAd(ZADAdLoader& adLoader) {
    DCHECK_ON_MAIN_THREAD();
    // Nothing is delivered when the delegate is gone or doesn't adopt the custom-template
    // protocol.
    if (auto delegate = std::dynamic_pointer_cast<LoaderDelegate>(adLoader.delegate())) {
        delegate->adLoaderDidReceiveNativeCustomTemplateAd(adLoader,
                                                           self<ZADNativeCustomTemplateAd>());
    }
}

bool ZADNativeCustomTemplateAd::hasValidConfigurationForRequestParameters(
    const std::optional<PlistValue::Dictionary>& requestParameters) const {
    // A base rejection or missing parameters fails before the lookup.
    if (!ZADNativeAd::hasValidConfigurationForRequestParameters(requestParameters) ||
        !requestParameters) {
        return false;
    }
    const auto found = requestParameters->find("custom_template_ids");
    const PlistValue::Array* asked =
        found == requestParameters->end() ? nullptr : found->second.array();
    // Compared as a string PlistValue, as requestParametersForAdLoader sends numbers as text: an
    // ad with template "7" passes a request for ["7"] but fails one for ["07"].
    return asked &&
           std::find(asked->begin(), asked->end(), PlistValue(templateID_)) != asked->end();
}

std::set<std::string> ZADNativeCustomTemplateAd::requiredAssets() const {
    auto required = ZADNativeAd::requiredAssets();
    // Only required image keys join the base set; optional images and string assets are not added.
    for (const auto& [key, image] : requiredImages_) {
        required.insert(key);
    }
    return required;
}

void ZADNativeCustomTemplateAd::loadAssetsWithCompletionHandler(AssetsCompletionHandler handler) {
    // The base runs first and takes the handler, and its shouldLoadAssets answer decides whether
    // any image is touched here.
    ZADNativeAd::loadAssetsWithCompletionHandler(std::move(handler));
    if (!shouldLoadAssets()) {
        return;
    }
    // Optional images are visited before required ones.
    for (const auto* images : {&optionalImages_, &requiredImages_}) {
        for (const auto& [key, image] : *images) {
            // With loading disabled, the image becomes available undownloaded and is never added
            // to the requested assets.
            if (imageLoadingDisabled_) {
                imageAssetIsReady(key, image);
                continue;
            }
            // Each download is registered as requested before it starts, and its completion
            // reports it either failed or finished.
            addAssetWithNameToRequestedAssets(key);
            image->loadImageWithCompletionHandler(
                [weak = weakSelf<ZADNativeCustomTemplateAd>(), key = key,
                 image = image](const std::shared_ptr<NSError>& error) {
                    // The ad is captured weakly, so an ad released during the download gets no
                    // update.
                    auto self = weak.lock();
                    if (!self) {
                        return;
                    }
                    if (error) {
                        // A failed image is never made available.
                        self->failedToLoadAssetWithName(key);
                        return;
                    }
                    // The image is made available before the finished call, so whatever finishing
                    // triggers already sees it.
                    self->imageAssetIsReady(key, image);
                    self->finishedLoadingAssetWithName(key);
                });
        }
    }
}

void ZADNativeCustomTemplateAd::imageAssetIsReady(const std::string& key,
                                                  const std::shared_ptr<ZADNativeAdImage>& image) {
    imageAssets_[key] = image;
    // The key joins the string keys, so clicks and description accept it from now on.
    availableAssetKeys_.insert(key);
}

void ZADNativeCustomTemplateAd::setSlotAdView(const std::shared_ptr<ZADSlotControl>& slot,
                                              const std::shared_ptr<ZADAdView>& adView) {
    auto center = NSNotificationCenter::defaultCenter();
    // The old ad view's observer comes off before the base swaps the slot, because this->slot()
    // returns the old slot only until then.
    if (auto old = adViewObject(this->slot())) {
        center->removeObserverNameObject(self<ZADNativeCustomTemplateAd>(), kCustomClickMessage,
                                         old);
    }
    ZADNativeAd::setSlotAdView(slot, adView);
    if (auto adView = adViewObject(slot)) {
        // Filtering by the ad view object means only this view's notifications arrive, and the
        // block holds the ad weakly.
        center->addObserverSelectorNameObject(
            self<ZADNativeCustomTemplateAd>(),
            [weak = weakSelf<ZADNativeCustomTemplateAd>()](const NSNotification& notification) {
                if (auto self = weak.lock()) {
                    self->handleNativeAdCustomClick(notification);
                }
            },
            kCustomClickMessage, adView);
    }
}

void ZADNativeCustomTemplateAd::performClickOnAssetWithKeyCustomClickHandler(
    const std::string& key, CustomClickHandler customClickHandler) {
    // Only keys of string assets or ready images can be clicked; any other key is logged and the
    // click is ignored.
    if (!availableAssetKeys_.count(key)) {
        ZADLogger::sharedInstance()->logPublicMessage(
            NSString::stringWithFormat(kUnavailableAssetMessage, key));
        return;
    }
    if (!customClickHandler) {
        // Without a handler, the click goes out directly on the calling thread, and nothing is
        // stored.
        performClickOnViewAssetNameEnvironment(nullptr, key, std::nullopt);
        return;
    }
    // The stored handler is checked and set only on lockQueue_; MainThreadPtr holds the ad across
    // both hops.
    dispatch_async(lockQueue_, [self = MainThreadPtr(self<ZADNativeCustomTemplateAd>()), key,
                                handler = std::move(customClickHandler)] {
        // A handler still waiting means an earlier click's notification hasn't come, so this click
        // is dropped, not queued.
        if (*self->customClickHandler_) {
            ZADLogger::sharedInstance()->logPublicMessage(kPriorClickMessage);
            return;
        }
        *self->customClickHandler_ = handler;
        // The click itself is the main thread's, as every click of the ad.
        dispatch_async(dispatch_get_main_queue(), [self, key] {
            self->performClickOnViewAssetNameEnvironment(
                nullptr, key, PlistValue::Dictionary{{"has_custom_click_handler", true}});
        });
    });
}

void ZADNativeCustomTemplateAd::handleNativeAdCustomClick(const NSNotification&) {
    dispatch_async(lockQueue_, [self = MainThreadPtr(self<ZADNativeCustomTemplateAd>())] {
        // std::exchange takes the handler and leaves null in one step on the serial queue, so a
        // repeated notification runs nothing and the next click can store a new handler.
        if (auto handler = std::exchange(*self->customClickHandler_, nullptr)) {
            dispatch_async(dispatch_get_main_queue(), handler);
        }
    });
}
