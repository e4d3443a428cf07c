/*
 * Does the engine's work inside a native ad view. It owns the badge view it adds to the ad view,
 * the tap, touch and optional debug gestures it installs there, and a registry of the
 * application's asset views by name. setNativeAd tells the delegate that the old ad left, then
 * refreshes the badge, the overlay and the stacking order. The ad view's layout and superview
 * hooks reorder the views, look for an impression and tell the delegate that tracking began. A tap
 * is matched against the badge, then the registered assets, then the background, and is reported
 * to the ad with every asset's rectangle.
 */
#include "ads/formats/native/ZADNativeAdViewPolicy.h"

#include "ads/base/ZADLogger.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/formats/UIView+ZADMobileAdsAdditions.h"
#include "ads/formats/native/ZADNativeAdAttribution.h"
#include "ads/formats/native/ZADNativeAdAttributionView.h"
#include "ads/formats/native/ZADNativeAdViewPolicyDelegate.h"
#include "ads/formats/native/ZADNativeViewAd.h"
#include "ads/formats/public/ZADNativeAd.h"
#include "ads/render/ZADPushTransitionView.h"
#include "ads/render/adview/ZADAdViewTouchGestureRecognizer.h"
#include "ads/render/debug/ZADDebugOptionsMenuSheet.h"
#include "ads/render/debug/ZADWiggleGestureRecognizer.h"
#include "ads/render/overlays/ZADOverlayView.h"
#include "ads/signals/ZADActiveViewMonitor.h"
#include "ads/signals/ZADSDKCoreRectDictionary.h"
#include "platform/base/Check.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIView.h"

#include <algorithm>

std::shared_ptr<ZADNativeAdViewPolicy> ZADNativeAdViewPolicy::
    initWithAdViewAttributionIconAssetNameAttributionTextAssetNameBackgroundAssetName(
        const std::shared_ptr<UIView>& adView, const std::string& attributionIconAssetName,
        const std::string& attributionTextAssetName, const std::string& backgroundAssetName) {
    // The ad view and all three names must be given; otherwise no policy is made.
    if (!adView || attributionIconAssetName.empty() || attributionTextAssetName.empty() ||
        backgroundAssetName.empty()) {
        return nullptr;
    }
    auto policy = make<ZADNativeAdViewPolicy>();
    // adView_ is weak, because the ad view already holds the policy through its hosting view.
    policy->adView_ = adView;
    policy->attributionIconAssetName_ = attributionIconAssetName;
    policy->attributionTextAssetName_ = attributionTextAssetName;
    policy->backgroundAssetName_ = backgroundAssetName;
    policy->attributionView_ = ZADNativeAdAttributionView::initWithFrame(CGRectZero);
    policy->attributionView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The badge starts hidden and stays so until an ad with text or icons is set.
    policy->attributionView_->setHidden(true);
    policy->installAttributionViewAndGestures();
    return policy;
}

ZADNativeAdViewPolicy::~ZADNativeAdViewPolicy() {
    // Any impression monitor still running is detached and stopped when the policy goes.
    stopImpressionMonitoring();
}

void ZADNativeAdViewPolicy::installAttributionViewAndGestures() {
    // The factory has just checked that the ad view is non-null and still holds it, so lock
    // succeeds here.
    const auto adView = adView_.lock();
    adView->addSubview(attributionView_);
    adView->setUserInteractionEnabled(true);
    // The policy is the delegate of every recognizer, so its simultaneous-recognition rule below
    // governs them all.
    const std::weak_ptr<UIGestureRecognizerDelegate> delegate =
        std::static_pointer_cast<UIGestureRecognizerDelegate>(self<ZADNativeAdViewPolicy>());
    const auto weakPolicy = weakSelf<ZADNativeAdViewPolicy>();
    auto tap = UITapGestureRecognizer::initWithTargetAction(
        weakPolicy, [weakPolicy](UIGestureRecognizer& recognizer) {
            if (const auto policy = weakPolicy.lock()) {
                policy->handleTap(recognizer);
            }
        });
    tap->setDelegate(delegate);
    auto touch = ZADAdViewTouchGestureRecognizer::init();
    touch->setDelegate(delegate);
    // The debug gesture is installed only if the setting is on when the policy is made; changing
    // the setting later does not affect this view.
    if (NSUserDefaults::standardUserDefaults()->boolForKey(kDebugGestureSettingKey)) {
        auto wiggle = ZADWiggleGestureRecognizer::initWithGestureAxis(0);
        wiggle->setDelegate(delegate);
        wiggle->addTargetAction(weakPolicy, [weakPolicy](UIGestureRecognizer& recognizer) {
            if (const auto policy = weakPolicy.lock()) {
                policy->handleDebugGesture(recognizer);
            }
        });
        adView->addGestureRecognizer(wiggle);
    }
    adView->addGestureRecognizer(tap);
    adView->addGestureRecognizer(touch);
}

