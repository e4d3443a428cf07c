/*
 * Shows ads loaded by the banner's own slot. The slot loads, reloads and renders; the banner
 * answers its questions (whether a request or reload may go, where the banner sits on screen,
 * which view shows the ad) and relays the slot's events to the application's delegate on the main
 * thread. The banner's size is the slot's ad type: setAdSize and outside frame or bounds changes
 * all reach setAdSizeAndReload, which may reload the ad. commonInitWithAdSize wires up the slot
 * and sets hasInitialized_, before which no size change takes effect. A record of the views above
 * the banner is written and read on a private serial queue.
 */
#include "ads/formats/public/ZADBannerView.h"

#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/base/ZADViewUtilities.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/UIView+ZADMobileAdsAdditions.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADRectForStatusBarOrientation.h"
#include "platform/base/Check.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WeakAction.h"

#include <cmath>

namespace {
// The user-defaults key holding how many ancestor views cacheViewHierarchyInformationForSlot
// records.
constexpr const char* kParentViewCountKey = "/zivido/ads/ad_key_parent_view_count";
constexpr int64_t kDefaultParentViewCount = 20;
} // namespace

// Initialisers.

std::shared_ptr<ZADBannerView> ZADBannerView::initWithFrameAdSize(const CGRect& frame,
                                                                  ZADAdSize adSize) {
    return initWithViewFrameAdSize<ZADBannerView>(frame, adSize);
}

std::shared_ptr<ZADBannerView> ZADBannerView::initWithAdSize(ZADAdSize adSize) {
    return initWithViewFrameAdSize<ZADBannerView>(CGRectZero, adSize);
}

// Only the origin moves, through setViewFrame, so the size is not compared with the ad size as it
// is in setFrame.
std::shared_ptr<ZADBannerView> ZADBannerView::initWithAdSizeOrigin(ZADAdSize adSize,
                                                                   const CGPoint& origin) {
    auto view = initWithAdSize(adSize);
    CGRect frame = view->frame();
    frame.origin = origin;
    view->setViewFrame(frame);
    return view;
}

std::shared_ptr<ZADBannerView> ZADBannerView::initWithFrame(const CGRect& frame) {
    return initWithViewFrameAdSize<ZADBannerView>(frame, ZADAdSizeMakeFromSize(frame.size));
}

void ZADBannerView::commonInitWithAdSize(ZADAdSize adSize) {
    // The ad view starts at the banner's bounds; setRootAdView then stretches it to fill the
    // banner.
    auto adView = ZADAdView::initWithFrame(bounds());
    adView_ = adView;
    slot_ = ZADFormatSlot::initWithAdView(adView);
    slot_->setReloadable(true);
    const auto banner = self<ZADBannerView>();
    slot_->setSlotDelegate(banner->selfAs<ZADSlotDelegate>());
    slot_->setAdEventDelegate(banner->selfAs<ZADSlotAdEventDelegate>());
    slot_->setAdLoadDelegate(banner->selfAs<ZADSlotAdLoadDelegate>());
    slot_->setAdResponseDelegate(banner->selfAs<ZADSlotAdResponseDelegate>());
    slot_->setAdKeyDelegate(banner->selfAs<ZADSlotAdKeyDelegate>());
    adView->configureAsBannerAdView();
    slot_->setPlacement(banner);
    setRootAdView(adView);
    setBackgroundColor(UIColor::clearColor());
    // Clipping keeps an ad larger than the banner inside the banner's area.
    setClipsToBounds(true);
    lockQueue_ = dispatch_queue_create("com.zivido.vazer.banner-view", DISPATCH_QUEUE_SERIAL);
    // The record sits behind a shared pointer, so an asynchronous write on lockQueue_ can hold it
    // by itself.
    viewHierarchy_ =
        std::make_shared<QueueBound<std::optional<PlistValue::Dictionary>>>(lockQueue_);
    // hasInitialized_ is set before the first size, because setAdSizeAndReload, setFrame and
    // setBounds ignore sizes until then; this first size is set without a reload.
    hasInitialized_ = true;
    setAdSizeAndReload(adSize, false);
}

ZADBannerView::~ZADBannerView() {
    if (slot_) {
        // The ad's last active-view state goes out, and a borrowed core page goes back.
        slot_->activeView()->finishActiveViewReporting();
        slot_->cancelPendingAndFutureActions();
    }
}

// Public operations.

