/*
 * Implements the shared behaviour of the app's full screens. Each appearance asks the advertising
 * controller for a banner and, when the subclass wants one, a native ad. The answers come back
 * through receiveBanner and receiveNativeAd, which install the view; adjustAdview then pins the
 * banner to the bottom and reports its height as insets. Each appearance also bumps a counter kept
 * in the user defaults and shared by every such screen. viewDidAppear shows an interstitial once
 * that counter passes the configured threshold, then resets it.
 */
#include "app/BaseViewController.h"

#include "app/RZCommonConfig.h"
#include "app/categories/UIView+UIViewx.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/quartzcore/CATransition.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/WeakAction.h"
#include "services/advertise/CVAdvertiseController.h"
#include "services/rateprompt/RatePrompt.h"

void BaseViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto screen = self<BaseViewController>();
    // The observer is this screen bound through weakAction, so the interstitial notification
    // reaches the subclass's advertiseInterstitialNotification override.
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        screen, weakAction(screen, &BaseViewController::advertiseInterstitialNotification),
        kAdvertiseZividoInterstitialNotification, nullptr);
}

void BaseViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (needLoadBannerAdView()) {
        achieveBannerView();
    }
    if (needLoadNativeAdView()) {
        achieveNativeAdView();
    }
    // The count rises here, before viewDidAppear tests it, so the appearance being shown counts:
    // with a threshold of 3, the fourth appearance shows the interstitial.
    increaseViewAppearCountForShowFullscreenAd();
}

void BaseViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Logged on every appearance, whether or not an interstitial follows.
    RatePrompt::sharedInstance()->logEvent(false);
    if (shouldShowFullScreenAd()) {
        RZCommonConfig::shareInstance()->showInterstitialAdInViewController(
            self<UIViewController>());
        // Because every screen shares the key, resetting it to 0 starts the next run of
        // appearances from scratch for all of them.
        clearViewAppearCountForShowFullscreenAd();
    }
}

void BaseViewController::achieveBannerView() {
    CVAdvertiseController::shareInstance()->achieveBannerView(
        weakAction(self<BaseViewController>(), &BaseViewController::receiveBanner));
}

void BaseViewController::achieveNativeAdView() {
    CVAdvertiseController::shareInstance()->achieveNativeExpressView(
        weakAction(self<BaseViewController>(), &BaseViewController::receiveNativeAd));
}

void BaseViewController::receiveBanner(const std::shared_ptr<UIView>& container) {
    // A null answer leaves any banner already shown in place.
    if (!container) {
        return;
    }
    if (bannerView_) {
        // The existing holder is reused: its old banner is removed before the new one goes in, and
        // the optional move-in animation runs on the holder.
        UIViewx::clearSubviews(*bannerView_);
        bannerView_->addSubview(container);
        if (RZCommonConfig::shareInstance()->enableBannerViewAnimation()) {
            transitionWithTypeForView(kCATransitionMoveIn, bannerView_);
        }
    } else {
        // The holder takes the banner's size; flexible side and top margins keep it at the bottom
        // and centred when the view resizes.
        auto holder = UIView::initWithFrame(container->bounds());
        holder->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                    UIViewAutoresizingFlexibleRightMargin |
                                    UIViewAutoresizingFlexibleTopMargin);
        holder->addSubview(container);
        bannerView_ = holder;
        view()->addSubview(holder);
    }
    adjustAdview();
}

void BaseViewController::receiveNativeAd(const std::shared_ptr<UIView>& view) {
    if (!view) {
        return;
    }
    if (nativeAdView_) {
        // The old native ad leaves its superview before the new one is kept, so only the newest
        // one remains in the view.
        nativeAdView_->removeFromSuperview();
        nativeAdView_.reset();
    }
    view->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                              UIViewAutoresizingFlexibleRightMargin);
    nativeAdView_ = view;
    showNativeAdView(view);
}

void BaseViewController::showNativeAdView(const std::shared_ptr<UIView>& view) {
    UIViewx::setPosition(*view, CGPointMake(0, 0));
}

void BaseViewController::adjustAdview() {
    // A banner that is not in a view, or has zero height, counts as absent, so the insets go back
    // to zero.
    if (bannerView_ && bannerView_->superview() && bannerView_->bounds().size.height != 0) {
        double height = bannerView_->bounds().size.height;
        setAdEdgeInsets(UIEdgeInsetsMake(0, 0, height, 0));
        CGRect screen = view()->frame();
        // The banner is centred horizontally, with its bottom edge the subclass's offset above the
        // view's bottom: in a 320x568 view, a 50-high banner with offset 0 is centred at (160,
        // 543).
        bannerView_->setCenter(CGPointMake(
            screen.size.width * 0.5, screen.size.height - bannerView_->frame().size.height * 0.5 -
                                         adViewBottomOffsetFromSuperViewBottom()));
    } else {
        setAdEdgeInsets(UIEdgeInsetsZero);
    }
}

void BaseViewController::transitionWithTypeForView(const std::string& type,
                                                   const std::shared_ptr<UIView>& view) {
    if (!view) {
        return;
    }
    auto transition = CATransition::animation();
    transition->setType(type);
    transition->setSubtype(kCATransitionFromLeft);
    transition->setDuration(0.25);
    transition->setRepeatCount(1);
    view->layer()->addAnimationForKey(transition, "fadeMoveIn");
}

void BaseViewController::setAdViewHiden(bool hidden) {
    if (bannerView_) {
        bannerView_->setHidden(hidden);
    }
}

CGSize BaseViewController::sizeOfAdsView() const {
    return bannerView_ ? bannerView_->frame().size : CGSizeZero;
}

void BaseViewController::increaseViewAppearCountForShowFullscreenAd() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setIntegerForKey(defaults->integerForKey(kViewAppearBeforeFullscreenAdKey) + 1,
                               kViewAppearBeforeFullscreenAdKey);
}

bool BaseViewController::shouldShowFullScreenAd() const {
    // Strictly greater: the count must exceed the configured number, not merely reach it.
    return NSUserDefaults::standardUserDefaults()->integerForKey(kViewAppearBeforeFullscreenAdKey) >
           RZCommonConfig::shareInstance()->viewAppearUntilShowInterstitialAd();
}

void BaseViewController::clearViewAppearCountForShowFullscreenAd() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The reset is synchronized at once, unlike each increment.
    defaults->setIntegerForKey(0, kViewAppearBeforeFullscreenAdKey);
    defaults->synchronize();
}