void ZADNativeAdViewPolicy::setNativeAd(const std::shared_ptr<ZADNativeAd>& nativeAd) {
    DCHECK_ON_MAIN_THREAD();
    // Setting the same ad again does nothing, so the delegate is never told of an unload for an ad
    // that stays.
    if (nativeAd == nativeAd_) {
        return;
    }
    if (nativeAd_) {
        const auto previous = nativeAd_;
        if (const auto delegate = delegate_.lock()) {
            // The delegate hears about the outgoing ad before nativeAd_ changes.
            delegate->nativeAdViewPolicyDidUnloadNativeAdFromView(*this, previous, adView_.lock());
        }
    }
    nativeAd_ = nativeAd;
    updateAttributionView();
    updateOverlay();
    orderViews();
}

void ZADNativeAdViewPolicy::replaceAssetWithNameWithAssetViewWeakReferencePointer(
    const std::string& assetName, const std::shared_ptr<UIView>& view,
    std::weak_ptr<UIView>* weakReference) {
    const auto old = weakReference->lock();
    // Registering the view that is already held does nothing and keeps its existing name.
    if (view == old) {
        return;
    }
    // This only logs a message; the view is registered either way.
    if (view && view->isUserInteractionEnabled()) {
        ZADLogger::sharedInstance()->logPublicMessage(NSString::stringWithFormat(
            "Assigned view prevents Zivido Mobiles Ads SDK user interaction.\nSet "
            "view.userInteractionEnabled = NO to enable Zivido Mobile Ads SDK click "
            "handling.\nView: %@",
            view->description()));
    }
    *weakReference = view;
    // The old view leaves, and with it any entry whose view has gone.
    std::erase_if(assetNames_, [&](const auto& entry) {
        // For example, replacing view A with B removes A's entry and any entry whose view has been
        // deallocated, then adds B under assetName. A null view only removes.
        const auto registered = entry.first.lock();
        return !registered || registered == old;
    });
    if (view) {
        assetNames_.emplace_back(view, assetName);
    }
}

void ZADNativeAdViewPolicy::adViewDidLayoutSubviews() {
    adViewDidChange();
}

void ZADNativeAdViewPolicy::adViewDidMoveToSuperview() {
    adViewDidChange();
}

void ZADNativeAdViewPolicy::adViewDidChange() {
    DCHECK_ON_MAIN_THREAD();
    orderViews();
    // Impression checks stop once the ad reports that it has recorded one.
    if (nativeAd_ && !nativeAd_->hasRecordedImpression()) {
        checkForImpression();
    }
    if (const auto delegate = delegate_.lock()) {
        // The delegate hears this on every layout pass and every superview move, not only once.
        delegate->nativeAdViewPolicyDidBeginTrackingView(*this, adView_.lock());
    }
}

void ZADNativeAdViewPolicy::updateAttributionView() {
    // Only the formats laid out in the engine's views carry a badge and an overlay.
    const auto viewAd = std::dynamic_pointer_cast<ZADNativeViewAd>(nativeAd_);
    const auto attribution = viewAd ? viewAd->attribution() : nullptr;
    attributionView_->setAttribution(attribution);
    const bool hasText = attribution && attribution->text() && !attribution->text()->empty();
    const bool hasIcons = attribution && !attribution->icons().empty();
    // The badge is hidden only when there is neither non-empty text nor a loaded icon. A hidden
    // badge is also skipped in tap matching and in the tap environment.
    attributionView_->setHidden(!hasText && !hasIcons);
}

