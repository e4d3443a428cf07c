/*
 * Scrolls content by moving the bounds origin: each offset change goes through setBounds, which
 * tells the delegate the view scrolled. A pan recognizer drives a drag through begin, follow and
 * end. Releasing either starts a timer-driven deceleration (free, with exponentially decaying
 * speed, or paging towards a page boundary) or stops at once when the release is too slow. A pinch
 * recognizer exists only while the minimum and maximum zoom scales differ; zooming scales the
 * delegate's zoom view, resizes the content and keeps a chosen point in place. Animated scrolls
 * and zooms carry counters, so only the latest animation's completion reports to the delegate.
 */
#include "platform/uikit/UIScrollView.h"

#include "platform/base/Clock.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIScrollViewPanGestureRecognizer.h"
#include "platform/uikit/UIViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace {
using State = UIGestureRecognizerState;

// A release faster than this (points per second) flicks to the next page.
constexpr double kPagingFlickSpeed = 300;
// Settling on a page closes the remaining distance at the platform's fast rate: the share
// left after each millisecond; it lands once less than half a point is left.
constexpr double kSettleRate = 0.99;
// Also the distance below which a paging release counts as already on its page.
constexpr double kSettleDistance = 0.5;
// The deceleration timer's period. Positions come from elapsed clock time, so a late tick does not
// slow the motion.
constexpr double kFrameInterval = 1.0 / 60;

// Expects low <= high; the maximum offset and maximum zoom scale are raised to at least their
// minimums before they get here.
double clampTo(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}
} // namespace

// The pan recognizer's target is attached later, in attachPanGestureRecognizer, which uses
// self<UIScrollView>(). Clipping hides content outside the scrolled bounds.
UIScrollView::UIScrollView() : pan_(make<UIScrollViewPanGestureRecognizer>()) {
    setClipsToBounds(true);
}

UIScrollView::~UIScrollView() {
    // Stops a running deceleration timer when the view is destroyed; each tick also checks its
    // weak pointer.
    if (decelerationTimer_) {
        decelerationTimer_->invalidate();
    }
}

std::shared_ptr<UIScrollView> UIScrollView::initWithFrame(const CGRect& frame) {
    return makeWithFrame<UIScrollView>(frame);
}

void UIScrollView::attachPanGestureRecognizer() {
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    // The action holds the view weakly, so the recognizer, which the view owns, does not keep the
    // view alive.
    pan_->addTargetAction(weak, [weak](UIGestureRecognizer& recognizer) {
        if (const auto scrollView = weak.lock()) {
            scrollView->handlePan(static_cast<UIPanGestureRecognizer&>(recognizer));
        }
    });
    addGestureRecognizer(pan_);
}

std::shared_ptr<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer() const {
    return pan_;
}

void UIScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

// The offset

void UIScrollView::setBounds(const CGRect& bounds) {
    // Only a real change of origin notifies the delegate. keepAlive holds the view through the
    // callback in case the delegate drops its last reference.
    const CGPoint before = this->bounds().origin;
    UIView::setBounds(bounds);
    if (before != bounds.origin) {
        if (const auto delegate = delegate_.lock()) {
            const auto keepAlive = self<UIScrollView>();
            delegate->scrollViewDidScroll(*this);
        }
    }
}

void UIScrollView::moveContentTo(const CGPoint& offset) {
    // Internal scrolls go through here so the delegate hears of them; unlike setContentOffset, it
    // leaves a running deceleration alone.
    setBounds(CGRect{offset, bounds().size});
}

void UIScrollView::setContentSize(const CGSize& size) {
    // An unchanged size does not call the observer.
    if (size == contentSize_) {
        return;
    }
    contentSize_ = size;
    if (contentSizeObserver_) {
        // The observer may replace itself while it runs.
        auto observer = contentSizeObserver_;
        observer(size);
    }
}

void UIScrollView::setContentOffset(const CGPoint& offset) {
    // An explicit offset stops any deceleration, which tells the delegate it ended; the offset
    // itself is not clamped.
    endDeceleration();
    moveContentTo(offset);
}

