/*
 * Places a resized rich-media ad inside the transparent overlay. The stored resize properties give
 * a rectangle relative to the reference view. contentFrame converts it into the crop view and,
 * unless offscreen is allowed, shifts it inside the crop view's bounds. Properties are checked
 * against the application frame when set and again before presenting, and failures go to the
 * weakly held event handler. Composition and each orientation update set the presented view's
 * frame from contentFrame. repositionContentIfNeeded keeps rescheduling itself while that frame
 * changes, and closes the screen once a steady frame no longer fits.
 */
#include "ads/render/mraid/ZADMRAIDResizeOverlayPresenter.h"

#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/render/adview/ZADUnclickableView.h"
#include "ads/render/mraid/ZADMRAIDResizeProperties.h"
#include "ads/render/screens/ZADViewController.h"
#include "platform/dispatch/dispatch.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

using Properties = ZADMRAIDResizeProperties;

std::shared_ptr<ZADMRAIDResizeOverlayPresenter>
ZADMRAIDResizeOverlayPresenter::initWithReferenceView(
    const std::shared_ptr<UIView>& referenceView) {
    auto presenter = make<ZADMRAIDResizeOverlayPresenter>();
    presenter->makeViews();
    presenter->referenceView_ = referenceView;
    return presenter;
}

bool ZADMRAIDResizeOverlayPresenter::resizePropertiesAreValidRelativeToView(
    const ZADMRAIDResizeProperties& properties, const UIView& view) {
    const CGRect content = properties.frame();
    // The application frame is brought into the view's coordinates, the same space the properties'
    // frame is expressed in.
    const CGRect bounds =
        view.convertRectFromView(UIScreen::mainScreen()->applicationFrame(), nullptr);
    // First the rectangle as asked; with offscreen allowed this only needs the close region inside
    // the bounds.
    if (Properties::isContentFrameValidForBoundsAllowOffscreenCloseButtonPosition(
            content, bounds, properties.allowOffscreen(), properties.customClosePosition())) {
        return true;
    }
    // Offscreen rectangles are never shifted, so failing the first test is final.
    if (properties.allowOffscreen()) {
        return false;
    }
    // Otherwise a shifted copy must fit, which fails only when the content is larger than the
    // bounds on an axis. With bounds (0,0,320,480), content (-20,10,100,100) shifts to x 0 and
    // passes. A width of 400 shifts to x 0 and still ends at 400, so it fails.
    return Properties::isContentFrameValidForBoundsAllowOffscreenCloseButtonPosition(
        adjustedContentFrameInBounds(content, bounds), bounds, false,
        properties.customClosePosition());
}

// Example: content x 300, width 100 in bounds 0 to 320 has max x 400, so it moves left by 80 to x
// 220. An axis already inside is left alone.
CGRect ZADMRAIDResizeOverlayPresenter::adjustedContentFrameInBounds(const CGRect& content,
                                                                    const CGRect& bounds) {
    CGRect adjusted = content;
    if (CGRectGetMinX(adjusted) < CGRectGetMinX(bounds)) {
        adjusted.origin.x += CGRectGetMinX(bounds) - CGRectGetMinX(adjusted);
    } else if (CGRectGetMaxX(adjusted) > CGRectGetMaxX(bounds)) {
        adjusted.origin.x -= CGRectGetMaxX(adjusted) - CGRectGetMaxX(bounds);
    }
    if (CGRectGetMinY(adjusted) < CGRectGetMinY(bounds)) {
        adjusted.origin.y += CGRectGetMinY(bounds) - CGRectGetMinY(adjusted);
    } else if (CGRectGetMaxY(adjusted) > CGRectGetMaxY(bounds)) {
        adjusted.origin.y -= CGRectGetMaxY(adjusted) - CGRectGetMaxY(bounds);
    }
    return adjusted;
}

void ZADMRAIDResizeOverlayPresenter::setResizeProperties(
    const std::shared_ptr<ZADMRAIDResizeProperties>& properties) {
    // Null properties, or no reference view yet, count as invalid.
    if (properties && referenceView_ &&
        resizePropertiesAreValidRelativeToView(*properties, *referenceView_)) {
        resizeProperties_ = properties;
        return;
    }
    // resizeProperties_ is left untouched, so a later present uses the last valid properties.
    reportErrorAction("Received invalid resize properties " +
                          (properties ? properties->description() : std::string("(null)")),
                      "setResizeProperties");
}