void ZADNativeAdViewPolicy::updateOverlay() {
    const auto viewAd = std::dynamic_pointer_cast<ZADNativeViewAd>(nativeAd_);
    const auto overlay = viewAd ? viewAd->overlayView() : nullptr;
    const auto current = overlayView_.lock();
    // If the overlay is unchanged, or there is none before and after, the view tree is left alone.
    if (overlay == current) {
        return;
    }
    if (current) {
        current->removeFromSuperview();
    }
    overlayView_ = overlay;
    const auto adView = adView_.lock();
    if (overlay && adView) {
        overlay->setTranslatesAutoresizingMaskIntoConstraints(false);
        adView->addSubview(overlay);
        ZADMobileAdsAdditions::zad_fillSuperview(overlay);
    }
}

void ZADNativeAdViewPolicy::orderViews() {
    const auto adView = adView_.lock();
    if (!adView) {
        return;
    }
    // Top-right corner at the badge's natural size, as top and right-edge constraints
    // would hold it.
    const CGSize size = attributionView_->sizeThatFits(CGSizeZero);
    attributionView_->setFrame(
        CGRectMake(adView->bounds().size.width - size.width, 0, size.width, size.height));
    // The badge is brought forward first and the overlay second, so the overlay ends up above the
    // badge and both sit above the asset views.
    adView->bringSubviewToFront(attributionView_);
    if (const auto overlay = overlayView_.lock(); overlay && overlay->superview() == adView) {
        adView->bringSubviewToFront(overlay);
    }
}

// Taps.

bool ZADNativeAdViewPolicy::attributionViewVisible() const {
    return !attributionView_->isHidden();
}

std::vector<std::pair<std::shared_ptr<UIView>, std::string>>
ZADNativeAdViewPolicy::assetViews() const {
    std::vector<std::pair<std::shared_ptr<UIView>, std::string>> views;
    for (const auto& [weakView, name] : assetNames_) {
        if (auto view = weakView.lock()) {
            views.emplace_back(std::move(view), name);
        }
    }
    return views;
}

CGRect ZADNativeAdViewPolicy::rectInAdView(const UIView& view) const {
    const auto adView = adView_.lock();
    // The view's frame is converted from its own superview's coordinates, so nested asset views
    // land in ad-view coordinates.
    return adView ? adView->convertRectFromView(view.frame(), view.superview().get()) : CGRectZero;
}

void ZADNativeAdViewPolicy::handleTap(UIGestureRecognizer& recognizer) {
    const auto adView = adView_.lock();
    // Only a recognised tap counts, and only while an ad is set.
    if (!adView || !nativeAd_ || recognizer.state() != UIGestureRecognizerState::Recognized) {
        return;
    }
    const CGPoint location = recognizer.locationInView(adView.get());
    std::shared_ptr<UIView> tapped;
    std::string assetName;
    // A visible badge is tested first, so it wins over any asset view beneath it. Inside the
    // badge, a point in the icon area counts as the icon and any other point counts as the text.
    if (attributionViewVisible() && CGRectContainsPoint(attributionView_->frame(), location)) {
        const CGPoint inBadge = attributionView_->convertPointFromView(location, adView.get());
        if (CGRectContainsPoint(attributionView_->iconView()->frame(), inBadge)) {
            tapped = attributionView_->iconView();
            assetName = attributionIconAssetName_;
        } else {
            tapped = attributionView_->textView();
            assetName = attributionTextAssetName_;
        }
    } else {
        // Assets are tried in registration order, and the first hit wins.
        for (const auto& [view, name] : assetViews()) {
            // A view out of the tree is nowhere to be tapped.
            if (view->superview() && !view->isHidden() &&
                CGRectContainsPoint(rectInAdView(*view), location)) {
                tapped = view;
                assetName = name;
                break;
            }
        }
    }
    // A tap on no asset reports the ad view itself under the background asset name.
    if (!tapped) {
        tapped = adView;
        assetName = backgroundAssetName_;
    }
    nativeAd_->performClickOnViewAssetNameEnvironment(
        tapped, assetName, tapHandlingEnvironmentWithTapLocation(location));
}

