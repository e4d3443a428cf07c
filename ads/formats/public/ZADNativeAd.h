// The common base of the native ad formats (content, app-install, custom-template): an ad
// the application lays out itself from its assets. It is built from one ad object of a
// native answer, whose format class it also picks; it keeps the books of the format's
// asset loads (requested, completed, a required one failed) and calls the loader's
// handlers once, on the main queue; it reports clicks and the impression into the native
// ads page its slot keeps in its ad view; and it passes the slot's screen events on to the
// application's delegate.
//
// The ad object is kept whole and sent back, unchanged, with every click and impression.
// Its "tracking_urls_and_actions" members are kept when of the expected type (a string, or
// arrays of strings whose other elements are left out), else empty: nothing here sends
// them itself.
//
// Asset loading: the format asks `shouldLoadAssets` after the base's step and registers
// all its loads in the same main-queue turn; the first completion check runs on the next
// turn, so an ad that loads nothing completes then. The first failure of a required asset
// fails every waiting handler once; later results change nothing.
//
// An ad a mediated network delivered keeps the engine's wrapper of the network's ad
// (ZADMediatedNativeAd): clicks, the impression and the views showing the ad go to it,
// gated by what the network records itself, and the network's notifications from its own
// ad object (only that object's) come back as pings and delegate calls.
//
// Main thread, except the handler list and the started flag, which only the ad's serial
// queue touches.
#pragma once

#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/formats/native/ZADAdLoading.h"
#include "ads/formats/native/ZADNativeAdViewPolicyDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/dispatch/QueueBound.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/PlistValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class NSError;
class NSURL;
class UIView;
class UIViewController;
class ZADAdLoader;
class ZADAdView;
class ZADMediatedNativeAd;
class ZADNativeAdDelegate;
class ZADSlotControl;

