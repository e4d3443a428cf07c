/*
 * A corner handle of the crop grid: it draws one filled dot in the colour set by setBgColor, and
 * nothing while that colour is null.
 */
#include "editor/tools/clipping/PEClippingCircle.h"

#include "platform/graphics/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

std::shared_ptr<PEClippingCircle> PEClippingCircle::initWithFrame(const CGRect& frame) {
    auto circle = make<PEClippingCircle>();
    circle->setFrame(frame);
    return circle;
}

void PEClippingCircle::setBgColor(std::shared_ptr<UIColor> color) {
    bgColor_ = std::move(color);
    setNeedsDisplay();
}

void PEClippingCircle::drawRect(const CGRect&) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || !bgColor_) {
        return;
    }
    // Sized by the whole view, whatever part of it is being redrawn.
    const double w = bounds().size.width / 3, h = bounds().size.height / 3;
    CGContextSetFillColorWithColor(context, bgColor_->cgColor());
    // The dot fills the middle third: a 75-point handle gets a 25-point dot at (25, 25), and the
    // rest of the view is left unpainted.
    CGContextFillEllipseInRect(context, CGRectMake(w, h, w, h));
}