PlistValue::Dictionary
ZADNativeAdViewPolicy::tapHandlingEnvironmentWithTapLocation(const CGPoint& location) const {
    PlistValue::Dictionary rectangles;
    for (const auto& [view, name] : assetViews()) {
        // Rectangles are keyed by asset name, so if two views share a name, only the later view's
        // rectangle remains.
        rectangles[name] = ZADSDKCoreRectDictionaryFromCGRect(rectInAdView(*view));
    }
    const auto adView = adView_.lock();
    if (adView && attributionViewVisible()) {
        const auto inAdView = [&](const UIView& view) {
            return ZADSDKCoreRectDictionaryFromCGRect(
                adView->convertRectFromView(view.frame(), attributionView_.get()));
        };
        // The badge's parts are converted from badge coordinates into ad-view coordinates. They
        // overwrite any application asset registered under the same names.
        rectangles[attributionIconAssetName_] = inAdView(*attributionView_->iconView());
        rectangles[attributionTextAssetName_] = inAdView(*attributionView_->textView());
    }
    // Where the ad view lies in the window: its bounds converted, so that its own
    // position counts once.
    const CGRect nativeView =
        adView ? adView->convertRectToView(adView->bounds(), nullptr) : CGRectZero;
    return PlistValue::Dictionary{
        {"click_point", PlistValue::Dictionary{{"x", location.x}, {"y", location.y}}},
        {"native_view_rectangle", ZADSDKCoreRectDictionaryFromCGRect(nativeView)},
        {"view_rectangles", std::move(rectangles)},
    };
}

bool ZADNativeAdViewPolicy::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    UIGestureRecognizer& recognizer, UIGestureRecognizer& other) {
    const auto setting =
        NSUserDefaults::standardUserDefaults()->stringForKey(kIndiscriminateRecognitionSettingKey);
    if (NSString::boolValue(setting)) {
        return true;
    }
    const auto adView = adView_.lock();
    // Unless the setting is on, two recognizers may run together only when both are attached to
    // this ad view.
    return adView && recognizer.view() == adView && other.view() == adView;
}

void ZADNativeAdViewPolicy::handleDebugGesture(UIGestureRecognizer& recognizer) {
    if (recognizer.state() != UIGestureRecognizerState::Recognized) {
        return;
    }
    // The sheet is kept in debugMenu_ so that it stays alive while shown; a new gesture replaces
    // it.
    debugMenu_ = ZADDebugOptionsMenuSheet::init();
    debugMenu_->showWithAdDebugDialogStringRootViewController(
        std::nullopt, nativeAd_ ? nativeAd_->rootViewController() : nullptr);
}

// Impressions.

void ZADNativeAdViewPolicy::checkForImpression() {
    const auto adView = adView_.lock();
    if (!adView) {
        return;
    }
    // Zero visible bounds means none of the ad view shows yet, so a monitor waits for it; any
    // visible part records the impression at once.
    if (CGRectEqualToRect(ZADMobileAdsAdditions::zad_visibleBounds(*adView), CGRectZero)) {
        startImpressionMonitoring();
    } else {
        recordImpression();
    }
}

void ZADNativeAdViewPolicy::startImpressionMonitoring() {
    // Only one monitor runs at a time, and repeated layout passes reuse it.
    if (impressionMonitor_) {
        return;
    }
    impressionMonitor_ = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
        adView_.lock(), std::string(kImpressionAdFormat), std::nullopt,
        [] { return ZADSDKCoreController::sharedInstance()->activeViewSamplingInterval(); });
    // If no monitor could be made, the next layout pass tries again, because the impression is
    // still unrecorded.
    if (!impressionMonitor_) {
        return;
    }
    impressionMonitor_->setDelegate(
        std::static_pointer_cast<ZADActiveViewMonitorDelegate>(self<ZADNativeAdViewPolicy>()));
    impressionMonitor_->startMonitoring();
}

void ZADNativeAdViewPolicy::activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) {
    if (monitor.monitoredViewVisible()) {
        recordImpression();
    }
}

void ZADNativeAdViewPolicy::stopImpressionMonitoring() {
    if (!impressionMonitor_) {
        return;
    }
    // The member is cleared and the delegate removed before the monitor is stopped, so no refresh
    // reaches this policy afterwards.
    const auto monitor = std::move(impressionMonitor_);
    impressionMonitor_ = nullptr;
    monitor->setDelegate({});
    monitor->stopMonitoring();
}

void ZADNativeAdViewPolicy::recordImpression() {
    // Monitoring ends before the impression is recorded, so a later refresh cannot record it a
    // second time.
    stopImpressionMonitoring();
    if (nativeAd_) {
        nativeAd_->recordImpression();
    }
}
