// What the ad object owning a slot (a banner view, an interstitial, a native ad loader)
// may answer and hear. Every method is optional: a question answered by the default body
// (no value) is one the owner does not answer, and the slot does what it does without it.
// Main thread.
#pragma once

#include "ads/core/public/ZADAdSize.h"
#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSError;
class ZADInAppPurchaseDelegate;
class NSValue;
class UIScreen;
class UIView;
class UIViewController;
class ZADRequest;
class ZADSlotControl;

class ZADSlotDelegate {
public:
    virtual ~ZADSlotDelegate() = default;

    // Whether the request may load; a refusal may say why in `error`.
    virtual std::optional<bool>
    slotShouldLoadRequestError(ZADSlotControl& slot, const std::shared_ptr<ZADRequest>& request,
                               std::shared_ptr<NSError>& error) {
        return std::nullopt;
    }
    // Whether the reload timer's load may go ahead now (without an answer it never does).
    virtual std::optional<bool> slotShouldReloadCurrentRequest(ZADSlotControl& slot) {
        return std::nullopt;
    }
    // Whether a new load may replace the one under way (without an answer it may not).
    virtual std::optional<bool> slotShouldPreemptInProgressRequest(ZADSlotControl& slot) {
        return std::nullopt;
    }
    // Which ad object the owner is, as the core page is told (a banner view, an
    // interstitial: ZADSDKCoreControllerDelegate's kBannerAd, kInterstitialAd); an owner
    // that does not answer gets plain ad records.
    virtual std::optional<long> requestedAdType() { return std::nullopt; }
    // The sizes the owner can show, boxed ad sizes. Only an owner that answers takes the
    // size an ad's response announces.
    virtual std::optional<std::vector<std::shared_ptr<NSValue>>> validAdSizes() {
        return std::nullopt;
    }
    // The ad being installed announced one of the valid sizes, other than the current one.
    virtual void slotWillResizeToAdSize(ZADSlotControl& slot, ZADAdSize adSize) {}
    // The owner takes the ad size (the announced one), reloading or not.
    virtual void setAdSizeAndReload(ZADAdSize adSize, bool reload) {}
    // Where the owner stands, in its superview's and its own coordinates. An ad view the
    // owner shows takes the owner's bounds when it takes an announced size.
    virtual std::optional<CGRect> frame() { return std::nullopt; }
    virtual std::optional<CGRect> bounds() { return std::nullopt; }
    // Where the owner stands in the interface (window coordinates turned upright); the zero
    // rectangle when it is not on the main screen.
    virtual std::optional<CGRect> frameInInterface() { return std::nullopt; }
    // Where the ad's content stands on the screen, in the form the ad server reads.
    virtual std::optional<PlistValue::Dictionary> coordinatesOfContentInScreen(UIScreen& screen) {
        return std::nullopt;
    }
    // The view that carries the ad's swipe gesture.
    virtual std::shared_ptr<UIView> swipeToViewControllerView() { return nullptr; }
    // The controller that presents what the ad's swipe brings in; without one the swipe
    // stays off.
    virtual std::shared_ptr<UIViewController> rootViewController() const { return nullptr; }
    // Whether the ad may change the application's audio session to the category (without
    // an answer it may). May be asked off the main thread.
    virtual std::optional<bool>
    slotShouldChangeAudioSessionCategoryTo(ZADSlotControl& slot, const std::string& category) {
        return std::nullopt;
    }
    virtual void slotWillLoadAdWithRequest(ZADSlotControl& slot,
                                           const std::shared_ptr<ZADRequest>& request) {}
    // The view that shows the ad, or null when the owner is to show none.
    virtual void slotDidReceiveAdView(ZADSlotControl& slot, const std::shared_ptr<UIView>& view) {}
    // The user clicked the ad.
    virtual void slotDidReceiveAdClick(ZADSlotControl& slot) {}
    // A custom-rendered ad is ready at the slot's placement: whether the owner renders it;
    // a refusal may say why in `error`.
    virtual std::optional<bool>
    slotNotifyPublisherToRenderCustomRenderingAdError(ZADSlotControl& slot,
                                                      std::shared_ptr<NSError>& error) {
        return std::nullopt;
    }
    // The ad's page sent the application an event, with its text when it has one.
    virtual void slotDidReceiveAppEventWithInfo(ZADSlotControl& slot, const std::string& name,
                                                const std::optional<std::string>& info) {}
    // The ad's content has a new size.
    virtual void slotContentSizeDidChange(ZADSlotControl& slot, const CGSize& size) {}
    // Who handles the in-app purchases the owner's ads offer (null: no one).
    virtual std::shared_ptr<ZADInAppPurchaseDelegate> inAppPurchaseDelegate() const {
        return nullptr;
    }
};