void ZADBannerView::loadRequest(const std::shared_ptr<ZADRequest>& request) {
    if (slot_) {
        slot_->loadRequest(request);
    }
}

const std::string& ZADBannerView::adUnitID() const {
    // A reference must outlive the call, so a banner without a slot returns a static empty string
    // rather than a temporary.
    static const std::string none;
    return slot_ ? slot_->adUnitID() : none;
}

void ZADBannerView::setAdUnitID(std::string adUnitID) {
    if (slot_) {
        slot_->setAdUnitID(std::move(adUnitID));
    }
}

void ZADBannerView::setRootViewController(const std::shared_ptr<UIViewController>& controller) {
    // The controller goes to the banner's own ad view and, when the view shown is itself a
    // ZADBannerView, to that view as well.
    if (controller == rootViewController()) {
        return;
    }
    rootViewController_ = controller;
    if (auto view = adView()) {
        view->setViewController(controller);
    }
    if (auto mediated = std::dynamic_pointer_cast<ZADBannerView>(rootAdView_)) {
        mediated->setRootViewController(controller);
    }
}

void ZADBannerView::setAutoloadEnabled(bool enabled) {
    // The autoload helper receives a callback that holds the banner weakly and loads with a null
    // request, which reaches the slot as it is.
    autoload_.setEnabled(enabled, weakCall(weakSelf<ZADBannerView>(), [](ZADBannerView& banner) {
                             banner.loadRequest(nullptr);
                         }));
}

ZADAdSize ZADBannerView::adSize() const {
    // With no slot or no ad type, the size is zero with flags 0.
    if (!slot_) {
        return ZADAdSize{CGSizeZero, 0};
    }
    const auto& type = slot_->adType();
    return type ? type->adSize() : ZADAdSize{CGSizeZero, 0};
}

bool ZADBannerView::hasAutoRefreshed() const {
    return slot_ && slot_->hasAutoRefreshed();
}

std::shared_ptr<UIView> ZADBannerView::mediatedAdView() const {
    // Outside mediation there is no mediated view, even when rootAdView_ is set.
    return slot_ && slot_->isMediating() ? rootAdView_ : nullptr;
}

std::shared_ptr<ZADVideoController> ZADBannerView::videoController() const {
    // While mediating, the video controller is the mediated banner's, or null when the mediated
    // view is not a ZADBannerView; otherwise it is the banner's own ad view's.
    if (slot_ && slot_->isMediating()) {
        const auto mediated = std::dynamic_pointer_cast<ZADBannerView>(rootAdView_);
        return mediated ? mediated->videoController() : nullptr;
    }
    auto view = adView();
    return view ? view->videoController() : nullptr;
}

std::shared_ptr<ZADAdView> ZADBannerView::adView() const {
    return ZADFormatSlot::adViewOfSlot(adView_, slot_.get());
}

void ZADBannerView::setRootAdView(const std::shared_ptr<UIView>& view) {
    if (view == rootAdView_) {
        return;
    }
    // The old view leaves the banner before the new one goes in; passing the current view again
    // does nothing.
    if (rootAdView_) {
        rootAdView_->removeFromSuperview();
    }
    rootAdView_ = view;
    if (view) {
        addSubview(view);
        // The ad takes the banner's whole area, whatever size it was made at.
        ZADMobileAdsAdditions::zad_fillSuperview(view);
    }
}

// Size.

void ZADBannerView::setAdSize(ZADAdSize adSize) {
    // The current size and the new one decide whether the change reloads the ad.
    setAdSizeAndReload(adSize, adSizeChangeReloads(this->adSize(), adSize));
}

// Sizes are compared by rounded width and height. The same rounded size reloads only when the
// flags differ and the new size has a zero side; for example, 320x50 to 320.4x50.3 with equal
// flags keeps the ad. A different size always reloads, except a fluid one, which reloads only on
// that same flag change, so a fluid size with unchanged flags never reloads.
bool ZADBannerView::adSizeChangeReloads(ZADAdSize from, ZADAdSize to) {
    // std::round takes halves away from zero.
    const double width = std::round(to.size.width);
    const double height = std::round(to.size.height);
    const bool flagsOnZeroSide = to.flags != from.flags && (width == 0 || height == 0);
    if (width == std::round(from.size.width) && height == std::round(from.size.height)) {
        return flagsOnZeroSide;
    }
    return ZADAdSizeIsFluid(to) ? flagsOnZeroSide : true;
}