void UIScrollView::setContentOffsetAnimated(const CGPoint& offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    endDeceleration();
    // An animation to the current offset is skipped and so never sends
    // scrollViewDidEndScrollingAnimation.
    if (offset == contentOffset()) {
        return;
    }
    // Each animated scroll takes a new number; a completion whose number is no longer the latest
    // was superseded and stays silent.
    const unsigned long count = ++scrollAnimationCount_;
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        kScrollAnimationDuration, 0, 0, [this, offset] { moveContentTo(offset); },
        [weak, count](bool) {
            const auto scrollView = weak.lock();
            if (!scrollView || scrollView->scrollAnimationCount_ != count) {
                return;
            }
            if (const auto delegate = scrollView->delegate_.lock()) {
                delegate->scrollViewDidEndScrollingAnimation(*scrollView);
            }
        });
}

CGPoint UIScrollView::minimumContentOffset() const {
    // Insets let the content scroll past its top-left corner: a 10-point top inset gives a minimum
    // y of -10.
    return CGPointMake(-contentInset_.left, -contentInset_.top);
}

CGPoint UIScrollView::maximumContentOffset() const {
    const CGPoint minimum = minimumContentOffset();
    const CGSize size = bounds().size;
    // Example: content 1000 tall in bounds 400 tall with a bottom inset of 20 gives a maximum y of
    // 620; content shorter than the bounds pins the maximum to the minimum.
    return CGPointMake(
        std::max(minimum.x, contentSize_.width + contentInset_.right - size.width),
        std::max(minimum.y, contentSize_.height + contentInset_.bottom - size.height));
}

CGPoint UIScrollView::clampedContentOffset(const CGPoint& offset) const {
    const CGPoint minimum = minimumContentOffset();
    const CGPoint maximum = maximumContentOffset();
    return CGPointMake(clampTo(offset.x, minimum.x, maximum.x),
                       clampTo(offset.y, minimum.y, maximum.y));
}

CGPoint UIScrollView::contentOffsetPlacingRect(const CGRect& rect, Placement horizontal,
                                               Placement vertical) const {
    // The visible area is the bounds less the insets; its size decides where Centre and End put
    // the rectangle.
    const CGSize area = UIEdgeInsetsInsetRect(bounds(), contentInset_).size;
    const auto place = [](Placement placement, double current, double low, double high,
                          double inset, double length) {
        // Start puts the rectangle's low edge at the visible area's start, and End puts its high
        // edge at the area's end. Centre example: rect 100…140, area 300, top inset 20 gives (100
        // + 140 − 300) / 2 − 20 = −50, which is then clamped.
        switch (placement) {
        case Placement::Start:
            return low - inset;
        case Placement::Centre:
            return (low + high - length) / 2 - inset;
        case Placement::End:
            return high - length - inset;
        case Placement::Unchanged:
            break;
        }
        return current;
    };
    const CGPoint offset = contentOffset();
    return clampedContentOffset(
        CGPointMake(place(horizontal, offset.x, CGRectGetMinX(rect), CGRectGetMaxX(rect),
                          contentInset_.left, area.width),
                    place(vertical, offset.y, CGRectGetMinY(rect), CGRectGetMaxY(rect),
                          contentInset_.top, area.height)));
}

void UIScrollView::scrollRectToVisibleAnimated(const CGRect& rect, bool animated) {
    const CGRect visible = UIEdgeInsetsInsetRect(bounds(), contentInset_);
    // Start when the rectangle sticks out before the visible area, End when it sticks out after
    // it, otherwise the axis is left as it is; a rectangle sticking out on both sides gets Start.
    const auto placement = [](double low, double high, double visibleLow, double visibleHigh) {
        if (low < visibleLow) {
            return Placement::Start;
        }
        return high > visibleHigh ? Placement::End : Placement::Unchanged;
    };
    setContentOffsetAnimated(
        contentOffsetPlacingRect(rect,
                                 placement(CGRectGetMinX(rect), CGRectGetMaxX(rect),
                                           CGRectGetMinX(visible), CGRectGetMaxX(visible)),
                                 placement(CGRectGetMinY(rect), CGRectGetMaxY(rect),
                                           CGRectGetMinY(visible), CGRectGetMaxY(visible))),
        animated);
}

bool UIScrollView::canScrollHorizontally() const {
    // Scrollable only when the maximum lies beyond the minimum, so content that fits never
    // scrolls.
    return maximumContentOffset().x > minimumContentOffset().x;
}

bool UIScrollView::canScrollVertically() const {
    return maximumContentOffset().y > minimumContentOffset().y;
}

