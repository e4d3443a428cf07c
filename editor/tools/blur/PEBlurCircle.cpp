/*
 * A circle overlay that shows and then fades its outline each time its frame or centre is set, and
 * strokes an ellipse in its colour over the middle of its bounds. With no graphics context or no
 * colour set, it draws nothing.
 */
#include "editor/tools/blur/PEBlurCircle.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

std::shared_ptr<PEBlurCircle> PEBlurCircle::initWithFrame(const CGRect& frame) {
    auto circle = make<PEBlurCircle>();
    // The base class's setFrame skips showOutline, so a new circle does not start by flashing its
    // outline.
    circle->UIView::setFrame(frame);
    return circle;
}

void PEBlurCircle::setFrame(const CGRect& frame) {
    UIView::setFrame(frame);
    showOutline();
}

void PEBlurCircle::setCenter(const CGPoint& center) {
    UIView::setCenter(center);
    showOutline();
}

void PEBlurCircle::showOutline() {
    fade_.showThenFade(*this);
}

void PEBlurCircle::drawRect(const CGRect&) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context || !color_) {
        return;
    }
    const CGSize size = bounds().size;
    CGContextSetStrokeColorWithColor(context, color_->cgColor());
    // The ellipse spans 30 percent of each side, centred; a 200 x 200 view strokes it at (70, 70),
    // 60 x 60.
    CGContextStrokeEllipseInRect(context, CGRectMake(0.35 * size.width, 0.35 * size.height,
                                                     0.3 * size.width, 0.3 * size.height));
}