// Before initialisation, or for an equal size, nothing happens. An invalid size is logged publicly
// with the validation's message and leaves the banner unchanged.
void ZADBannerView::setAdSizeAndReload(ZADAdSize adSize, bool reload) {
    if (!hasInitialized_ || ZADAdSizeIsEqual(adSize, this->adSize())) {
        return;
    }
    std::shared_ptr<NSError> error;
    if (!ZADAdSizeValidate(adSize, &error)) {
        ZADLogger::sharedInstance()->logPublicMessage("Unable to set adSize property. " +
                                                      error->localizedDescription());
        return;
    }
    // The frame goes through setViewFrame, so the platform's bounds change is not read back as an
    // outside size; the slot's new ad type is then what adSize returns.
    setViewFrame(CGRect{frame().origin, ZADAdSizeGetCGSize(adSize)});
    slot_->setAdTypeAndReloadRequest(ZADAdType::bannerAdTypeForSize(adSize), reload);
}

void ZADBannerView::setAdSizeFromExternalCGSize(CGSize size) {
    const ZADAdSize current = adSize();
    // A fluid banner takes only the width from outside and keeps its content-driven height: with a
    // current fluid height of 120, a 300x80 frame gives a fluid 300x120. Any other size is taken
    // whole.
    setAdSize(ZADAdSizeIsFluid(current) ? ZADAdSizeMakeFluid(size.width, current.size.height)
                                        : ZADAdSizeMakeFromSize(size));
}

void ZADBannerView::setViewFrame(const CGRect& frame) {
    // The platform sets the frame through the bounds: that must not count as a size set
    // from outside.
    settingViewFrame_ = true;
    UIView::setFrame(frame);
    settingViewFrame_ = false;
}

void ZADBannerView::setFrame(const CGRect& frame) {
    setViewFrame(frame);
    // A frame whose standardized size differs from the ad size becomes the new ad size;
    // standardizing first turns a -320 by -50 frame into 320 by 50. A moved frame of the same size
    // changes nothing.
    if (hasInitialized_ && CGRectStandardize(frame).size != ZADAdSizeGetCGSize(adSize())) {
        setAdSizeFromExternalCGSize(CGRectStandardize(frame).size);
    }
}

void ZADBannerView::setBounds(const CGRect& bounds) {
    UIView::setBounds(bounds);
    // Moving the banner through the platform's frame setter comes here with its own size:
    // that must not turn a smart or fluid size into a fixed one (and reload the ad).
    if (hasInitialized_ && !settingViewFrame_ &&
        CGRectStandardize(bounds).size != ZADAdSizeGetCGSize(adSize())) {
        setAdSizeFromExternalCGSize(bounds.size);
    }
}

CGSize ZADBannerView::intrinsicContentSize() const {
    const ZADAdSize size = adSize();
    CGSize resolved = ZADAdSizeGetCGSize(size);
    // A fluid banner has no intrinsic width, so layout decides it; its height stays the ad size's
    // height.
    if (ZADAdSizeIsFluid(size)) {
        resolved.width = UIViewNoIntrinsicMetric;
    }
    return resolved;
}

void ZADBannerView::setAlpha(double alpha) {
    // Any alpha other than 0 becomes fully opaque, so 0.3 becomes 1 and only 0 hides the banner.
    UIView::setAlpha(alpha == 0 ? 0 : 1);
}

void ZADBannerView::didMoveToWindow() {
    UIView::didMoveToWindow();
    if (slot_) {
        // The slot's view events hear of every window change, including leaving a window, when
        // window() is null.
        slot_->adViewEvents()->bannerDidMoveToWindow(window());
    }
}

// The slot's questions.

std::optional<bool> ZADBannerView::slotShouldLoadRequestError(ZADSlotControl&,
                                                              const std::shared_ptr<ZADRequest>&,
                                                              std::shared_ptr<NSError>& error) {
    // The size is checked first, so an invalid size is reported even when the root view controller
    // is also missing. Either failure is logged publicly and returned as an invalid-request error,
    // and the load does not go.
    std::shared_ptr<NSError> sizeError;
    std::string message;
    if (!ZADAdSizeValidate(adSize(), &sizeError)) {
        message = "You must set a valid ad size for the banner before loading a request. " +
                  sizeError->localizedDescription();
    } else if (!rootViewController()) {
        message = "You must set the rootViewController property of " + description() +
                  " before loading a request.";
    } else {
        return true;
    }
    ZADLogger::sharedInstance()->logPublicMessage(message);
    error = ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::InvalidRequest, message);
    return false;
}

