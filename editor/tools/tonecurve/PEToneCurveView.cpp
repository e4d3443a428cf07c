/*
 * Shows the tone curve's grid and five draggable points, keeping each point as a unit-square
 * vector with y pointing up. Each point is its own view, placed in the grid's superview and given
 * its own pan recogniser. panControlPoint turns the finger's travel into unit coordinates and
 * clamps each point between its neighbours with a gap of at least 0.05. drawRect draws a 4×4 grid
 * and a spline through the points, extended level to both edges. The delegate hears of resets and
 * of finished drags, or of every step when continuous_ is set.
 */
#include "editor/tools/tonecurve/PEToneCurveView.h"

#include "editor/spline/PESplineInterpolator.h"
#include "editor/tools/tonecurve/PEControlPoint.h"
#include "platform/graphics/CGContext.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <vector>

namespace {
constexpr double kPointSide = 30;
// The least distance in x between neighbouring points.
constexpr double kMinimumGap = 0.05;
// Samples of the curve between the first and the last point.
constexpr int kCurveSamples = 100;
} // namespace

std::shared_ptr<PEToneCurveView>
PEToneCurveView::initWithSuperviewFrame(const std::shared_ptr<UIView>& superview,
                                        const CGRect& frame) {
    auto view = make<PEToneCurveView>();
    // The frame must be set and the superview attached before the points are made, because
    // controlPoint reads both.
    view->setFrame(frame);
    if (superview) {
        superview->addSubview(view);
    }
    for (auto& point : view->controlPoints_) {
        // With a null superview, as from alloc, the points are made but never put in any view.
        point = view->controlPoint();
    }
    view->resetPoints();
    return view;
}

std::shared_ptr<PEToneCurveView> PEToneCurveView::alloc() {
    return initWithSuperviewFrame(nullptr, CGRectZero);
}

std::shared_ptr<PEControlPoint> PEToneCurveView::controlPoint() {
    auto point = PEControlPoint::initWithFrame(CGRectMake(0, 0, kPointSide, kPointSide));
    point->setBackgroundColor(UIColor::clearColor());
    // The point receives the grid's frame as it is at this moment.
    point->setLayoutFrame(frame());
    auto pan = UIPanGestureRecognizer::initWithTargetAction(
        weakSelf<PEToneCurveView>(),
        weakAction(self<PEToneCurveView>(), &PEToneCurveView::panControlPoint));
    // A point follows one finger; a second one touching it is not a drag.
    pan->setMaximumNumberOfTouches(1);
    point->addGestureRecognizer(pan);
    if (auto superview = this->superview()) {
        superview->addSubview(point);
    }
    return point;
}

void PEToneCurveView::resetPoints() {
    for (size_t i = 0; i < kPointCount; ++i) {
        // With five points this gives 0, 0.25, 0.5, 0.75 and 1: the diagonal, where the curve
        // changes nothing.
        const double value = static_cast<double>(i) / (kPointCount - 1);
        controlPoints_[i]->setControlPoint(CIVector::vectorWithXY(value, value));
    }
    setNeedsDisplay();
    // Resetting counts as a change, so the delegate previews the diagonal.
    notifyDelegate();
}

void PEToneCurveView::setControlPointAtIndex(const CGPoint& point, long index) {
    if (index < 0 || index >= static_cast<long>(kPointCount)) {
        return;
    }
    const size_t i = static_cast<size_t>(index);
    // Each point is kept at least 0.05 away from its neighbours in x; for example, with neighbours
    // at 0.25 and 0.75, x stays within [0.30, 0.70], and the end points may reach 0 and 1.
    const double lo = i == 0 ? 0 : controlPoints_[i - 1]->controlPoint()->X() + kMinimumGap;
    const double hi =
        i + 1 == kPointCount ? 1 : controlPoints_[i + 1]->controlPoint()->X() - kMinimumGap;
    const double x = std::max(lo, std::min(point.x, hi));
    // View y grows downward while curve y grows upward, so a view value of 0.2 becomes a curve y
    // of 0.8, clamped to [0, 1].
    const double y = std::max(0.0, std::min(1 - point.y, 1.0));
    controlPoints_[i]->setControlPoint(CIVector::vectorWithXY(x, y));
}

CGPoint PEToneCurveView::convertControlPointToViewPoint(const CIVectorPtr& point) const {
    const CGSize size = frame().size;
    // The inverse mapping, clamped to the unit square: on a 200×100 grid, (0.5, 0.8) lands at
    // (100, 20).
    return CGPointMake(std::clamp(point->X(), 0.0, 1.0) * size.width,
                       (1 - std::clamp(point->Y(), 0.0, 1.0)) * size.height);
}