// Dragging

bool UIScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // The pinch may begin only when the delegate names a view to zoom.
    if (pinch_ && &recognizer == pinch_.get()) {
        return viewForZooming() != nullptr;
    }
    if (&recognizer != pan_.get()) {
        return UIView::gestureRecognizerShouldBegin(recognizer);
    }
    // With nothing to scroll, the pan still begins if bouncing is always on for either axis.
    return canScrollHorizontally() || canScrollVertically() || alwaysBounceHorizontal_ ||
           alwaysBounceVertical_;
}

void UIScrollView::fingersDidLand() {
    // A finger landing catches a decelerating scroll and stops it.
    tracking_ = true;
    endDeceleration();
}

void UIScrollView::fingersDidLift() {
    tracking_ = false;
}

void UIScrollView::handlePan(UIPanGestureRecognizer& pan) {
    switch (pan.state()) {
    case State::Began:
        // The translation is measured from where the pan began, so each step works out the offset
        // from dragStartOffset_ rather than adding deltas.
        beginDragging(pan.translationInView(this));
        break;
    case State::Changed:
        followFinger(pan.translationInView(this));
        break;
    case State::Ended:
        endDragging(pan.velocityInView(this));
        break;
    case State::Cancelled:
        // A cancelled pan ends with zero velocity: free deceleration does not start, but paging
        // still settles on the nearest page.
        endDragging(CGPointZero);
        break;
    case State::Possible:
    case State::Failed:
        break;
    }
}

void UIScrollView::beginDragging(const CGPoint& translation) {
    const auto keepAlive = self<UIScrollView>();
    endDeceleration();
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    dragsHorizontally_ = canScrollHorizontally();
    dragsVertically_ = canScrollVertically();
    // When both axes can scroll, the directional lock keeps only the axis the first movement
    // favoured; a tie picks vertical.
    if (directionalLockEnabled_ && dragsHorizontally_ && dragsVertically_) {
        const bool horizontal = std::abs(translation.x) > std::abs(translation.y);
        dragsHorizontally_ = horizontal;
        dragsVertically_ = !horizontal;
    }
    if (const auto delegate = delegate_.lock()) {
        delegate->scrollViewWillBeginDragging(*this);
    }
    // The movement that started the pan is applied at once rather than lost.
    followFinger(translation);
}

void UIScrollView::followFinger(const CGPoint& translation) {
    if (!dragging_) {
        return;
    }
    // Example: a drag started at y 100 with the finger moved down 30 gives 70; clamping stops the
    // drag at the edges.
    const CGPoint wanted = clampedContentOffset(
        CGPointMake(dragStartOffset_.x - translation.x, dragStartOffset_.y - translation.y));
    const CGPoint current = contentOffset();
    moveContentTo(CGPointMake(dragsHorizontally_ ? wanted.x : current.x,
                              dragsVertically_ ? wanted.y : current.y));
}

void UIScrollView::endDragging(const CGPoint& fingerVelocity) {
    if (!dragging_) {
        return;
    }
    const auto keepAlive = self<UIScrollView>();
    dragging_ = false;
    // The content moves against the finger's direction in offset terms.
    const CGPoint velocity = CGPointMake(dragsHorizontally_ ? -fingerVelocity.x : 0,
                                         dragsVertically_ ? -fingerVelocity.y : 0);
    const auto deceleration = decelerationFrom(velocity);
    if (const auto delegate = delegate_.lock()) {
        // The delegate learns whether deceleration will follow before any deceleration starts.
        delegate->scrollViewDidEndDraggingWillDecelerate(*this, deceleration.has_value());
    }
    if (!deceleration) {
        return;
    }
    // Stored before the delegate call, so endDeceleration can clear it and report the end if the
    // delegate scrolls the view during that call.
    deceleration_ = deceleration;
    if (const auto delegate = delegate_.lock()) {
        delegate->scrollViewWillBeginDecelerating(*this);
    }
    if (!deceleration_) {
        // The delegate moved the content itself, which stops the deceleration.
        return;
    }
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    // Repeats every frame interval until endDeceleration invalidates it; the view is held weakly.
    decelerationTimer_ =
        NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(kFrameInterval, true, [weak](auto&) {
            if (const auto scrollView = weak.lock()) {
                scrollView->decelerationStep();
            }
        });
}

// Deceleration

