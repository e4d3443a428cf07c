// The public object through which an application loads native ads: made with an ad unit,
// a root view controller, the native ad types ("1" content, "2" app-install, "3" custom
// template) and option objects. Each load runs the loader's one slot with the formats'
// parameters and the native response type; the answer goes through an ad preprocessor
// (the native ads page), becomes an ad of the answered format, loads its assets and goes
// to the delegate through the format's own delegate callback. A delegate must adopt the
// delegate protocol of every format the loader loads; one that does not is refused (and
// logged) and the previous one stays.
//
// Every failure reaches the delegate as a request error: 0 "Must specify at least one ad
// type." (no valid type), 13 (an answer the loader cannot make an ad of, or of a format it
// did not ask for), 11 "Error loading native ad assets.", 0 with the conformance error
// under it (a delegate that cannot take the answered format), or the slot's own error.
//
// A mediation answer runs the waterfall with the loader as its format: each network is
// asked for the loader's ad types with its options, and a network's native ad becomes the
// public ad of its format (private error 11 when it is of no format the loader can make,
// 3 when the delegate cannot take that format), its assets loaded, before the network
// wins and the ad reaches the delegate.
//
// Main thread; the request parameters per format are kept on the loader's serial queue,
// which the slot may read from its own. Completions hold the loader weakly: a loader let
// go during a load reports nothing.
#pragma once

#include "ads/core/ZADAdMediationDelegate.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/dispatch/QueueBound.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <string>
#include <vector>

class NSError;
class UIViewController;
class ZADAdLoaderConfiguration;
class ZADAdLoaderDelegate;
class ZADAdPreprocessor;
class ZADMediatedNativeAd;
class ZADNativeAd;
class ZADRequest;
class ZADSlotControl;