void PEToneCurveView::panControlPoint(UIGestureRecognizer& recognizer) {
    // The dragged point is identified by the recogniser's view; a recogniser attached to anything
    // else is ignored.
    const auto found = std::find(controlPoints_.begin(), controlPoints_.end(), recognizer.view());
    if (found == controlPoints_.end()) {
        return;
    }
    const auto& point = *found;
    if (recognizer.state() == UIGestureRecognizerState::Began) {
        // The point's own place, not the finger's: a pan begins only after some travel,
        // and the point moves by the finger's whole travel from there, so it stays under
        // the finger wherever the finger took it.
        dragStart_ = convertControlPointToViewPoint(point->controlPoint());
    }
    // The translation counts from where the pan began and is measured in the grid's coordinates,
    // the same space as dragStart_.
    const CGPoint t = static_cast<UIPanGestureRecognizer&>(recognizer).translationInView(this);
    const CGSize size = frame().size;
    // A grid of zero size would divide by zero below.
    if (size.width <= 0 || size.height <= 0) {
        return;
    }
    // For example, with dragStart_ at (100, 20), a travel of (10, −10) and a 200×100 grid, this
    // gives (0.55, 0.10), which is stored as (0.55, 0.9) after clamping.
    setControlPointAtIndex(
        CGPointMake((dragStart_.x + t.x) / size.width, (dragStart_.y + t.y) / size.height),
        found - controlPoints_.begin());
    setNeedsDisplay();
    if (continuous_ || recognizer.state() == UIGestureRecognizerState::Ended) {
        notifyDelegate();
    }
}

void PEToneCurveView::setUserInteractionEnabled(bool enabled) {
    // The points are siblings in the superview rather than subviews, so disabling the grid alone
    // would not stop them from taking touches.
    UIView::setUserInteractionEnabled(enabled);
    for (const auto& point : controlPoints_) {
        point->setUserInteractionEnabled(enabled);
    }
}

CIVectorPtr PEToneCurveView::pointAt(size_t index) const {
    // An index out of range gives null rather than touching the array.
    return index < kPointCount ? controlPoints_[index]->controlPoint() : nullptr;
}

void PEToneCurveView::setPointColor(const std::shared_ptr<UIColor>& color) {
    for (const auto& point : controlPoints_) {
        point->setBgColor(color);
    }
}

void PEToneCurveView::notifyDelegate() {
    if (auto delegate = this->delegate()) {
        delegate->toneCurveDidChange(*this);
    }
}

void PEToneCurveView::drawRect(const CGRect&) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const CGRect b = bounds();
    if (gridColor_) {
        // An inset of 1 keeps the outer lines inside the bounds; five lines each way make four
        // cells across and four down.
        const double x0 = b.origin.x + 1, y0 = b.origin.y + 1;
        const double w = b.size.width - 2, h = b.size.height - 2;
        CGContextBeginPath(context);
        for (int k = 0; k <= 4; ++k) {
            CGContextMoveToPoint(context, x0 + k * w / 4, y0);
            CGContextAddLineToPoint(context, x0 + k * w / 4, y0 + h);
        }
        for (int k = 0; k <= 4; ++k) {
            CGContextMoveToPoint(context, x0, y0 + k * h / 4);
            CGContextAddLineToPoint(context, x0 + w, y0 + k * h / 4);
        }
        CGContextSetStrokeColorWithColor(context, gridColor_->cgColor());
        CGContextSetLineWidth(context, 1);
        CGContextStrokePath(context);
    }
    if (!lineColor_) {
        return;
    }
    std::vector<CIVectorPtr> points;
    for (const auto& point : controlPoints_) {
        points.push_back(point->controlPoint());
    }
    // The spline is sampled at 100 evenly spaced parameters from 0 to 1 (i / 99), so both end
    // points are included.
    const auto spline = PESplineInterpolator::initWithPoints(points);
    auto path = UIBezierPath::bezierPath();
    path->setLineWidth(1);
    // Level lines run from the left edge at the first point's height and, below, to the right edge
    // at the last point's height, so the curve is drawn level outside the points.
    path->moveToPoint(
        convertControlPointToViewPoint(CIVector::vectorWithXY(0, points.front()->Y())));
    for (int i = 0; i < kCurveSamples; ++i) {
        path->addLineToPoint(convertControlPointToViewPoint(
            spline->interpolatedPoint(i / double(kCurveSamples - 1))));
    }
    path->addLineToPoint(
        convertControlPointToViewPoint(CIVector::vectorWithXY(1, points.back()->Y())));
    // Saving and restoring the graphics state keeps the curve's stroke colour from carrying over
    // into later drawing.
    CGContextSaveGState(context);
    CGContextSetStrokeColorWithColor(context, lineColor_->cgColor());
    path->stroke();
    CGContextRestoreGState(context);
}
