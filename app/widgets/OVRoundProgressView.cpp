/*
 * Draws a round progress indicator into its bounds on each redraw. In annular mode it strokes a
 * faint full ring and then an arc over it in the progress colour. Otherwise it fills an outlined
 * circle and then a pie wedge. Every setter stores its value and asks for a redraw, so drawRect
 * always reads the current state.
 */
#include "app/widgets/OVRoundProgressView.h"

#include "platform/graphics/CGContext.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

#include <numbers>

namespace {
// The ring's line: the thin modern one.
constexpr double kRingWidth = 2;
} // namespace

OVRoundProgressView::OVRoundProgressView()
    : progressTintColor_(UIColor::colorWithWhiteAlpha(1, 1)),
      backgroundTintColor_(UIColor::colorWithWhiteAlpha(1, 0.1)) {
    // The default size is 37 x 37 points, which all the radii below derive from.
    setFrame(CGRectMake(0, 0, 37, 37));
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

std::shared_ptr<OVRoundProgressView> OVRoundProgressView::init() {
    return make<OVRoundProgressView>();
}

void OVRoundProgressView::setProgress(float progress) {
    progress_ = progress;
    setNeedsDisplay();
}

void OVRoundProgressView::setProgressTintColor(std::shared_ptr<UIColor> color) {
    progressTintColor_ = std::move(color);
    setNeedsDisplay();
}

void OVRoundProgressView::setBackgroundTintColor(std::shared_ptr<UIColor> color) {
    backgroundTintColor_ = std::move(color);
    setNeedsDisplay();
}

void OVRoundProgressView::setAnnular(bool annular) {
    annular_ = annular;
    setNeedsDisplay();
}

void OVRoundProgressView::drawRect(const CGRect&) {
    auto context = UIGraphicsGetCurrentContext();
    // If there is no current context or either colour is null, nothing is drawn.
    if (!context || !progressTintColor_ || !backgroundTintColor_) {
        return;
    }
    CGRect all = bounds();
    double w = all.size.width, h = all.size.height;
    CGPoint center = CGPointMake(w / 2, h / 2);
    double start = -std::numbers::pi / 2;
    // Angles start at the top (-pi/2) and sweep by progress times 2pi; for example, progress 0.25
    // gives end = 0.5pi - 0.5pi = 0, the three o'clock point.
    double end = progress_ * 2 * std::numbers::pi + start;
    if (annular_) {
        // Paths in screen terms: clockwise is clockwise as seen.
        double radius = (w - kRingWidth) / 2;
        auto ring = UIBezierPath::bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(
            center, radius, start, 2 * std::numbers::pi + start, true);
        ring->setLineWidth(kRingWidth);
        ring->setLineCapStyle(kCGLineCapButt);
        CGContextSetStrokeColorWithColor(context, backgroundTintColor_->cgColor());
        ring->stroke();
        auto arc = UIBezierPath::bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(
            center, radius, start, end, true);
        arc->setLineWidth(kRingWidth);
        // Square caps extend the arc's ends by half the line width, unlike the butt-capped ring
        // beneath it.
        arc->setLineCapStyle(kCGLineCapSquare);
        CGContextSetStrokeColorWithColor(context, progressTintColor_->cgColor());
        arc->stroke();
        return;
    }
    // The 2-point inset leaves room for the 2-wide outline, half of which falls outside the
    // ellipse.
    CGRect circle = CGRectInset(all, 2, 2);
    CGContextSetStrokeColorWithColor(context, progressTintColor_->cgColor());
    CGContextSetFillColorWithColor(context, backgroundTintColor_->cgColor());
    CGContextSetLineWidth(context, 2);
    CGContextFillEllipseInRect(context, circle);
    // The outline is stroked after the fill so it lies on top of it.
    CGContextStrokeEllipseInRect(context, circle);
    CGContextSetFillColorWithColor(context, progressTintColor_->cgColor());
    // Starting at the centre lets the closed path form a wedge rather than a chord.
    CGContextMoveToPoint(context, center.x, center.y);
    // The radius (w - 4) / 2 matches the inset circle, so the wedge reaches its outline.
    CGContextAddArc(context, center.x, center.y, (w - 4) / 2, start, end, 0);
    CGContextClosePath(context);
    CGContextFillPath(context);
}