class ZADNativeAd : public NSObject,
                    public ZADSlotAdEventDelegate,
                    public ZADNativeAdViewPolicyDelegate {
    NS_OBJECT(ZADNativeAd)
public:
    using Options = ZADAdLoading::Options;
    using AssetsCompletionHandler = std::function<void(const std::shared_ptr<NSError>&)>;

    static constexpr const char* kAdNetworkClassName = "ZADMAdapterZividoVaZerAds";
    static constexpr const char* kSupportURLSettingKey = "/zivido/ads/native_ad_support_url";
    static constexpr const char* kSupportPagePath = "/zmads/static/mad/sdk/native/native_ads.html";
    static constexpr const char* kRequiredAssetFailedMessage = "Failed to load a required asset.";

    ~ZADNativeAd() override;

    // The first element of the answer's "ads" when that is an array whose first element
    // is an object.
    static std::optional<PlistValue::Dictionary>
    firstAdObjectInAdConfigurationDictionary(const PlistValue::Dictionary& configuration);
    // The format class of the answer's first ad object, by its "type" and "template_id"
    // (a number or its text); null, with the private error 3 "Invalid ad format: ..." in
    // `error` when asked, for any other pair.
    static const ZADAdLoading*
    classFromAdConfigurationDictionary(const PlistValue::Dictionary& configuration,
                                       std::shared_ptr<NSError>* error = nullptr);
    // The one table of formats: "native" with "1" content, "2" app-install, "3" custom
    // template; null (and the same error) for any other pair.
    static const ZADAdLoading* classForFormatAdType(const std::string& format,
                                                    const std::string& adType,
                                                    std::shared_ptr<NSError>* error = nullptr);
    // The format class of a network's native ad: app-install when its ad object is one
    // (the network's interface, or the engine's own ad of that format), else content
    // likewise, else null.
    static const ZADAdLoading* classFromMediatedNativeAd(const ZADMediatedNativeAd& mediatedAd);
    // The formats that cannot be made of a network's ad answer null.
    static std::shared_ptr<ZADNativeAd>
    initWithMediatedNativeAdOptions(const std::shared_ptr<ZADMediatedNativeAd>&, const Options&) {
        return nullptr;
    }
    // The native ads page: the setting when it holds a URL, else our ad server's.
    static std::shared_ptr<NSURL> supportHTMLURL();

    // Public.
    std::shared_ptr<ZADNativeAdDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADNativeAdDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<UIViewController> rootViewController() const {
        return rootViewController_.lock();
    }
    // Also the view controller of the slot's ad view, which presents click destinations.
    void setRootViewController(const std::shared_ptr<UIViewController>& rootViewController);
    const std::string& adNetworkClassName() const { return adNetworkClassName_; }
    void setAdNetworkClassName(std::string name) { adNetworkClassName_ = std::move(name); }
    // A mediated ad's further assets; none for an ad of an answer.
    const std::optional<PlistValue::Dictionary>& extraAssets() const { return extraAssets_; }

    // What the loader and the formats read.
    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(std::string adUnitID) { adUnitID_ = std::move(adUnitID); }
    const std::optional<PlistValue::Dictionary>& adConfiguration() const {
        return adConfiguration_;
    }
    const std::shared_ptr<ZADSlotControl>& slot() const { return slot_; }
    // The network's ad behind this one; null for an ad of an answer. Setting it moves the
    // observation of the network's notifications to the new one.
    const std::shared_ptr<ZADMediatedNativeAd>& mediatedNativeAd() const {
        return mediatedNativeAd_;
    }
    void setMediatedNativeAd(std::shared_ptr<ZADMediatedNativeAd> mediatedNativeAd);
    // A new slot reports its screen events to this ad, and its ad view presents from the
    // root view controller.
    virtual void setSlotAdView(const std::shared_ptr<ZADSlotControl>& slot,
                               const std::shared_ptr<ZADAdView>& adView);
    const std::optional<std::string>& zividoClickTrackingURLString() const {
        return zividoClickTrackingURLString_;
    }
    const std::set<std::string>& thirdPartyClickTrackingURLs() const {
        return thirdPartyClickTrackingURLs_;
    }
    const std::set<std::string>& impressionTrackingURLs() const { return impressionTrackingURLs_; }
    const PlistValue::Array& clickActions() const { return clickActions_; }
    bool hasRecordedImpression() const { return hasRecordedImpression_; }

    // The format hooks.
    // The class-side answers of the ad's format.
    virtual const ZADAdLoading& nativeAdClass() const = 0;
    // The ad tells the loader's delegate about itself through its type's own callback.
    virtual void adLoaderDidReceiveAd(ZADAdLoader& adLoader) = 0;
    // Whether the ad answers what the loader asked of its format; yes in the base.
    virtual bool hasValidConfigurationForRequestParameters(
        const std::optional<PlistValue::Dictionary>& requestParameters) const;
    virtual std::string clickActionTemplateID() const { return ""; }
    // The assets whose failure fails the ad.
    virtual std::set<std::string> requiredAssets() const { return {}; }

    // Asset loading. A format's override calls the base first, then loads when
    // `shouldLoadAssets`; a later call only adds its handler.
    virtual void loadAssetsWithCompletionHandler(AssetsCompletionHandler handler);
    bool shouldLoadAssets();
    void addAssetWithNameToRequestedAssets(const std::string& name);
    void finishedLoadingAssetWithName(const std::string& name);
    void failedToLoadAssetWithName(const std::string& name);

    // Reports a click on the asset (none: nothing for the page) with the environment the
    // page reads beside the ad, as "zivido.rozu.nativeAds.handleClickZmsg(...)".
    void performClickOnViewAssetNameEnvironment(
        const std::shared_ptr<UIView>& view, const std::optional<std::string>& assetName,
        const std::optional<PlistValue::Dictionary>& environment);
    // The first call reports the impression ("zivido.rozu.nativeAds.handleImpressionPing(...)");
    // later ones do nothing.
    void recordImpression();

    // What the view policy says of the views showing the ad: only an ad delivered through
    // mediation, which reports rendering and untracking to its network, acts on it.
    void nativeAdViewPolicyDidBeginTrackingView(ZADNativeAdViewPolicy&,
                                                const std::shared_ptr<UIView>& view) override;
    void nativeAdViewPolicyDidUnloadNativeAdFromView(ZADNativeAdViewPolicy&,
                                                     const std::shared_ptr<ZADNativeAd>&,
                                                     const std::shared_ptr<UIView>& view) override;

    // The slot's screen events, for the delegate.
    void slotWillPresentScreen(ZADSlotControl& slot) override;
    void slotWillDismissScreen(ZADSlotControl& slot) override;
    void slotDidDismissScreen(ZADSlotControl& slot) override;
    void slotWillLeaveApplication(ZADSlotControl& slot) override;

protected:
    ZADNativeAd();
    // The common set-up for an ad made from an ad object of a native answer.
    void initWithDictionary(const PlistValue::Dictionary& ad);
    // The common set-up for an ad made of a network's ad: its network's class name, its
    // further assets, and the network's notifications observed.
    void initWithMediatedNativeAd(const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd);
    // The ad object's member when it is a string.
    static std::optional<std::string> stringForKey(const PlistValue::Dictionary& ad,
                                                   const std::string& key);

private:
    void notifyLoadingDelegateIfAllRequestedAssetsHaveLoaded();
    void callAndClearAssetsCompletionHandlersWithError(const std::shared_ptr<NSError>& error);
    // Runs the script in the slot's ad view, on the main thread.
    void evaluateInSlotAdView(const std::string& script);
    void tellDelegate(void (ZADNativeAdDelegate::*message)(ZADNativeAd&));

    std::weak_ptr<ZADNativeAdDelegate> delegate_;
    std::weak_ptr<UIViewController> rootViewController_;
    std::string adNetworkClassName_;
    std::string adUnitID_;
    std::optional<PlistValue::Dictionary> adConfiguration_;
    std::shared_ptr<ZADSlotControl> slot_;
    // The slot's ad view, which the slot owns.
    std::weak_ptr<ZADAdView> adView_;
    std::shared_ptr<ZADMediatedNativeAd> mediatedNativeAd_;
    std::optional<PlistValue::Dictionary> extraAssets_;
    std::optional<std::string> zividoClickTrackingURLString_;
    std::set<std::string> thirdPartyClickTrackingURLs_;
    std::set<std::string> impressionTrackingURLs_;
    PlistValue::Array clickActions_;
    bool hasRecordedImpression_ = false;

    // Main thread.
    std::set<std::string> requestedAssets_;
    std::set<std::string> completedAssets_;
    bool failedToLoadRequiredAsset_ = false;
    dispatch_queue_t lockQueue_;
    QueueBound<bool> assetLoadingStarted_{lockQueue_, false};
    QueueBound<std::vector<AssetsCompletionHandler>> assetsCompletionHandlers_{lockQueue_};
};
