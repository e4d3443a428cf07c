/*
 * Keeps the picked colour as the marker's position plus a stored saturation and alpha. hue() and
 * brightness() are read back from where the marker sits relative to wheelCenter(), as a share of
 * circleRadius(). Each placing of the marker and each change of saturation or alpha ends in
 * colorStateDidChange, which refills the marker and tells the delegate. drawRect draws the ring at
 * saturation_. setColor, setColorSaturation, setColorAlpha and a new bounds ask for a redraw;
 * setColorWithHueSaturationBrightnessAlpha does not.
 */
#include "editor/widgets/_PEHueCircleView.h"

#include "editor/widgets/PECircleView.h"
#include "platform/graphics/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kMarkerSide = 40;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
} // namespace

std::shared_ptr<_PEHueCircleView> _PEHueCircleView::initWithFrame(const CGRect& frame) {
    auto view = make<_PEHueCircleView>();
    view->setFrame(frame);
    view->commonInit();
    return view;
}

void _PEHueCircleView::commonInit() {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    circleView_ = PECircleView::initWithFrame(CGRectMake(0, 0, kMarkerSide, kMarkerSide));
    circleView_->setRadius(0.6);
    circleView_->setBorderColor(UIColor::colorWithWhiteAlpha(0.2, 1));
    circleView_->setBorderWidth(3);
    circleView_->setColor(UIColor::blackColor());
    const double width = frame().size.width;
    circleView_->setCenter(CGPointMake(width * 0.5, width * 0.5));
    addSubview(circleView_);
    const auto target = self<_PEHueCircleView>();
    circleView_->addGestureRecognizer(UIPanGestureRecognizer::initWithTargetAction(
        target, [this](UIGestureRecognizer& pan) { fingerDidMove(pan); }));
    // A pan on the marker and a tap anywhere on the wheel both put the marker under the finger.
    addGestureRecognizer(UITapGestureRecognizer::initWithTargetAction(
        target, [this](UIGestureRecognizer& tap) { fingerDidMove(tap); }));
}

void _PEHueCircleView::setBounds(const CGRect& bounds) {
    UIView::setBounds(bounds);
    setNeedsDisplay();
}

CGPoint _PEHueCircleView::wheelCenter() const {
    return CGPointMake(bounds().size.width * 0.5, bounds().size.height * 0.5);
}

double _PEHueCircleView::circleRadius() const {
    // 0.4 of the smaller side: a 200 by 150 frame gives 60.
    return std::min(frame().size.width, frame().size.height) * 0.8 * 0.5;
}

double _PEHueCircleView::hue() const {
    const CGPoint c = wheelCenter();
    const CGPoint marker = circleView_->center();
    const float angle = std::atan2(float(marker.y - c.y), float(marker.x - c.x));
    // atan2 gives (-π, π], and negative angles gain a turn: -π/2 gives 0.75 and π gives 0.5.
    return angle > 0 ? angle / kTwoPi : angle / kTwoPi + 1;
}

double _PEHueCircleView::brightness() const {
    const CGPoint c = wheelCenter();
    const CGPoint marker = circleView_->center();
    const float dx = float(marker.x - c.x);
    const float dy = float(marker.y - c.y);
    const double radius = circleRadius();
    // Example: radius 60 with the marker 30 away gives 0.5. A zero radius gives 0.
    return radius > 0 ? std::min(1.0, double(std::sqrt(dx * dx + dy * dy)) / radius) : 0;
}

std::shared_ptr<UIColor> _PEHueCircleView::color() const {
    return circleView_->color();
}

void _PEHueCircleView::setColor(const std::shared_ptr<UIColor>& color) {
    if (!color) {
        return;
    }
    double h = 0, s = 0, b = 0, a = 0, white = 0;
    if (color->getHueSaturationBrightnessAlpha(&h, &s, &b, &a)) {
        setColorWithHueSaturationBrightnessAlpha(h, s, b, a);
    } else if (color->getWhiteAlpha(&white, &a)) {
        // A grey has no hue, so it goes in as hue 0, saturation 0, with its white as brightness.
        setColorWithHueSaturationBrightnessAlpha(0, 0, white, a);
    } else {
        return;
    }
    // The ring shows the new saturation.
    setNeedsDisplay();
}

void _PEHueCircleView::setColorWithHueSaturationBrightnessAlpha(double hue, double saturation,
                                                                double brightness, double alpha) {
    saturation_ = brightness == 0 ? 1.0 : saturation;
    alpha_ = alpha;
    const CGPoint c = wheelCenter();
    const double distance = circleRadius() * brightness;
    const float angle = kTwoPi * float(hue);
    // Example: radius 60, hue 0.25 and brightness 0.5 put the marker 30 from the centre at a
    // quarter turn, (c.x, c.y + 30). Hue 0 reads back from hue() as 1, the same angle.
    circleView_->setCenter(
        CGPointMake(c.x + distance * std::cos(angle), c.y + distance * std::sin(angle)));
    colorStateDidChange();
}

void _PEHueCircleView::setColorSaturation(double saturation) {
    saturation_ = saturation;
    // The ring is drawn at saturation_, so it is drawn again.
    setNeedsDisplay();
    colorStateDidChange();
}

void _PEHueCircleView::setColorAlpha(double alpha) {
    alpha_ = alpha;
    setNeedsDisplay();
    colorStateDidChange();
}

void _PEHueCircleView::setCircleViewToPoint(const CGPoint& point) {
    const CGPoint c = wheelCenter();
    const float dx = float(point.x - c.x);
    const float dy = float(point.y - c.y);
    const float angle = std::atan2(dy, dx);
    // The angle is kept and the distance capped: with radius 60, a point 80 right of the centre
    // puts the marker 60 right.
    const float distance = std::min(float(circleRadius()), std::sqrt(dx * dx + dy * dy));
    circleView_->setCenter(
        CGPointMake(c.x + distance * std::cos(angle), c.y + distance * std::sin(angle)));
    colorStateDidChange();
}

void _PEHueCircleView::fingerDidMove(UIGestureRecognizer& recognizer) {
    setCircleViewToPoint(recognizer.locationInView(this));
}

void _PEHueCircleView::colorStateDidChange() {
    // Hue and brightness come from the marker's position; saturation and alpha come from the
    // stored values.
    circleView_->setColor(
        UIColor::colorWithHueSaturationBrightnessAlpha(hue(), saturation_, brightness(), alpha_));
    if (const auto delegate = delegate_.lock()) {
        delegate->hueCircleViewDidChange(*this);
    }
}

void _PEHueCircleView::drawRect(const CGRect&) {
    const CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const CGPoint c = wheelCenter();
    const double radius = circleRadius();
    // The stroke straddles the radius and is a tenth of it wide.
    CGContextSetLineWidth(context, 0.1 * radius);
    const double turn = 2 * std::numbers::pi;
    // Segment k starts at k/320 of a turn, the share hue() reads from that angle, so the marker
    // lies over its own hue. Each segment spans 1.5/320 of a turn, about 1.69 degrees.
    for (int k = 0; k < kRingSegments; ++k) {
        const auto hue = UIColor::colorWithHueSaturationBrightnessAlpha(double(k) / kRingSegments,
                                                                        saturation_, 1.0, 1.0);
        CGContextSetStrokeColorWithColor(context, hue->cgColor());
        CGContextBeginPath(context);
        CGContextAddArc(context, c.x, c.y, radius, turn * k / kRingSegments,
                        turn * (k + 1.5) / kRingSegments, 0);
        CGContextStrokePath(context);
    }
}
