// The public banner ad: a view an application places in its layout and gives an ad unit,
// a root view controller and requests; it shows one ad at a time and reloads itself on its
// slot's refresh timer. The slot does the loading, rendering and reporting; the banner
// answers the slot's questions (may this request load, may the ad refresh now, where does
// the banner sit in the view hierarchy), turns the slot's events into its delegate's
// callbacks on the main thread, and keeps its frame in step with its ad size.
//
// Size rules: the frame is the size the ad size resolves to. A frame or bounds set from
// outside becomes the ad size (a fluid banner keeps its height, which follows its content).
// A new size reloads the ad when its rounded sides change, except for a fluid size; a size
// of the same sides, or a fluid one, reloads only when it switches flags on a size with a
// zero side (full-width and smart sizes). An invalid size is logged and ignored.
//
// A banner is shown whole or not at all: any alpha but 0 is 1. Platform behaviours left
// out: decoding from an archive, and layout by intrinsic size (the size is answered, but
// nothing lays out by it).
#pragma once

#include "ads/core/ZADAdMediationDelegate.h"
#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/core/ZADSlotAdKeyDelegate.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADViewSlotDelegate.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/formats/ZADFormatAutoload.h"
#include "platform/dispatch/QueueBound.h"
#include "platform/dispatch/dispatch.h"
#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIViewController;
class ZADAdSizeDelegate;
class ZADAdView;
class ZADBannerViewDelegate;
class ZADInAppPurchaseDelegate;
class ZADRequest;
class ZADSlotControl;
class ZADVideoController;

// What intrinsicContentSize answers for a side the view does not decide.
inline constexpr CGFloat UIViewNoIntrinsicMetric = -1;

