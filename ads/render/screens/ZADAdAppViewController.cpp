#include "ads/render/screens/ZADAdAppViewController.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/ZADIntrinsicImages.h"
#include "ads/render/ZADOrientationFunctions.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADBannerAdViewDelegate.h"
#include "ads/render/mraid/ZADMRAIDResizeProperties.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/overlays/ZADOverlayPresenting.h"
#include "ads/render/screens/ZADAdAppAdViewDelegate.h"
#include "ads/signals/ZADApplication.h"
#include "platform/avfoundation/AVAudioSession.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"

std::shared_ptr<ZADAdAppViewController>
ZADAdAppViewController::initWithAdView(const std::shared_ptr<ZADAdView>& adView) {
    auto controller = make<ZADAdAppViewController>();
    controller->setUpWithAdView(adView);
    return controller;
}

void ZADAdAppViewController::setUpWithAdView(const std::shared_ptr<ZADAdView>& adView) {
    adView_ = adView;
    if (!adView_) {
        adView_ = ZADAdView::initWithFrame(CGRectZero);
        adView_->setViewController(weakSelf<UIViewController>());
    }
    closeButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    closeButton_->setAccessibilityLabel(kCloseButtonAccessibilityLabel);
    closeButton_->addTargetActionForControlEvents(self<ZADAdAppViewController>(),
                                                  &ZADAdAppViewController::closeButtonPressed,
                                                  UIControlEventTouchUpInside);
}

ZADAdAppViewController::~ZADAdAppViewController() {
    if (!adView_) {
        return;
    }
    if (adView_->viewController().get() == this) {
        adView_->setViewController({});
    }
    if (adViewDelegate_) {
        adViewDelegate_->opener()->setSlot({});
        if (adView_->delegate() == adViewDelegate_) {
            adView_->setDelegate({});
        }
    }
}

void ZADAdAppViewController::load(const std::shared_ptr<NSURL>& URL) {
    if (!URL) {
        return;
    }
    if (viewWasConfigured_ && adView_) {
        adView_->loadRequest(NSURLRequest::requestWithURL(URL));
    } else {
        URLToLoad_ = URL;
    }
}

void ZADAdAppViewController::loadHTMLBaseURL(const std::string& HTML,
                                             const std::shared_ptr<NSURL>& baseURL) {
    if (viewWasConfigured_ && adView_) {
        adView_->loadHTMLStringBaseURL(HTML, baseURL);
    } else {
        HTMLToLoad_ = HTML;
        HTMLBaseURLToLoad_ = baseURL;
    }
}

void ZADAdAppViewController::setUseCustomClose(bool useCustomClose) {
    if (useCustomClose == useCustomClose_) {
        return;
    }
    useCustomClose_ = useCustomClose;
    updateCloseButtonVisibilityAndImage();
}

void ZADAdAppViewController::setCustomClosePosition(long position) {
    customClosePosition_ = position;
    if (slotIsMRAIDEnabled()) {
        positionMRAIDCloseButton();
    }
}

bool ZADAdAppViewController::slotIsMRAIDEnabled() const {
    auto slot = this->slot();
    return slot && slot->isMRAIDEnabled();
}

void ZADAdAppViewController::positionMRAIDCloseButton() {
    // The close region at the creative's position, kept there as the screen resizes.
    closeButton_->setAutoresizingMask(
        ZADMRAIDResizeProperties::autoresizingMaskForClosePosition(customClosePosition_));
    closeButton_->setFrame(ZADMRAIDResizeProperties::closeButtonRectForPositionContentFrame(
        customClosePosition_, view()->bounds()));
}

