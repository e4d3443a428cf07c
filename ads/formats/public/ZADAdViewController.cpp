/*
 * Keeps a banner beside the application's content inside a container view, which is always the
 * controller's real view. The content and the banner are placed in the container only by
 * constraints made with pin. setUpBannerViewIfNeededWithOldBannerView makes the banner once the
 * view is loaded and an ad unit is set; setView, viewDidLoad, setAdViewAdUnitID and a switch to a
 * ZEZ request all call it. The banner's space opens and closes only through the constraint
 * constants set in updateAdViewHidden, which updateLayout then applies, animated or not.
 * hasReceivedValidAd_ keeps the space closed until the first ad, and an arriving ad opens it only
 * while adViewHidden_ is off.
 */
#include "ads/formats/public/ZADAdViewController.h"

#include "ads/core/public/ZEZRequest.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZEZBannerView.h"
#include "platform/dispatch/dispatch.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILayoutGuideView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISwipeGestureRecognizer.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/WeakAction.h"

// The container covers the main screen and resizes with its superview, so setView and pin have it
// before any view is given.
std::shared_ptr<ZADAdViewController> ZADAdViewController::init() {
    auto controller = make<ZADAdViewController>();
    controller->contentView_ = UIView::initWithFrame(UIScreen::mainScreen()->bounds());
    controller->contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                                  UIViewAutoresizingFlexibleHeight);
    return controller;
}

// Makes item.attribute equal to to.toAttribute, with multiplier 1 and constant 0, and adds it to
// the container, so both views must already sit in the container's hierarchy. Callers keep the
// result so they can move its constant later.
std::shared_ptr<NSLayoutConstraint> ZADAdViewController::pin(const std::shared_ptr<UIView>& item,
                                                             NSLayoutAttribute attribute,
                                                             const std::shared_ptr<UIView>& to,
                                                             NSLayoutAttribute toAttribute) {
    auto constraint =
        NSLayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
            item, attribute, NSLayoutRelation::Equal, to, toAttribute, 1, 0);
    contentView_->addConstraint(constraint);
    return constraint;
}

void ZADAdViewController::setView(std::shared_ptr<UIView> view) {
    // The container itself would become its own subview.
    if (view == originalContentView_ || view == contentView_) {
        return;
    }
    // The old content leaves the container and its four constraints are removed, so no constraint
    // still refers to a view that is gone.
    if (originalContentView_) {
        originalContentView_->removeFromSuperview();
    }
    for (auto* constraint :
         {&topConstraint_, &bottomConstraint_, &leadingConstraint_, &trailingConstraint_}) {
        if (*constraint) {
            contentView_->removeConstraint(*constraint);
            constraint->reset();
        }
    }
    // A null view leaves the container empty with no content constraints; updateAdViewHidden then
    // does nothing, since topConstraint_ and bottomConstraint_ stay null.
    originalContentView_ = std::move(view);
    UIViewController::setView(contentView_);
    if (!originalContentView_) {
        return;
    }
    // The content is placed only by the constraints below, which its autoresizing mask would
    // contradict. The container takes its background colour, so the space the banner leaves shows
    // the same colour.
    originalContentView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView_->setBackgroundColor(originalContentView_->backgroundColor());
    contentView_->addSubview(originalContentView_);
    using A = NSLayoutAttribute;
    bottomConstraint_ = pin(originalContentView_, A::Bottom, contentView_, A::Bottom);
    // The content's top follows the top layout guide rather than the container's top; for a top
    // banner, updateAdViewHidden moves this constant.
    topConstraint_ = pin(originalContentView_, A::Top, topLayoutGuide(), A::Bottom);
    leadingConstraint_ = pin(originalContentView_, A::Leading, contentView_, A::Leading);
    trailingConstraint_ = pin(originalContentView_, A::Trailing, contentView_, A::Trailing);
    // An application that gives its content view after the ad unit would otherwise never
    // see a banner: the view is loaded now, and viewDidLoad does not come for a view given.
    setUpBannerViewIfNeededWithOldBannerView(nullptr);
}

void ZADAdViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setUpBannerViewIfNeededWithOldBannerView(nullptr);
}

// The banner is made now only when the view is already loaded and no banner exists; otherwise the
// unit is just stored for a later setup.
void ZADAdViewController::setAdViewAdUnitID(std::string adUnitID) {
    adViewAdUnitID_ = std::move(adUnitID);
    setUpBannerViewIfNeededWithOldBannerView(nullptr);
}

void ZADAdViewController::setRequest(std::shared_ptr<ZADRequest> request) {
    if (request == request_) {
        return;
    }
    // Only a change from a non-ZEZ request to a ZEZ one rebuilds the banner; going back keeps the
    // ZEZ banner, which takes the new request at its next load. The old banner is taken out of
    // bannerView_ so the setup's guard lets a new one be made, and it is passed on so its in-app
    // purchase delegate carries over.
    const bool wasZEZ = std::dynamic_pointer_cast<ZEZRequest>(request_) != nullptr;
    request_ = std::move(request);
    if (!wasZEZ && std::dynamic_pointer_cast<ZEZRequest>(request_)) {
        auto old = std::exchange(bannerView_, nullptr);
        if (old) {
            old->removeFromSuperview();
        }
        setUpBannerViewIfNeededWithOldBannerView(old);
    }
}