std::optional<UIScrollView::Deceleration>
UIScrollView::decelerationFrom(const CGPoint& velocity) const {
    Deceleration deceleration;
    // With the start time and start offset stored, each step works out its position from elapsed
    // time alone.
    deceleration.startTime = Clock::current().monotonicNow();
    deceleration.startOffset = contentOffset();
    if (pagingEnabled_) {
        const CGPoint target = pageTarget(velocity);
        if (std::hypot(target.x - deceleration.startOffset.x,
                       target.y - deceleration.startOffset.y) < kSettleDistance) {
            return std::nullopt;
        }
        deceleration.target = target;
        return deceleration;
    }
    // A release slower than the minimum speed ends without deceleration.
    if (std::hypot(velocity.x, velocity.y) < kMinimumDecelerationSpeed) {
        return std::nullopt;
    }
    deceleration.velocity = velocity;
    return deceleration;
}

CGPoint UIScrollView::pageTarget(const CGPoint& velocity) const {
    const CGPoint offset = contentOffset();
    const auto onAxis = [](double position, double start, double speed, double page) {
        // A page of zero or negative size leaves that axis where it is.
        if (page <= 0) {
            return position;
        }
        // Example with 320-point pages at x 400 (1.25 pages): a slow release rounds to page 1
        // (320), a flick at +500 goes to floor + 1 = page 2 (640), and a flick at −500 goes to
        // ceil − 1 = page 1. The target stays within one page of where the drag began.
        const double at = position / page;
        double target = std::round(at);
        if (speed > kPagingFlickSpeed) {
            target = std::floor(at) + 1;
        } else if (speed < -kPagingFlickSpeed) {
            target = std::ceil(at) - 1;
        }
        const double startPage = std::round(start / page);
        return clampTo(target, startPage - 1, startPage + 1) * page;
    };
    const CGSize page = bounds().size;
    const CGPoint target = clampedContentOffset(
        CGPointMake(onAxis(offset.x, dragStartOffset_.x, velocity.x, page.width),
                    onAxis(offset.y, dragStartOffset_.y, velocity.y, page.height)));
    // Axes the drag did not move keep their current offsets.
    return CGPointMake(dragsHorizontally_ ? target.x : offset.x,
                       dragsVertically_ ? target.y : offset.y);
}

void UIScrollView::decelerationStep() {
    if (!deceleration_) {
        return;
    }
    const Deceleration& d = *deceleration_;
    // Elapsed time in milliseconds, the unit both rates are given per.
    const double milliseconds = (Clock::current().monotonicNow() - d.startTime) * 1000;
    CGPoint next;
    bool done = false;
    if (d.target) {
        // The distance left shrinks exponentially.
        const double left = std::pow(kSettleRate, milliseconds);
        // Example: after 100 ms about 0.99^100 ≈ 0.37 of the starting distance is left, so a
        // 320-point settle has about 117 points to go.
        next = CGPointMake(d.target->x + (d.startOffset.x - d.target->x) * left,
                           d.target->y + (d.startOffset.y - d.target->y) * left);
        if (std::hypot(next.x - d.target->x, next.y - d.target->y) < kSettleDistance) {
            // Snapping to the exact target ends the settle instead of leaving an endless tail.
            next = *d.target;
            done = true;
        }
    } else {
        // The speed decays by the rate each millisecond; the distance covered is its
        // integral: v (1 - rate^t) / -ln(rate), with v in points per millisecond.
        const double kept = std::pow(kDecelerationRateNormal, milliseconds);
        // Dividing by 1000 turns the per-millisecond integral into a factor for a velocity in
        // points per second; as kept falls to 0, the total travel approaches v / (−ln rate ×
        // 1000).
        const double travel = (1 - kept) / (-std::log(kDecelerationRateNormal) * 1000);
        // Clamping stops a free deceleration at the content's edges.
        next = clampedContentOffset(CGPointMake(d.startOffset.x + d.velocity.x * travel,
                                                d.startOffset.y + d.velocity.y * travel));
        // An axis is done when it does not move or has reached the edge it moves to.
        const CGPoint minimum = minimumContentOffset();
        const CGPoint maximum = maximumContentOffset();
        const auto stopped = [](double speed, double at, double low, double high) {
            return speed == 0 || (speed > 0 && at >= high) || (speed < 0 && at <= low);
        };
        // Done when the present speed (the starting speed times kept) falls below the minimum, or
        // when each axis is stopped.
        done = std::hypot(d.velocity.x, d.velocity.y) * kept < kMinimumDecelerationSpeed ||
               (stopped(d.velocity.x, next.x, minimum.x, maximum.x) &&
                stopped(d.velocity.y, next.y, minimum.y, maximum.y));
    }
    const auto keepAlive = self<UIScrollView>();
    moveContentTo(next);
    if (done) {
        // endDeceleration invalidates the timer that called this step and tells the delegate.
        endDeceleration();
    }
}