void ZADAdAppViewController::setAdOrientations(unsigned mask) {
    // A wish for no orientation at all (a creative's unknown orientation) keeps the current
    // one: a screen is never left with none it may take. Before any wish, 0 is no wish.
    if (mask == adOrientations_) {
        return;
    }
    if (mask == 0) {
        mask = static_cast<unsigned>(ZADOrientationMaskFromInterfaceOrientation(
            static_cast<long>(UIApplication::sharedApplication()->statusBarOrientation())));
    }
    // In split screen the application's window decides; a wish is dropped, not deferred.
    if (ZADIsSplitScreenEnabled() || mask == adOrientations_) {
        return;
    }
    adOrientations_ = mask;
    if (viewHasAppearedAtLeastOnce_) {
        if (presenter()) {
            presenter()->setNeedsUpdateOrientation();
        }
        return;
    }
    if (viewWasConfigured_) {
        return;
    }
    const unsigned long windowMask =
        ZADApplication::sharedInstance()->mainWindowSupportedInterfaceOrientations();
    const auto supported = [windowMask](unsigned long wanted) {
        return (wanted & windowMask) != 0;
    };
    if (supported(mask)) {
        setSupportedInterfaceOrientations(mask);
    } else if ((mask & 24) != 0 && supported(24)) {
        setSupportedInterfaceOrientations(24);
    } else if ((mask & 6) != 0 && supported(6)) {
        setSupportedInterfaceOrientations(6);
    }
}

bool ZADAdAppViewController::isLoaded() const {
    return adViewDelegate_ && adViewDelegate_->hasLoadedAtLeastOnce();
}

void ZADAdAppViewController::pageDidFailLoadWithError(const NSError&) {}

void ZADAdAppViewController::closeButtonPressed() {
    relinquishScreenWithCompletion(nullptr);
}

void ZADAdAppViewController::configureView() {
    auto root = view();
    if (adView_) {
        adView_->setFrame(root->bounds());
        // It keeps the screen's size as the screen turns or resizes.
        adView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                     UIViewAutoresizingFlexibleHeight);
        adView_->setHidden(false);
        root->addSubview(adView_);
    }
    updateCloseButtonVisibilityAndImage();
    if (slotIsMRAIDEnabled()) {
        positionMRAIDCloseButton();
    } else {
        closeButton_->setFrame(CGRectMake(0, 0, kCloseButtonSide, kCloseButtonSide));
    }
    adViewDelegate_ =
        ZADAdAppAdViewDelegate::initWithAdAppViewController(self<ZADAdAppViewController>());
    adViewDelegate_->opener()->setSlot(slot());
    // Both openers of the ad guard its clicks alike.
    auto slot = this->slot();
    if (auto delegate = slot ? ZADSlotRendering::adViewDelegate(*slot) : nullptr) {
        adViewDelegate_->opener()->setAutoClickProtection(
            delegate->opener()->autoClickProtection());
    }
    if (!adView_) {
        return;
    }
    adView_->setDelegate(adViewDelegate_);
    if (auto URL = std::move(URLToLoad_)) {
        adView_->loadRequest(NSURLRequest::requestWithURL(URL));
    } else if (HTMLToLoad_) {
        adView_->loadHTMLStringBaseURL(*HTMLToLoad_, HTMLBaseURLToLoad_);
        HTMLToLoad_.reset();
        HTMLBaseURLToLoad_.reset();
    }
}

void ZADAdAppViewController::updateCloseButtonVisibilityAndImage() {
    if (!isViewLoaded()) {
        return; // the view's building does it
    }
    const bool mraid = slotIsMRAIDEnabled();
    if (useCustomClose_ && !mraid) {
        closeButton_->removeFromSuperview();
        return;
    }
    auto images = ZADIntrinsicImages::sharedInstance();
    closeButton_->setImageForState(
        useCustomClose_ ? images->transparentImage() : images->closeButton(), UIControlStateNormal);
    auto root = view();
    if (closeButton_->superview() == root) {
        root->bringSubviewToFront(closeButton_);
    } else {
        root->addSubview(closeButton_);
    }
}

void ZADAdAppViewController::viewWillAppear(bool animated) {
    ZADViewController::viewWillAppear(animated);
    if (!viewWasConfigured_) {
        viewWasConfigured_ = true;
        configureView();
    }
    viewHasAppearedAtLeastOnce_ = true;
    if (adOrientations_ != 0 && presenter()) {
        presenter()->setNeedsUpdateOrientation();
    }
    auto session = AVAudioSession::sharedInstance();
    auto slot = this->slot();
    if (session->category() == AVAudioSessionCategoryRecord && slot &&
        slot->shouldChangeAudioSessionCategoryTo(AVAudioSessionCategoryPlayAndRecord)) {
        std::string previous = session->category();
        if (session->setCategory(AVAudioSessionCategoryPlayAndRecord)) {
            originalAudioSessionCategory_ = std::move(previous);
        }
    }
    // A resize screen that comes back into sight as the expand over it closes holds no ad
    // any more: the banner stands in its place beneath, and is measured there once the screens
    // have gone, not under the expanded screen going.
    if (gaveAdViewBack()) {
        return;
    }
    if (slot) {
        slot->interstitialViewWillAppear();
    }
}

