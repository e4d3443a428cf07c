/*
 * Makes one photo card and turns touches on its photo into moves, scales and turns. The photo view
 * sits inside the card. A one-finger drag moves the whole card, while two-finger moves and double
 * taps change only the photo's transform. After those, showOverlayWithFrame refits the card's
 * bounds to the photo and keepOnCanvas pulls the card's middle back onto its parent. scalePhotoBy
 * is the one place scaling happens, and it clamps the factor using photoScale and
 * minimumPhotoScale.
 */
#include "app/FreeEditMixView.h"

#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<FreeEditMixView> FreeEditMixView::initWithFrame(const CGRect& frame) {
    auto card = make<FreeEditMixView>();
    // The frame is set first because initShowImageView sizes the photo from it.
    card->setFrame(frame);
    card->initShowImageView();
    return card;
}

void FreeEditMixView::initShowImageView() {
    const CGSize size = frame().size;
    showImageView_ = UIImageView::initWithFrame(CGRectMake(0, 0, size.width, size.height));
    showImageView_->setUserInteractionEnabled(true);
    // A card held to a grabbable size may be of another shape than its photo.
    showImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    auto layer = showImageView_->layer();
    layer->setShadowColor(CGColorMake(0, 0, 0, 1));
    layer->setShadowOffset(CGSizeMake(-1, -1));
    layer->setShadowOpacity(1.0f);
    layer->setBorderColor(CGColorMake(1, 1, 1, 1));
    layer->setBorderWidth(1.0);
    addSubview(showImageView_);
}

void FreeEditMixView::showOverlayWithFrame(const CGRect& frame) {
    // Setting bounds rather than frame keeps the card's centre where it is. Putting the bounds'
    // origin at the photo frame's origin makes the card's area cover exactly that frame.
    setBounds(frame);
    showImageView_->layer()->setShadowOffset(CGSizeMake(0, -1));
}

CGFloat FreeEditMixView::angleBetweenPoint1AndPoint2(const CGPoint& point1, const CGPoint& point2) {
    return std::atan2(point1.y - point2.y, point1.x - point2.x);
}

float FreeEditMixView::distanceBetweenPoint1AndPoint2(const CGPoint& point1,
                                                      const CGPoint& point2) {
    return static_cast<float>(std::hypot(point1.x - point2.x, point1.y - point2.y));
}

float FreeEditMixView::photoScale() const {
    // Scale and turn only ever multiply the photo's transform: its first column is the
    // scale times (cos, sin) of the turn.
    const CGAffineTransform transform = showImageView_->transform();
    // For example, twice the size turned a quarter turn gives a = 0 and b = 2, and hypot returns
    // 2.
    return static_cast<float>(std::hypot(transform.a, transform.b));
}

std::shared_ptr<UIView> FreeEditMixView::hitTestWithEvent(const CGPoint& point,
                                                          const UIEvent* event) {
    auto hit = UIView::hitTestWithEvent(point, event);
    // Anything else that is hit, such as the card itself, answers null, so the touch goes on to
    // the views below.
    return hit == showImageView_ ? hit : nullptr;
}

bool FreeEditMixView::isOnPhoto(const UITouch& touch) const {
    // The test runs in the photo's own coordinates, so a turned or scaled photo is tested against
    // its true shape.
    return showImageView_->pointInsideWithEvent(touch.locationInView(showImageView_.get()),
                                                nullptr);
}

void FreeEditMixView::touchesBeganWithEvent(const UITouchSet& touches, const UIEvent*) {
    if (touches.empty()) {
        return;
    }
    // Only one of the touches is looked at.
    const auto& touch = **touches.begin();
    const auto parent = superview();
    // The second touch of a double tap has a tap count of 2 and does not bring the card forward
    // again.
    if (touch.tapCount() == 1 && isOnPhoto(touch) && parent) {
        parent->bringSubviewToFront(self<FreeEditMixView>());
    }
}