void UIScrollView::endDeceleration() {
    // Does nothing when no deceleration runs. Clearing deceleration_ before the delegate call
    // makes a nested call from the delegate do nothing.
    if (!deceleration_) {
        return;
    }
    deceleration_.reset();
    if (decelerationTimer_) {
        decelerationTimer_->invalidate();
        decelerationTimer_.reset();
    }
    if (const auto delegate = delegate_.lock()) {
        const auto keepAlive = self<UIScrollView>();
        delegate->scrollViewDidEndDecelerating(*this);
    }
}

// Zooming

std::shared_ptr<UIView> UIScrollView::viewForZooming() {
    const auto delegate = delegate_.lock();
    // With no delegate, or a null answer from it, nothing zooms.
    return delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
}

double UIScrollView::clampedZoomScale(double scale) const {
    // Example: with minimum 1 and maximum 4, 5 becomes 4 and 0.5 becomes 1; a maximum below the
    // minimum is raised to it.
    return clampTo(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
}

void UIScrollView::setMinimumZoomScale(double scale) {
    minimumZoomScale_ = scale;
    updatePinchGestureRecognizer();
}

void UIScrollView::setMaximumZoomScale(double scale) {
    maximumZoomScale_ = scale;
    updatePinchGestureRecognizer();
}

void UIScrollView::updatePinchGestureRecognizer() {
    // The pinch recognizer is added only while the two scales differ, and removed once they are
    // equal.
    const bool zoomable = minimumZoomScale_ != maximumZoomScale_;
    if (zoomable && !pinch_) {
        std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
        pinch_ = UIPinchGestureRecognizer::initWithTargetAction(
            weak, [weak](UIGestureRecognizer& recognizer) {
                if (const auto scrollView = weak.lock()) {
                    scrollView->handlePinch(static_cast<UIPinchGestureRecognizer&>(recognizer));
                }
            });
        addGestureRecognizer(pinch_);
    } else if (!zoomable && pinch_) {
        removeGestureRecognizer(pinch_);
        pinch_.reset();
    }
}

void UIScrollView::setZoomScale(double scale) {
    setZoomScaleAnimated(scale, false);
}

void UIScrollView::setZoomScaleAnimated(double scale, bool animated) {
    const double target = clampedZoomScale(scale);
    // The point at the centre of the visible area stays there.
    const CGSize size = bounds().size;
    const CGPoint offset = contentOffset();
    // Example: zooming from 1 to 2 in bounds 300 wide at offset 0 keeps content x 150 at the
    // centre, giving (0 + 150) × 2 − 150 = 150. A zero current scale uses ratio 1.
    const double ratio = zoomScale_ > 0 ? target / zoomScale_ : 1;
    zoomTo(target,
           CGPointMake((offset.x + size.width / 2) * ratio - size.width / 2,
                       (offset.y + size.height / 2) * ratio - size.height / 2),
           animated);
}

void UIScrollView::zoomToRectAnimated(const CGRect& rect, bool animated) {
    // Standardised so that negative sizes count as positive.
    const CGRect wanted = CGRectStandardize(rect);
    const CGSize size = bounds().size;
    // An empty side leaves the other to decide; an empty rectangle keeps the scale.
    double scale = zoomScale_;
    if (wanted.size.width > 0 && wanted.size.height > 0) {
        // The smaller ratio fits the whole rectangle: 300 × 600 bounds and a 100 × 100 rectangle
        // give min(3, 6) = 3.
        scale = std::min(size.width / wanted.size.width, size.height / wanted.size.height);
    } else if (wanted.size.width > 0) {
        scale = size.width / wanted.size.width;
    } else if (wanted.size.height > 0) {
        scale = size.height / wanted.size.height;
    }
    scale = clampedZoomScale(scale);
    // The rectangle's centre, scaled into zoomed content coordinates, is placed at the bounds'
    // centre; applyZoom then clamps the offset.
    zoomTo(scale,
           CGPointMake(CGRectGetMidX(wanted) * scale - size.width / 2,
                       CGRectGetMidY(wanted) * scale - size.height / 2),
           animated);
}

void UIScrollView::zoomTo(double scale, const CGPoint& offset, bool animated) {
    // Without a zoom view nothing changes and the delegate is not called.
    const auto zoomView = viewForZooming();
    if (!zoomView) {
        return;
    }
    endDeceleration();
    if (!animated) {
        applyZoom(*zoomView, scale, offset);
        return;
    }
    // As with scrolling, only the latest zoom animation reports its end, giving the scale at that
    // moment.
    const unsigned long count = ++zoomAnimationCount_;
    std::weak_ptr<UIScrollView> weak = self<UIScrollView>();
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        kScrollAnimationDuration, 0, 0,
        [this, zoomView, scale, offset] { applyZoom(*zoomView, scale, offset); },
        [weak, count, zoomView](bool) {
            const auto scrollView = weak.lock();
            if (!scrollView || scrollView->zoomAnimationCount_ != count) {
                return;
            }
            if (const auto delegate = scrollView->delegate_.lock()) {
                delegate->scrollViewDidEndZoomingWithViewAtScale(*scrollView, zoomView,
                                                                 scrollView->zoomScale_);
            }
        });
}