void ZADAdAppViewController::viewDidAppear(bool animated) {
    ZADViewController::viewDidAppear(animated);
    if (!gaveAdViewBack()) {
        tellMRAIDVisibility(true);
    }
}

void ZADAdAppViewController::viewWillDisappear(bool animated) {
    ZADViewController::viewWillDisappear(animated);
    // The ad is up on the screen that took its view: this one's going says nothing of it.
    if (adViewWasTakenByAnotherScreen()) {
        return;
    }
    // A banner's expanded or resized screen that gave its ad view back goes with the ad still
    // in sight, in its place: its page hears no "hidden", and the ad is measured again once
    // the screen has gone.
    const bool gaveAdViewBack = this->gaveAdViewBack();
    if (auto slot = this->slot()) {
        if (gaveAdViewBack) {
            slot->interstitialViewWillDisappearGivingBackAdView();
        } else {
            slot->interstitialViewWillDisappear();
        }
    }
    if (adView_) {
        adView_->pauseVideo();
    }
    if (!gaveAdViewBack) {
        tellMRAIDVisibility(false);
    }
}

void ZADAdAppViewController::viewDidDisappear(bool animated) {
    ZADViewController::viewDidDisappear(animated);
    if (auto slot = this->slot()) {
        slot->interstitialViewDidDisappear();
    }
}

bool ZADAdAppViewController::adViewWasTakenByAnotherScreen() const {
    const auto holder = adView_ ? adView_->viewController() : nullptr;
    return holder && holder.get() != this &&
           std::dynamic_pointer_cast<ZADAdAppViewController>(holder) != nullptr;
}

bool ZADAdAppViewController::gaveAdViewBack() const {
    const auto holder = adView_ ? adView_->viewController() : nullptr;
    return keepsTheAdInSight() && holder.get() != this;
}

void ZADAdAppViewController::tellMRAIDVisibility(bool visible) const {
    auto slot = this->slot();
    if (slot && slot->ad()) {
        if (auto handler = slot->ad()->MRAIDEventHandler()) {
            handler->updateVisibility(visible);
        }
    }
}

void ZADAdAppViewController::relinquishScreenWithCompletion(std::function<void()> completion) {
    if (auto original = std::move(originalAudioSessionCategory_)) {
        originalAudioSessionCategory_.reset();
        AVAudioSession::sharedInstance()->setCategory(*original);
    }
    ZADViewController::relinquishScreenWithCompletion(std::move(completion));
}

bool ZADAdAppViewController::shouldDismissOnApplicationEnteringForeground() {
    // An ad with its own close control goes, so the user is never left without a way out.
    if (useCustomClose_) {
        return true;
    }
    // The user comes back from the app the ad sent them to and finds the ad still up; the
    // next return to the foreground closes it as usual. A screen that answers for its page
    // itself may be loaded before its view (and the ad view's delegate) is built.
    if (isLoaded() && adViewDelegate_) {
        if (const auto& opener = adViewDelegate_->opener();
            opener && opener->didOpenAnotherApplication()) {
            opener->setDidOpenAnotherApplication(false);
            return false;
        }
    }
    return ZADViewController::shouldDismissOnApplicationEnteringForeground();
}

void ZADAdAppViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation from) {
    ZADViewController::didRotateFromInterfaceOrientation(from);
    viewChangedToOrientation(forcedAdOrientation_ != 0 ? forcedAdOrientation_
                                                       : static_cast<long>(interfaceOrientation()));
}

void ZADAdAppViewController::viewChangedToOrientation(long orientation) {
    if (adView_) {
        if (!orientationNotifiedToTheAdViewAtLeastOnce_) {
            adView_->forceRotateHTMLToOrientation(orientation);
        } else {
            adView_->didRotateToOrientation(orientation);
        }
    }
    if (auto slot = this->slot()) {
        slot->notifyOrientationToMRAIDCreative();
    }
    orientationNotifiedToTheAdViewAtLeastOnce_ = true;
}