void FreeEditMixView::touchesMovedWithEvent(const UITouchSet& touches, const UIEvent*) {
    if (touches.size() == 2) {
        followFingers(**touches.begin(), **std::next(touches.begin()));
        return;
    }
    if (touches.size() != 1) {
        return;
    }
    const auto& touch = **touches.begin();
    if (!isOnPhoto(touch)) {
        return;
    }
    // Both points are in the card's own coordinates, which the card never turns or scales. Their
    // difference is therefore the finger's move in the parent too.
    const CGPoint now = touch.locationInView(this), before = touch.previousLocationInView(this);
    const CGPoint centre = center();
    setCenter(CGPointMake(centre.x + now.x - before.x, centre.y + now.y - before.y));
    keepOnCanvas();
}

void FreeEditMixView::keepOnCanvas() {
    const auto canvas = superview();
    if (!canvas) {
        return;
    }
    const CGRect area = canvas->bounds();
    // A canvas narrower than a fingertip holds the middle at its own.
    const auto within = [](CGFloat value, CGFloat low, CGFloat high) {
        low += kMinimumSide / 2;
        high -= kMinimumSide / 2;
        // On a canvas 355 wide the middle's x stays between 22 and 333. On one 30 wide, low is 22
        // and high is 8, so x is held at 15.
        return low <= high ? std::clamp(value, low, high) : (low + high) / 2;
    };
    const CGPoint centre = center();
    setCenter(CGPointMake(within(centre.x, CGRectGetMinX(area), CGRectGetMaxX(area)),
                          within(centre.y, CGRectGetMinY(area), CGRectGetMaxY(area))));
}

void FreeEditMixView::followFingers(const UITouch& first, const UITouch& second) {
    const CGPoint p0 = first.previousLocationInView(this), p1 = second.previousLocationInView(this);
    const CGPoint c0 = first.locationInView(this), c1 = second.locationInView(this);
    const float before = distanceBetweenPoint1AndPoint2(p0, p1);
    const float now = distanceBetweenPoint1AndPoint2(c0, c1);
    if (before >= kMinimumFingerDistance && now >= kMinimumFingerDistance) {
        scalePhotoBy(now / before);
    }
    // The turn is the change in the fingers' direction. Where atan2 wraps past ±π the difference
    // is near ±2π, which leaves the photo turned almost where it was.
    const float turn = static_cast<float>(angleBetweenPoint1AndPoint2(c0, c1)) -
                       static_cast<float>(angleBetweenPoint1AndPoint2(p0, p1));
    showImageView_->setTransform(CGAffineTransformRotate(showImageView_->transform(), turn));
    // The card is refitted to the transformed photo before it is kept on the canvas.
    showOverlayWithFrame(showImageView_->frame());
    keepOnCanvas();
}

float FreeEditMixView::minimumPhotoScale() const {
    const CGSize laidOut = showImageView_->bounds().size;
    const double shortSide = std::min(laidOut.width, laidOut.height);
    // For example, a photo laid out 100 points across may shrink to 0.44, and one 300 across to
    // 0.25.
    return shortSide > 0 ? std::max(kMinimumScale, static_cast<float>(kMinimumSide / shortSide))
                         : kMinimumScale;
}

void FreeEditMixView::scalePhotoBy(float factor) {
    const float scale = photoScale();
    // The factor is clamped so that scale × factor lands within the bounds. At scale 4 a double
    // tap's 2 is allowed and reaches 8; at scale 8 it is cut to 1. A zero scale skips the clamp,
    // which would divide by it.
    if (scale > 0) {
        // A photo already past a bound (laid out thinner than a fingertip) is not pushed
        // back across it, only kept from going further.
        factor = std::clamp(factor, std::min(minimumPhotoScale(), scale) / scale,
                            std::max(kMaximumScale, scale) / scale);
    }
    showImageView_->setTransform(
        CGAffineTransformScale(showImageView_->transform(), factor, factor));
}

void FreeEditMixView::touchesEndedWithEvent(const UITouchSet& touches, const UIEvent*) {
    if (touches.empty()) {
        return;
    }
    const auto& touch = **touches.begin();
    // The double tap scales the photo, refits the card around it and keeps it on the canvas, the
    // same steps followFingers takes.
    if (touch.tapCount() == 2 && isOnPhoto(touch)) {
        scalePhotoBy(kDoubleTapScale);
        showOverlayWithFrame(showImageView_->frame());
        keepOnCanvas();
    }
}