// The slot's and mediation's interfaces are protected bases: what they ask and tell the
// loader is no part of its public face.
class ZADAdLoader : public NSObject,
                    protected ZADSlotDelegate,
                    protected ZADSlotAdResponseDelegate,
                    protected ZADSlotAdLoadDelegate,
                    protected ZADAdMediationDelegate {
    NS_OBJECT(ZADAdLoader)
public:
    static constexpr const char* kAdLoaderAdTypeNativeContent = "1";
    static constexpr const char* kAdLoaderAdTypeNativeAppInstall = "2";
    static constexpr const char* kAdLoaderAdTypeNativeCustomTemplate = "3";
    // The response type of native answers.
    static constexpr long kNativeResponseType = 3;
    static constexpr const char* kNoAdTypeMessage = "Must specify at least one ad type.";
    static constexpr const char* kAssetsFailedMessage = "Error loading native ad assets.";
    static constexpr const char* kMediatedNativeAdFailedMessage =
        "Ad loader failed to process mediated native ad response.";

    static std::shared_ptr<ZADAdLoader> initWithAdUnitIDRootViewControllerAdTypesOptions(
        const std::string& adUnitID, const std::shared_ptr<UIViewController>& rootViewController,
        const std::vector<std::string>& adTypes,
        const std::vector<std::shared_ptr<NSObject>>& options);
    ~ZADAdLoader() override;

    std::shared_ptr<ZADAdLoaderDelegate> delegate() const { return delegate_.lock(); }
    // Refused (with a line in the public log) when the delegate lacks the protocol of one
    // of the loader's formats; null clears.
    void setDelegate(const std::shared_ptr<ZADAdLoaderDelegate>& delegate);
    void loadRequest(const std::shared_ptr<ZADRequest>& request);

    const std::string& adUnitID() const { return adUnitID_; }
    // Null when the ad types were not valid.
    const std::shared_ptr<ZADAdLoaderConfiguration>& adLoaderConfiguration() const {
        return adLoaderConfiguration_;
    }
    std::shared_ptr<UIViewController> rootViewController() const override {
        return rootViewController_.lock();
    }
    const std::shared_ptr<ZADSlotControl>& slot() const { return slot_; }
    // Native ad class name -> its request parameters for the current load.
    PlistValue::Dictionary adClassRequestParameters() const;
    void setAdClassRequestParameters(const PlistValue::Dictionary& parameters);
    const std::vector<std::shared_ptr<ZADAdPreprocessor>>& adPreprocessors() const {
        return adPreprocessors_;
    }
    const std::vector<std::shared_ptr<ZADNativeAd>>& nativeAds() const { return nativeAds_; }

    // The public ad of the network's ad (or the engine's own ad it carries), on this
    // loader's ad unit and root view controller, its assets loaded: the completion runs
    // with no error and the delegate then receives the ad; or with the reason there is none.
    void processMediatedNativeAdWithCompletionHandler(
        const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd,
        ProcessMediatedAdCompletion completion);

    // The native ads.
    void nativeAdDidFinishLoadingAssets(const std::shared_ptr<ZADNativeAd>& nativeAd);
    void nativeAdDidFailToLoadRequiredAssets(const std::shared_ptr<ZADNativeAd>& nativeAd);

    // To the delegate; a null error is the internal error.
    void handleFailedRequestWithRequestError(const std::shared_ptr<NSError>& error);

protected:
    // At the origin, of the slot's ad type's size.
    std::optional<CGRect> frame() override;
    std::optional<CGRect> bounds() override;

    // The slot.
    void slotFinishedLoadingAdContent(ZADSlotControl& slot) override {}
    void slotDidFailToLoadAdContentWithError(ZADSlotControl& slot,
                                             const std::shared_ptr<NSError>& error) override;
    // Hands the answer to a preprocessor; the slot renders nothing for the loader.
    bool slotShouldProcessAdResponseError(ZADSlotControl& slot, const std::shared_ptr<ZADAd>& ad,
                                          std::shared_ptr<NSError>& error) override;

    // Mediation: the loader is the answer's format.
    bool slotShouldProcessMediatedAdResponseError(ZADSlotControl& slot,
                                                  const std::shared_ptr<ZADAd>& ad,
                                                  std::shared_ptr<NSError>& error) override;
    std::string connectorClassForAd(const ZADAd& ad) override;
    std::shared_ptr<ZADMediationAdLoaderConfiguration>
    adLoaderConfigurationForAd(const ZADAd& ad) override;
    // Only a mediated native ad is processed; anything else completes with error 11.
    bool adProcessMediatedAdWithCompletionHandler(const ZADAd& ad,
                                                  const std::shared_ptr<NSObject>& mediatedAd,
                                                  ProcessMediatedAdCompletion completion) override;

private:
    ZADAdLoader();
    // This object as one of its protected interfaces: a cast only the class itself may make.
    template <class Interface> std::shared_ptr<Interface> selfAs() {
        return {self<ZADAdLoader>(), static_cast<Interface*>(this)};
    }

    void preprocessorDidFinish(ZADAdPreprocessor* preprocessor, const PlistValue& adConfiguration,
                               const std::shared_ptr<ZADSlotControl>& slot,
                               const std::shared_ptr<NSError>& error);
    // Keeps the ad while its assets load on this loader's unit and root view controller;
    // a mediated ad's waterfall hears the outcome through `mediationCompletion` (a failure
    // then reaches the delegate only through the waterfall).
    void loadAssetsForNativeAd(const std::shared_ptr<ZADNativeAd>& nativeAd,
                               ProcessMediatedAdCompletion mediationCompletion = nullptr);
    void dropNativeAd(const std::shared_ptr<ZADNativeAd>& nativeAd);

    std::shared_ptr<ZADSlotControl> slot_;
    dispatch_queue_t lockQueue_;
    QueueBound<PlistValue::Dictionary> adClassRequestParameters_{lockQueue_};
    std::weak_ptr<ZADAdLoaderDelegate> delegate_;
    std::string adUnitID_;
    std::shared_ptr<ZADAdLoaderConfiguration> adLoaderConfiguration_;
    std::weak_ptr<UIViewController> rootViewController_;
    std::vector<std::shared_ptr<ZADAdPreprocessor>> adPreprocessors_;
    std::vector<std::shared_ptr<ZADNativeAd>> nativeAds_;
};