// The banner is re-pinned only when the value changes; a value outside the known ones leaves the
// banner unplaced on that axis.
void ZADAdViewController::setAdViewPositionVertical(long position) {
    if (position != adViewPositionVertical_) {
        adViewPositionVertical_ = position;
        bannerPositionUpdated();
    }
}

void ZADAdViewController::setAdViewPositionHorizontal(long position) {
    if (position != adViewPositionHorizontal_) {
        adViewPositionHorizontal_ = position;
        bannerPositionUpdated();
    }
}

void ZADAdViewController::setAdViewHidden(bool hidden) {
    if (hidden == adViewHidden_) {
        return;
    }
    adViewHidden_ = hidden;
    // updateAdViewHidden(true) runs for both values, so showing never opens the space by itself:
    // that waits for adViewDidReceiveAd, which checks adViewHidden_.
    updateAdViewHidden(true);
    updateLayout();
    if (!bannerView_) {
        return;
    }
    if (!hidden) {
        bannerView_->loadRequest(request_);
    }
    bannerView_->setHidden(hidden);
}

void ZADAdViewController::setAllowsHidingAds(bool allows) {
    // The recogniser sits on the banner while hiding is allowed: made after the banner, it is
    // attached here, made before, the banner setup attaches it. Its target is held weakly, so the
    // recogniser does not keep the controller alive.
    if (!allows && swipeRecognizer_) {
        if (bannerView_) {
            bannerView_->removeGestureRecognizer(swipeRecognizer_);
        }
        swipeRecognizer_.reset();
    } else if (allows && !swipeRecognizer_) {
        swipeRecognizer_ = UISwipeGestureRecognizer::initWithTargetAction(
            weakSelf<NSObject>(),
            weakAction(self<ZADAdViewController>(), &ZADAdViewController::bannerSwiped));
        swipeRecognizer_->setDirection(UISwipeGestureRecognizerDirectionRight);
        if (bannerView_) {
            bannerView_->addGestureRecognizer(swipeRecognizer_);
        }
    }
    allowsHidingAds_ = allows;
}

// Every ad the banner reports, refreshes included, sets the flag; from then on, rebuilding the
// position constraints leaves the space open.
void ZADAdViewController::adViewDidReceiveAd(ZADBannerView&) {
    hasReceivedValidAd_ = true;
    if (!adViewHidden_) {
        updateAdViewHidden(false);
        updateLayout();
    }
}

void ZADAdViewController::setUpBannerViewIfNeededWithOldBannerView(
    const std::shared_ptr<ZADBannerView>& old) {
    // The banner needs a loaded view to sit in and an ad unit to load. An existing banner is never
    // replaced here, so a caller that wants a new one clears bannerView_ first, as setRequest
    // does.
    if (!isViewLoaded() || adViewAdUnitID_.empty() || bannerView_) {
        return;
    }
    bannerView_ = std::dynamic_pointer_cast<ZEZRequest>(request_)
                      ? ZEZBannerView::initWithAdSize(adSize_)
                      : ZADBannerView::initWithAdSize(adSize_);
    // The banner is placed only by position constraints, and its frame height sizes its space in
    // updateAdViewHidden.
    bannerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    bannerView_->setRootViewController(self<UIViewController>());
    bannerView_->setAdUnitID(adViewAdUnitID_);
    bannerView_->setDelegate(
        std::static_pointer_cast<ZADBannerViewDelegate>(self<ZADAdViewController>()));
    if (old) {
        bannerView_->setInAppPurchaseDelegate(old->inAppPurchaseDelegate());
    }
    // The first load starts before the banner is in the container; its space stays closed until
    // the ad arrives.
    bannerView_->loadRequest(request_);
    if (swipeRecognizer_) {
        bannerView_->addGestureRecognizer(swipeRecognizer_);
    }
    // The banner must be in the container before setUpPositionConstraints adds constraints between
    // the two.
    contentView_->addSubview(bannerView_);
    setUpPositionConstraints();
}

void ZADAdViewController::setUpPositionConstraints() {
    if (!contentView_ || !bannerView_) {
        return;
    }
    for (auto* constraint :
         {&bannerPositionConstraintVertical_, &bannerPositionConstraintHorizontal_}) {
        if (*constraint) {
            contentView_->removeConstraint(*constraint);
            constraint->reset();
        }
    }
    using A = NSLayoutAttribute;
    // With any vertical value other than 0 or 1 no vertical constraint is made, and
    // updateAdViewHidden then does nothing.
    if (adViewPositionVertical_ == 0) {
        bannerPositionConstraintVertical_ = pin(bannerView_, A::Bottom, contentView_, A::Bottom);
    } else if (adViewPositionVertical_ == 1) {
        bannerPositionConstraintVertical_ = pin(bannerView_, A::Top, topLayoutGuide(), A::Bottom);
    }
    // The position indexes this table directly, so the range check keeps it within the three
    // entries; outside that range no horizontal constraint is made.
    static constexpr A kHorizontal[] = {A::Leading, A::CenterX, A::Trailing};
    if (adViewPositionHorizontal_ >= 0 && adViewPositionHorizontal_ <= 2) {
        const A attribute = kHorizontal[adViewPositionHorizontal_];
        bannerPositionConstraintHorizontal_ = pin(bannerView_, attribute, contentView_, attribute);
    }
    // Until the first ad arrives, the space stays closed.
    updateAdViewHidden(!hasReceivedValidAd_);
}