std::optional<bool> ZADBannerView::slotShouldReloadCurrentRequest(ZADSlotControl&) {
    // Before the first ad has loaded, a reload is always allowed; after that, the application must
    // be active or allow background reloading.
    if (!hasLoadedAd_) {
        return true;
    }
    const auto application = ZADApplication::sharedInstance();
    if (!application->active() && !application->backgroundReloadingEnabled()) {
        return false;
    }
    // Only an ad the user can see refreshes: not under a hidden view, and in a window. The
    // ad's own view is hidden while it shows nothing (its page went): the next ad may come.
    for (auto view = rootAdView_ ? rootAdView_->superview() : nullptr; view;
         view = view->superview()) {
        if (view->isHidden()) {
            return false;
        }
        if (std::dynamic_pointer_cast<UIWindow>(view)) {
            return true;
        }
    }
    // Reaching the top of the chain without a window refuses the reload, and so does having no
    // root ad view.
    return false;
}

std::optional<long> ZADBannerView::requestedAdType() {
    return ZADSDKCoreControllerDelegate::kBannerAd;
}

void ZADBannerView::slotDidReceiveAdView(ZADSlotControl&, const std::shared_ptr<UIView>& view) {
    setRootAdView(view);
}

void ZADBannerView::slotContentSizeDidChange(ZADSlotControl&, const CGSize& size) {
    DCHECK_ON_MAIN_THREAD();
    if (!ZADAdSizeIsFluid(adSize())) {
        return;
    }
    // Only a fluid banner follows its content. The size delegate hears the new size before the
    // banner takes it, and adSizeChangeReloads then decides whether the change reloads.
    const ZADAdSize fluid = ZADAdSizeMakeFluid(size.width, size.height);
    if (auto sizeDelegate = adSizeDelegate()) {
        sizeDelegate->adViewWillChangeAdSizeTo(*this, fluid);
    }
    setAdSize(fluid);
}

// Without a window the frame is zero; with one, the bounds in window coordinates are turned to the
// status bar's orientation.
std::optional<CGRect> ZADBannerView::frameInInterface() {
    // Every window is on the main screen here.
    return window() ? ZADRectForStatusBarOrientation(convertRectToView(bounds(), nullptr))
                    : CGRectZero;
}

std::optional<PlistValue::Dictionary>
ZADBannerView::coordinatesOfContentInScreen(UIScreen& screen) {
    return ZADViewUtilities::positionOfViewInScreen(adView().get(), screen);
}

std::shared_ptr<UIView> ZADBannerView::swipeToViewControllerView() {
    return self<ZADBannerView>();
}

std::optional<bool>
ZADBannerView::slotShouldChangeAudioSessionCategoryTo(ZADSlotControl&,
                                                      const std::string& category) {
    DCHECK_ON_MAIN_THREAD();
    // A delegate that gives no answer, or no delegate at all, lets the slot change the audio
    // session category.
    auto listener = delegate();
    return listener ? listener->adShouldChangeAudioSessionToCategory(*this, category).value_or(true)
                    : true;
}

bool ZADBannerView::slotShouldProcessAdResponseError(ZADSlotControl&, const std::shared_ptr<ZADAd>&,
                                                     std::shared_ptr<NSError>&) {
    // The banner never refuses an answer, so the slot renders each one.
    return true;
}

bool ZADBannerView::slotShouldProcessMediatedAdResponseError(ZADSlotControl&,
                                                             const std::shared_ptr<ZADAd>& ad,
                                                             std::shared_ptr<NSError>&) {
    // The banner becomes the mediated answer's mediation delegate, so mediation calls for it come
    // back here; a null ad is let through without one.
    if (ad) {
        ad->setMediationDelegate(selfAs<ZADAdMediationDelegate>());
    }
    return true;
}

std::string ZADBannerView::connectorClassForAd(const ZADAd&) {
    // Every mediated banner answer uses this one connector class.
    return "ZADMAdNetworkConnectorBanner";
}

// The slot's events.