void UIScrollView::applyZoom(UIView& zoomView, double scale, const CGPoint& offset) {
    // Held so the delegate's scrollViewDidZoom cannot release the view while it is being zoomed.
    const auto keepAlive = self<UIScrollView>();
    zoomScale_ = scale;
    zoomView.setTransform(CGAffineTransformMakeScale(scale, scale));
    // The scaled view starts at the content's origin, whatever its centre was.
    const CGSize size = zoomView.bounds().size;
    // Example: a 200 × 100 view at scale 2 is centred at (200, 100), so its frame starts at the
    // origin and is 400 × 200.
    zoomView.setCenter(CGPointMake(size.width * scale / 2, size.height * scale / 2));
    setContentSize(zoomView.frame().size);
    // Clamped after the content size has changed, so the limits used are the zoomed ones.
    moveContentTo(clampedContentOffset(offset));
    if (const auto delegate = delegate_.lock()) {
        delegate->scrollViewDidZoom(*this);
    }
}

void UIScrollView::handlePinch(UIPinchGestureRecognizer& pinch) {
    const auto zoomView = viewForZooming();
    const auto delegate = delegate_.lock();
    switch (pinch.state()) {
    case State::Began:
        endDeceleration();
        zooming_ = true;
        // The pinch's scale is relative to where the pinch began, so the zoom scale at that moment
        // is kept.
        pinchStartScale_ = zoomScale_;
        if (delegate && zoomView) {
            delegate->scrollViewWillBeginZoomingWithView(*this, zoomView);
        }
        // Falls through so the starting pinch also applies its first scale.
        [[fallthrough]];
    case State::Changed:
        // zooming_ skips changes without a Began this view handled; a zero scale would divide by
        // zero.
        if (zooming_ && zoomView && zoomScale_ > 0) {
            // The content point under the fingers' centre stays under it.
            const CGPoint inContent = pinch.locationInView(this);
            const CGPoint offset = contentOffset();
            const double target = clampedZoomScale(pinchStartScale_ * pinch.scale());
            const double ratio = target / zoomScale_;
            // Example: a finger at content x 200 with offset 100 and the scale doubling gives 200
            // × 2 − 100 = 300, so content x 400 stays 100 points into the view.
            applyZoom(*zoomView, target,
                      CGPointMake(inContent.x * ratio - (inContent.x - offset.x),
                                  inContent.y * ratio - (inContent.y - offset.y)));
        }
        break;
    case State::Ended:
    case State::Cancelled:
        // An end without a zoom that began here reports nothing.
        if (!zooming_) {
            break;
        }
        zooming_ = false;
        if (delegate && zoomView) {
            delegate->scrollViewDidEndZoomingWithViewAtScale(*this, zoomView, zoomScale_);
        }
        break;
    case State::Possible:
    case State::Failed:
        break;
    }
}