// The slot's interfaces are protected bases: what the slot asks and tells the banner is
// no part of its public face (a subclass of the engine's own may still answer it).
class ZADBannerView : public UIView,
                      protected ZADViewSlotDelegate,
                      protected ZADSlotAdEventDelegate,
                      protected ZADSlotAdLoadDelegate,
                      protected ZADSlotAdResponseDelegate,
                      protected ZADSlotAdKeyDelegate,
                      protected ZADAdMediationDelegate {
    NS_OBJECT(ZADBannerView)
public:
    static std::shared_ptr<ZADBannerView> initWithFrameAdSize(const CGRect& frame,
                                                              ZADAdSize adSize);
    static std::shared_ptr<ZADBannerView> initWithAdSize(ZADAdSize adSize);
    static std::shared_ptr<ZADBannerView> initWithAdSizeOrigin(ZADAdSize adSize,
                                                               const CGPoint& origin);
    // The ad size is the frame's size (a standard size when it is one).
    static std::shared_ptr<ZADBannerView> initWithFrame(const CGRect& frame);
    static std::shared_ptr<ZADBannerView> init() { return initWithFrame(CGRectZero); }
    static std::shared_ptr<ZADBannerView> alloc() { return init(); }
    ~ZADBannerView() override;

    // Loads through the slot; every result comes back through the delegate.
    virtual void loadRequest(const std::shared_ptr<ZADRequest>& request);

    // Empty for a banner without a slot.
    virtual const std::string& adUnitID() const;
    virtual void setAdUnitID(std::string adUnitID);
    std::shared_ptr<UIViewController> rootViewController() const override {
        return rootViewController_.lock();
    }
    // Also the ad view's, and a mediated banner view's of this engine.
    void setRootViewController(const std::shared_ptr<UIViewController>& controller);
    // The ad size of the slot's ad type (the invalid size until a valid one was set).
    ZADAdSize adSize() const;
    void setAdSize(ZADAdSize adSize);
    // Whether changing the ad size from `from` to `to` reloads the ad (see the header).
    static bool adSizeChangeReloads(ZADAdSize from, ZADAdSize to);
    std::shared_ptr<ZADBannerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADBannerViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // Only held: the slot hands in-app purchases of ads to it.
    std::shared_ptr<ZADInAppPurchaseDelegate> inAppPurchaseDelegate() const override {
        return inAppPurchaseDelegate_.lock();
    }
    void setInAppPurchaseDelegate(std::weak_ptr<ZADInAppPurchaseDelegate> delegate) {
        inAppPurchaseDelegate_ = std::move(delegate);
    }
    std::shared_ptr<ZADAdSizeDelegate> adSizeDelegate() const { return adSizeDelegate_.lock(); }
    void setAdSizeDelegate(std::weak_ptr<ZADAdSizeDelegate> delegate) {
        adSizeDelegate_ = std::move(delegate);
    }
    bool autoloadEnabled() const { return autoload_.enabled(); }
    // Turning it on queues one load (of no request) on the main queue.
    void setAutoloadEnabled(bool enabled);

    bool hasAutoRefreshed() const;
    // The mediated network's view while the ad came through mediation, else null.
    std::shared_ptr<UIView> mediatedAdView() const;
    std::shared_ptr<ZADVideoController> videoController() const;
    // The slot's own ad view.
    std::shared_ptr<ZADAdView> adView() const;
    // The one subview showing the ad.
    const std::shared_ptr<UIView>& rootAdView() const { return rootAdView_; }
    const std::shared_ptr<ZADSlotControl>& slot() const { return slot_; }

    // Views of the platform, with the banner's size and visibility rules. The slot asks
    // for the banner's frame and bounds through its delegate's questions.
    using UIView::bounds;
    using UIView::frame;
    void setAlpha(double alpha);
    void setFrame(const CGRect& frame);
    void setBounds(const CGRect& bounds) override;
    CGSize intrinsicContentSize() const;

protected:
    // The slot's questions. Asked on whatever thread the slot runs; only the audio
    // question is also asked off the main thread.
    std::optional<long> requestedAdType() override;
    // The ad size (without the size checks of setAdSize: an invalid one is logged and
    // ignored), the frame following it; the slot's ad type follows, reloading or not.
    // Nothing before the banner is set up.
    void setAdSizeAndReload(ZADAdSize adSize, bool reload) override;
    std::optional<bool> slotShouldLoadRequestError(ZADSlotControl& slot,
                                                   const std::shared_ptr<ZADRequest>& request,
                                                   std::shared_ptr<NSError>& error) override;
    std::optional<bool> slotShouldReloadCurrentRequest(ZADSlotControl& slot) override;
    void slotDidReceiveAdView(ZADSlotControl& slot, const std::shared_ptr<UIView>& view) override;
    void slotContentSizeDidChange(ZADSlotControl& slot, const CGSize& size) override;
    std::optional<CGRect> frameInInterface() override;
    // Where the ad view stands on the screen; none without an ad view.
    std::optional<PlistValue::Dictionary> coordinatesOfContentInScreen(UIScreen& screen) override;
    std::shared_ptr<UIView> swipeToViewControllerView() override;
    std::optional<bool>
    slotShouldChangeAudioSessionCategoryTo(ZADSlotControl& slot,
                                           const std::string& category) override;
    // The slot's events, each reaching the delegate on the main thread.
    void slotFinishedLoadingAdContent(ZADSlotControl& slot) override;
    void slotDidFailToLoadAdContentWithError(ZADSlotControl& slot,
                                             const std::shared_ptr<NSError>& error) override;
    void slotWillPresentScreen(ZADSlotControl& slot) override;
    void slotWillDismissScreen(ZADSlotControl& slot) override;
    void slotDidDismissScreen(ZADSlotControl& slot) override;
    void slotWillLeaveApplication(ZADSlotControl& slot) override;
    // The view-hierarchy record sent with each request: {"creator_class", "parents"}, one
    // parent record per ancestor, nearest first, up to the setting
    // "/zivido/ads/ad_key_parent_view_count" (20 without it).
    void cacheViewHierarchyInformationForSlot(ZADSlotControl& slot) override;
    std::optional<PlistValue::Dictionary>
    viewHierarchyInformationForSlot(ZADSlotControl& slot) override;
    bool slotShouldProcessAdResponseError(ZADSlotControl& slot, const std::shared_ptr<ZADAd>& ad,
                                          std::shared_ptr<NSError>& error) override;
    // The banner mediates the answer itself (it becomes the answer's mediation delegate).
    bool slotShouldProcessMediatedAdResponseError(ZADSlotControl& slot,
                                                  const std::shared_ptr<ZADAd>& ad,
                                                  std::shared_ptr<NSError>& error) override;
    std::string connectorClassForAd(const ZADAd& ad) override;

    ZADBannerView() = default;
    void didMoveToWindow() override;
    const UIView& slotDelegateView() const override { return *this; }
    // A banner of class View with the frame, set up for the ad size.
    template <class View>
    static std::shared_ptr<View> initWithViewFrameAdSize(const CGRect& frame, ZADAdSize adSize) {
        auto view = NSObject::make<View>();
        ZADBannerView& banner = *view;
        banner.setViewFrame(frame);
        banner.commonInitWithAdSize(adSize);
        return view;
    }
    // Makes the slot and takes the ad size. A banner that shows its ads otherwise (without
    // a slot) overrides it; every use of the slot is then skipped.
    virtual void commonInitWithAdSize(ZADAdSize adSize);
    // The platform's frame, without the size rules.
    void setViewFrame(const CGRect& frame);

private:
    // This object as one of its protected interfaces: a cast only the class itself may make.
    template <class Interface> std::shared_ptr<Interface> selfAs() {
        return {self<ZADBannerView>(), static_cast<Interface*>(this)};
    }
    void setAdSizeFromExternalCGSize(CGSize size);
    void setRootAdView(const std::shared_ptr<UIView>& view);
    // Runs `call` with the delegate, if any, then `afterwards`, on the main thread, holding
    // the banner.
    void tellDelegate(std::function<void(ZADBannerViewDelegate&, ZADBannerView&)> call,
                      std::function<void(ZADBannerView&)> afterwards = {});

    bool hasLoadedAd_ = false;
    bool hasInitialized_ = false;
    bool settingViewFrame_ = false;
    // The last view-hierarchy record, on `lockQueue_`.
    std::shared_ptr<QueueBound<std::optional<PlistValue::Dictionary>>> viewHierarchy_;
    dispatch_queue_t lockQueue_;
    ZADFormatAutoload autoload_;
    std::weak_ptr<UIViewController> rootViewController_;
    std::weak_ptr<ZADBannerViewDelegate> delegate_;
    std::weak_ptr<ZADInAppPurchaseDelegate> inAppPurchaseDelegate_;
    std::weak_ptr<ZADAdSizeDelegate> adSizeDelegate_;
    std::shared_ptr<UIView> rootAdView_;
    std::shared_ptr<ZADSlotControl> slot_;
    // The slot's ad view, which the slot owns.
    std::weak_ptr<ZADAdView> adView_;
};