void ZADBannerView::tellDelegate(std::function<void(ZADBannerViewDelegate&, ZADBannerView&)> call,
                                 std::function<void(ZADBannerView&)> afterwards) {
    // The block holds the banner strongly until it runs, so the banner outlives its callback. The
    // delegate is looked up only when the block runs, and afterwards runs even when there is no
    // delegate.
    ZADRunOnMainThread([banner = self<ZADBannerView>(), call = std::move(call),
                        afterwards = std::move(afterwards)] {
        if (auto listener = banner->delegate()) {
            call(*listener, *banner);
        }
        if (afterwards) {
            afterwards(*banner);
        }
    });
}

void ZADBannerView::slotFinishedLoadingAdContent(ZADSlotControl&) {
    // hasLoadedAd_ is set only after the delegate has heard of the ad; from then on,
    // slotShouldReloadCurrentRequest checks activity and visibility before each reload.
    tellDelegate([](ZADBannerViewDelegate& listener,
                    ZADBannerView& banner) { listener.adViewDidReceiveAd(banner); },
                 [](ZADBannerView& banner) { banner.hasLoadedAd_ = true; });
}

void ZADBannerView::slotDidFailToLoadAdContentWithError(ZADSlotControl&,
                                                        const std::shared_ptr<NSError>& error) {
    tellDelegate(
        [error](ZADBannerViewDelegate& listener, ZADBannerView& banner) {
            listener.adViewDidFailToReceiveAdWithError(banner, error);
        },
        // A banner keeps trying on its refresh interval after a failure.
        [](ZADBannerView& banner) { banner.slot_->scheduleAdReloadTimer(); });
}

void ZADBannerView::slotWillPresentScreen(ZADSlotControl&) {
    tellDelegate([](ZADBannerViewDelegate& listener, ZADBannerView& banner) {
        listener.adViewWillPresentScreen(banner);
    });
}

void ZADBannerView::slotWillDismissScreen(ZADSlotControl&) {
    tellDelegate([](ZADBannerViewDelegate& listener, ZADBannerView& banner) {
        listener.adViewWillDismissScreen(banner);
    });
}

void ZADBannerView::slotDidDismissScreen(ZADSlotControl&) {
    tellDelegate([](ZADBannerViewDelegate& listener, ZADBannerView& banner) {
        listener.adViewDidDismissScreen(banner);
    });
}

void ZADBannerView::slotWillLeaveApplication(ZADSlotControl&) {
    tellDelegate([](ZADBannerViewDelegate& listener, ZADBannerView& banner) {
        listener.adViewWillLeaveApplication(banner);
    });
}

// The view hierarchy.

void ZADBannerView::cacheViewHierarchyInformationForSlot(ZADSlotControl&) {
    const PlistValue stored =
        NSUserDefaults::standardUserDefaults()->objectForKey(kParentViewCountKey);
    // With no stored value, 20 ancestors are recorded; a limit of 0 or less records none.
    const int64_t limit = stored.isNull() ? kDefaultParentViewCount : stored.integerValue();
    PlistValue::Array parents;
    std::shared_ptr<UIView> child = self<ZADBannerView>();
    // Each step records the parent's class, where the child sits among its subviews, and whether
    // the parent hides or clips, climbing until the limit or the top. A banner placed directly in
    // a window that has no superview gives one record: the window's.
    for (auto parent = superview(); parent && static_cast<int64_t>(parents.size()) < limit;
         child = parent, parent = parent->superview()) {
        const auto siblings = parent->subviews();
        const auto index = std::find(siblings.begin(), siblings.end(), child) - siblings.begin();
        parents.emplace_back(PlistValue::Dictionary{
            {"type", PlistValue(parent->className())},
            {"index_of_child", PlistValue(static_cast<unsigned long>(index))},
            {"is_hidden", PlistValue(parent->isHidden())},
            {"clips_to_bounds", PlistValue(parent->clipsToBounds())},
        });
    }
    PlistValue::Dictionary record{{"creator_class", PlistValue(className())},
                                  {"parents", PlistValue(std::move(parents))}};
    // The record is written on lockQueue_ without waiting; because the queue is serial, any read
    // queued after this write sees it.
    dispatch_async(lockQueue_,
                   [store = viewHierarchy_, record = std::move(record)] { **store = record; });
}

std::optional<PlistValue::Dictionary>
ZADBannerView::viewHierarchyInformationForSlot(ZADSlotControl&) {
    std::optional<PlistValue::Dictionary> record;
    // This waits on lockQueue_, so it must not be called from that queue; it returns nullopt until
    // the first record is written.
    dispatch_sync(lockQueue_, [&] { record = **viewHierarchy_; });
    return record;
}