CGRect ZADMRAIDResizeOverlayPresenter::contentFrame() const {
    if (!resizeProperties_) {
        return CGRectZero;
    }
    // The presented view lives in the crop view, so the rectangle moves from reference-view into
    // crop-view coordinates.
    const CGRect frame =
        cropView()->convertRectFromView(resizeProperties_->frame(), referenceView_.get());
    // Offscreen frames are used as converted; their validity rests on the close region only.
    if (resizeProperties_->allowOffscreen()) {
        return frame;
    }
    const CGRect bounds = cropView()->bounds();
    if (Properties::isContentFrameValidForBoundsAllowOffscreenCloseButtonPosition(
            frame, bounds, false, resizeProperties_->customClosePosition())) {
        return frame;
    }
    // The shift keeps the size, so an oversize frame stays partly outside and is caught by the
    // validity checks.
    return adjustedContentFrameInBounds(frame, bounds);
}

void ZADMRAIDResizeOverlayPresenter::composeTransparentInterstitialViewsForPresentation() {
    ZADTransparentOverlayPresenter::composeTransparentInterstitialViewsForPresentation();
    auto presented = presentedViewController()->view();
    // Without this the crop view's own resizing during a turn would stretch the ad away from the
    // rectangle it asked for.
    presented->setAutoresizingMask(UIViewAutoresizingNone);
    presented->setFrame(contentFrame());
}

void ZADMRAIDResizeOverlayPresenter::updateTransparentInterstitialOrientation() {
    ZADTransparentOverlayPresenter::updateTransparentInterstitialOrientation();
    // Runs after the base has turned the pivot and crop views, so contentFrame reads the new crop
    // bounds.
    repositionContentIfNeeded();
}

void ZADMRAIDResizeOverlayPresenter::repositionContentIfNeeded() {
    auto screen = presentedViewController();
    // Nothing to place before the screen's view is loaded or properties are stored.
    if (!screen || !screen->isViewLoaded() || !resizeProperties_) {
        return;
    }
    auto presented = screen->view();
    const CGRect content = contentFrame();
    if (!CGRectEqualToRect(content, presented->frame())) {
        // A changed frame ends this pass; validity is only judged on a later pass that finds the
        // frame steady. The weak capture lets a released presenter end the loop.
        presented->setFrame(content);
        // The turn's animation may still be changing the crop view: look again shortly.
        dispatch_after(kRepositionDelay, dispatch_get_main_queue(),
                       [weak = weakSelf<ZADMRAIDResizeOverlayPresenter>()] {
                           if (auto self = weak.lock()) {
                               self->repositionContentIfNeeded();
                           }
                       });
        return;
    }
    if (Properties::isContentFrameValidForBoundsAllowOffscreenCloseButtonPosition(
            content, cropView()->bounds(), resizeProperties_->allowOffscreen(),
            resizeProperties_->customClosePosition())) {
        return;
    }
    // Reporting and closing run on a later main-queue turn. Both go through weak references, so
    // either may already be gone.
    dispatch_async(dispatch_get_main_queue(), [weak = weakSelf<ZADMRAIDResizeOverlayPresenter>(),
                                               weakScreen = screen->weakSelf<ZADViewController>()] {
        if (auto self = weak.lock()) {
            self->reportErrorAction("Resize properties became invalid after device rotation.",
                                    "resize");
        }
        if (auto screen = weakScreen.lock()) {
            screen->relinquishScreenWithCompletion(nullptr);
        }
    });
}

bool ZADMRAIDResizeOverlayPresenter::isReadyToPresent() const {
    if (!resizeProperties_) {
        // Missing properties fail silently; only invalid stored ones are reported.
        return false;
    }
    if (!referenceView_ ||
        !resizePropertiesAreValidRelativeToView(*resizeProperties_, *referenceView_)) {
        reportErrorAction("Tried to resize with invalid resize properties " +
                              resizeProperties_->description(),
                          "resize");
        return false;
    }
    return ZADTransparentOverlayPresenter::isReadyToPresent();
}

void ZADMRAIDResizeOverlayPresenter::reportErrorAction(const std::string& message,
                                                       const std::string& action) const {
    // With the handler gone, errors are dropped.
    if (auto handler = MRAIDEventHandler_.lock()) {
        handler->handleErrorAction(message, action);
    }
}
