// What the ad engine does inside an application's native ad view, one policy per view:
// it puts the ad's badge in the top-right corner and the ad's hidden overlay over the
// whole view, both in front of the application's subviews; it turns taps into clicks
// naming the tapped asset (the badge's icon or text, a registered asset view that is not
// hidden, else the background) with where every asset lies; it records the impression
// once, at once when the view is on screen and otherwise when the active-view monitor
// first finds it visible; it tells the ad when tracking begins and when it was replaced;
// and with the engine's debug setting on, a wiggle opens the debug menu.
//
// The badge is placed at each of the ad view's layout passes at its natural size, its top
// on the view's top and its right edge on the view's right edge. Asset views are held
// weakly, in registration order (the first that contains a tap wins). Main thread.
#pragma once

#include "ads/signals/ZADActiveViewMonitorDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIGestureRecognizerDelegate.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class UIGestureRecognizer;
class UIView;
class ZADActiveViewMonitor;
class ZADDebugOptionsMenuSheet;
class ZADNativeAd;
class ZADNativeAdAttributionView;
class ZADNativeAdViewPolicyDelegate;
class ZADOverlayView;

class ZADNativeAdViewPolicy : public NSObject,
                              public UIGestureRecognizerDelegate,
                              public ZADActiveViewMonitorDelegate {
    NS_OBJECT(ZADNativeAdViewPolicy)
public:
    static constexpr const char* kDebugGestureSettingKey =
        "/zivido/ads/enable_native_advanced_debug_options_gesture";
    static constexpr const char* kIndiscriminateRecognitionSettingKey =
        "/zivido/ads/native-indiscriminate-recognition";
    static constexpr const char* kImpressionAdFormat = "native";

    // Null without an ad view or with an empty code. Installs the badge (hidden) and the
    // gestures on the ad view.
    static std::shared_ptr<ZADNativeAdViewPolicy>
    initWithAdViewAttributionIconAssetNameAttributionTextAssetNameBackgroundAssetName(
        const std::shared_ptr<UIView>& adView, const std::string& attributionIconAssetName,
        const std::string& attributionTextAssetName, const std::string& backgroundAssetName);
    ~ZADNativeAdViewPolicy() override;

    const std::shared_ptr<ZADNativeAd>& nativeAd() const { return nativeAd_; }
    // A new ad: the delegate hears that the old one was unloaded, then the badge and the
    // overlay follow the new ad.
    void setNativeAd(const std::shared_ptr<ZADNativeAd>& nativeAd);
    std::shared_ptr<ZADNativeAdViewPolicyDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADNativeAdViewPolicyDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Registers `view` under `assetName` in place of the view `*weakReference` names, and
    // makes `*weakReference` name it. The same view again changes nothing.
    void
    replaceAssetWithNameWithAssetViewWeakReferencePointer(const std::string& assetName,
                                                          const std::shared_ptr<UIView>& view,
                                                          std::weak_ptr<UIView>* weakReference);

    // The ad view's hooks: re-order badge and overlay, look for the impression until one
    // is recorded, tell the delegate that tracking began.
    void adViewDidLayoutSubviews();
    void adViewDidMoveToSuperview();

    void handleTap(UIGestureRecognizer& recognizer);
    void handleDebugGesture(UIGestureRecognizer& recognizer);
    // {"click_point", "native_view_rectangle" (window coordinates), "view_rectangles" (asset
    // code to rectangle in the ad view)}.
    PlistValue::Dictionary tapHandlingEnvironmentWithTapLocation(const CGPoint& location) const;

    void activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        UIGestureRecognizer& recognizer, UIGestureRecognizer& other) override;

    const std::shared_ptr<ZADNativeAdAttributionView>& attributionView() const {
        return attributionView_;
    }
    const std::shared_ptr<ZADActiveViewMonitor>& impressionMonitor() const {
        return impressionMonitor_;
    }
    const std::shared_ptr<ZADDebugOptionsMenuSheet>& debugMenu() const { return debugMenu_; }

protected:
    ZADNativeAdViewPolicy() = default;

private:
    void installAttributionViewAndGestures();
    void updateAttributionView();
    void updateOverlay();
    void orderViews();
    void adViewDidChange();
    void checkForImpression();
    void startImpressionMonitoring();
    void stopImpressionMonitoring();
    void recordImpression();
    // The registered asset views still alive, with their codes, in registration order.
    std::vector<std::pair<std::shared_ptr<UIView>, std::string>> assetViews() const;
    // The view's frame in the ad view's coordinates.
    CGRect rectInAdView(const UIView& view) const;
    bool attributionViewVisible() const;

    std::shared_ptr<ZADNativeAd> nativeAd_;
    std::weak_ptr<ZADNativeAdViewPolicyDelegate> delegate_;
    std::weak_ptr<UIView> adView_;
    std::shared_ptr<ZADNativeAdAttributionView> attributionView_;
    std::weak_ptr<ZADOverlayView> overlayView_;
    std::vector<std::pair<std::weak_ptr<UIView>, std::string>> assetNames_;
    std::string attributionIconAssetName_;
    std::string attributionTextAssetName_;
    std::string backgroundAssetName_;
    std::shared_ptr<ZADActiveViewMonitor> impressionMonitor_;
    std::shared_ptr<ZADDebugOptionsMenuSheet> debugMenu_;
};