void ZADAdViewController::updateAdViewHidden(bool hidden) {
    // Nothing moves until both the content and the banner are placed.
    if (!bannerView_ || !topConstraint_ || !bottomConstraint_ ||
        !bannerPositionConstraintVertical_) {
        return;
    }
    // Only constants move. For a 50-point top banner (1), shown puts the content's top at +50 and
    // the banner at the guide (0); hidden puts the content at the guide and the banner at -70, its
    // height plus kStatusBarClearance above it. For a bottom banner (0), shown lifts the content's
    // bottom to -50 with the banner at the bottom; hidden drops the banner to +50, just below the
    // container.
    const double height = bannerView_->frame().size.height;
    if (adViewPositionVertical_ == 1) {
        topConstraint_->setConstant(hidden ? 0 : height);
        bannerPositionConstraintVertical_->setConstant(hidden ? -kStatusBarClearance - height : 0);
    } else if (adViewPositionVertical_ == 0) {
        bottomConstraint_->setConstant(hidden ? 0 : -height);
        bannerPositionConstraintVertical_->setConstant(hidden ? height : 0);
    }
}

void ZADAdViewController::updateLayout() {
    if (!isViewLoaded()) {
        return;
    }
    // With animation on, the pending constraint changes are laid out inside a 0.5-second animation
    // whose block holds the root view until it ends; otherwise the view is only marked, and the
    // next layout pass applies the changes at once.
    const auto root = view();
    if (animatesVisibility_) {
        UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
            kVisibilityAnimationDuration, 0, 0, [root] { root->layoutIfNeeded(); }, nullptr);
    } else {
        root->setNeedsLayout();
    }
}

void ZADAdViewController::withoutAnimation(const std::function<void()>& change) {
    const bool animates = animatesVisibility_;
    animatesVisibility_ = false;
    change();
    animatesVisibility_ = animates;
}

void ZADAdViewController::bannerPositionUpdated() {
    withoutAnimation([this] {
        // With animation off, the content's top and bottom go back to the container's edges, so no
        // offset from the old position remains. The banner is then re-pinned, and the layout pass
        // already marked picks up the new constraints.
        for (const auto& constraint : {topConstraint_, bottomConstraint_}) {
            if (constraint) {
                constraint->setConstant(0);
            }
        }
        updateLayout();
        setUpPositionConstraints();
    });
}

// handlingSwipe_ lets one swipe hide the banner at a time, so swipes during the 5 seconds are
// ignored. The delayed block holds the controller weakly and does nothing if it is gone. It
// reloads the banner, whose space opens again only when adViewDidReceiveAd hears of the new ad.
void ZADAdViewController::bannerSwiped() {
    if (handlingSwipe_) {
        return;
    }
    handlingSwipe_ = true;
    updateAdViewHidden(true);
    updateLayout();
    dispatch_after(kSwipeHideDuration, dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADAdViewController>(), [](ZADAdViewController& self) {
                       if (self.bannerView_) {
                           self.bannerView_->loadRequest(self.request_);
                       }
                       self.handlingSwipe_ = false;
                   }));
}

void ZADAdViewController::willRotateToInterfaceOrientationDuration(
    UIInterfaceOrientation orientation, double duration) {
    UIViewController::willRotateToInterfaceOrientationDuration(orientation, duration);
    // Only a turn between portrait and landscape closes the space (without animation), since
    // didRotateFromInterfaceOrientation then changes the banner's size; a turn within portrait or
    // within landscape leaves it as it is.
    const bool toLandscape = UIInterfaceOrientationIsLandscape(orientation);
    const bool isLandscape = UIInterfaceOrientationIsLandscape(
        UIApplication::sharedApplication()->statusBarOrientation());
    if (toLandscape != isLandscape) {
        withoutAnimation([this] {
            updateAdViewHidden(true);
            updateLayout();
        });
    }
}

void ZADAdViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) {
    UIViewController::didRotateFromInterfaceOrientation(orientation);
    if (!bannerView_) {
        return;
    }
    // The status bar already has the new orientation here. After a switch, the space stays closed
    // until the next adViewDidReceiveAd opens it.
    const bool landscape = UIInterfaceOrientationIsLandscape(
        UIApplication::sharedApplication()->statusBarOrientation());
    bannerView_->setAdSize(landscape ? kZADAdSizeSmartBannerLandscape
                                     : kZADAdSizeSmartBannerPortrait);
}
