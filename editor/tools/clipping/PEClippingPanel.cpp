/*
 * Lays the crop rectangle over the picture: a grid layer draws it, and four dot handles, placed as
 * siblings in the panel's superview, sit on its corners. Every change goes through setClippingRect
 * or its animated form, which keep clippingRect_, the handles and the layer in step. Dragging a
 * handle moves one corner with rectByDraggingCorner while the opposite corner stays; dragging
 * inside the rectangle moves it whole, within the panel. A ratio re-fits the rectangle, centred
 * and as large as fits, with an animation.
 */
#include "editor/tools/clipping/PEClippingPanel.h"

#include "editor/tools/clipping/PEClippingCircle.h"
#include "editor/tools/clipping/PEGridLayar.h"
#include "editor/tools/clipping/PERatio.h"
#include "platform/quartzcore/CABasicAnimation.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>

namespace {
constexpr double kCircleSide = 75;
constexpr double kAnimationDuration = 0.2;
// A corner stops this share of the panel before the opposite edge.
constexpr double kMargin = 0.1;

// What a drag of the whole rectangle measures from: whether it began inside the rectangle,
// and the rectangle then. Drags run on the main thread, one at a time.
bool gridDragBeganInside = false;
CGRect gridDragStartRect = CGRectZero;

// Limited to the upper end, then to the lower one: the lower end wins when they cross.
double limited(double value, double lower, double upper) {
    return std::max(std::min(value, upper), lower);
}
} // namespace

std::shared_ptr<PEClippingPanel>
PEClippingPanel::initWithSuperviewFrame(const std::shared_ptr<UIView>& superview,
                                        const CGRect& frame) {
    auto panel = make<PEClippingPanel>();
    panel->setFrame(frame);
    // The panel joins the superview before the handles are made, since clippingCircleWithTag adds
    // each handle to that superview; without one (alloc) the handles belong to no view.
    if (superview) {
        superview->addSubview(panel);
    }
    // The layer must exist before setClippingRect below, which uses it unguarded.
    panel->gridLayer_ = PEGridLayar::layer();
    panel->gridLayer_->setFrame(panel->bounds());
    panel->gridLayer_->setBgColor(UIColor::colorWithWhiteAlpha(1, 0.6));
    panel->gridLayer_->setGridColor(UIColor::colorWithWhiteAlpha(0, 0.6));
    panel->layer()->addSublayer(panel->gridLayer_);
    // The tag is the index in circles_ and names the corner: 0 top left, 1 bottom left, 2 top
    // right, 3 bottom right, as placeCircles and rectByDraggingCorner read it.
    for (long tag = 0; tag < 4; ++tag) {
        panel->circles_[static_cast<size_t>(tag)] = panel->clippingCircleWithTag(tag);
    }
    panel->addGestureRecognizer(UIPanGestureRecognizer::initWithTargetAction(
        panel->weakSelf<PEClippingPanel>(),
        weakAction(panel->self<PEClippingPanel>(), &PEClippingPanel::panGridView)));
    panel->setClippingRect(panel->bounds());
    return panel;
}

std::shared_ptr<PEClippingPanel> PEClippingPanel::alloc() {
    return initWithSuperviewFrame(nullptr, CGRectZero);
}

std::shared_ptr<PEClippingCircle> PEClippingPanel::clippingCircleWithTag(long tag) {
    auto circle = PEClippingCircle::initWithFrame(CGRectMake(0, 0, kCircleSide, kCircleSide));
    circle->setBackgroundColor(UIColor::clearColor());
    circle->setBgColor(UIColor::blackColor());
    circle->setTag(tag);
    circle->addGestureRecognizer(UIPanGestureRecognizer::initWithTargetAction(
        weakSelf<PEClippingPanel>(),
        weakAction(self<PEClippingPanel>(), &PEClippingPanel::panCircleView)));
    if (auto parent = superview()) {
        parent->addSubview(circle);
    }
    return circle;
}

void PEClippingPanel::didMoveToSuperview() {
    // Only leaving a superview matters: the handles live in the old superview and are taken out
    // with the panel.
    if (superview()) {
        return;
    }
    for (const auto& circle : circles_) {
        if (circle) {
            circle->removeFromSuperview();
        }
    }
}

void PEClippingPanel::placeCircles(const CGRect& rect) {
    auto parent = superview();
    const CGPoint corners[4] = {
        CGPointMake(CGRectGetMinX(rect), CGRectGetMinY(rect)),
        CGPointMake(CGRectGetMinX(rect), CGRectGetMaxY(rect)),
        CGPointMake(CGRectGetMaxX(rect), CGRectGetMinY(rect)),
        CGPointMake(CGRectGetMaxX(rect), CGRectGetMaxY(rect)),
    };
    for (size_t i = 0; i < circles_.size(); ++i) {
        if (circles_[i]) {
            // The rectangle is in the panel's coordinates and the handles in the superview's, so
            // each corner is converted; with no superview it is used as it is.
            circles_[i]->setCenter(parent ? convertPointToView(corners[i], parent.get())
                                          : corners[i]);
        }
    }
}

void PEClippingPanel::setClippingRect(const CGRect& rect) {
    clippingRect_ = rect;
    placeCircles(rect);
    gridLayer_->setClippingRect(rect);
    setNeedsDisplay();
}

void PEClippingPanel::setClippingRectAnimated(const CGRect& rect, bool animated) {
    if (!animated) {
        setClippingRect(rect);
        return;
    }
    // The handles move by a view animation and the layer by its own animation of clippingRect,
    // both over 0.2 seconds.
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        kAnimationDuration, 0, 0, [this, rect] { placeCircles(rect); }, nullptr);
    auto animation = CABasicAnimation::animationWithKeyPath("clippingRect");
    animation->setDuration(kAnimationDuration);
    // fromValue is read before clippingRect_ is overwritten below, so the grid animates from where
    // it stood.
    animation->setFromValue(clippingRect_);
    animation->setToValue(rect);
    gridLayer_->addAnimationForKey(animation, "clippingRect");
    // The model value is set as well, so the layer stays at the new rectangle once the animation
    // ends.
    gridLayer_->setClippingRect(rect);
    clippingRect_ = rect;
    setNeedsDisplay();
}

void PEClippingPanel::setClippingRatio(std::shared_ptr<PERatio> ratio) {
    // Pointers are compared, not ratios: another object with the same ratio still re-fits the
    // rectangle.
    if (ratio == clippingRatio_) {
        return;
    }
    clippingRatio_ = std::move(ratio);
    clippingRatioDidChange();
}

CGRect PEClippingPanel::rectFittingRatio(double ratio, CGSize size) {
    const double W = size.width, H = size.height;
    if (ratio <= 0) {
        return CGRectMake(0, 0, W, H);
    }
    // The ratio is height per width. In a 300 by 400 panel, 0.75 gives 300 by 225 at (0, 87.5); 2
    // would need 600 high, so it becomes 200 by 400 at (50, 0).
    const double h = W * ratio;
    const CGSize fitted = h > H ? CGSizeMake(W * H / h, H) : CGSizeMake(W, h);
    return CGRectMake((W - fitted.width) / 2, (H - fitted.height) / 2, fitted.width, fitted.height);
}

void PEClippingPanel::clippingRatioDidChange() {
    const double ratio = clippingRatio_ ? clippingRatio_->ratio() : 0;
    setClippingRectAnimated(rectFittingRatio(ratio, bounds().size), true);
}

void PEClippingPanel::setNeedsDisplay() {
    UIView::setNeedsDisplay();
    if (gridLayer_) {
        gridLayer_->setNeedsDisplay();
    }
}

void PEClippingPanel::setBgColor(const std::shared_ptr<UIColor>& color) {
    gridLayer_->setBgColor(color);
}

void PEClippingPanel::setGridColor(const std::shared_ptr<UIColor>& color) {
    gridLayer_->setGridColor(color);
    for (const auto& circle : circles_) {
        // Handles take the grid colour at full opacity; a null colour leaves them undrawn.
        circle->setBgColor(color ? color->colorWithAlphaComponent(1) : nullptr);
    }
}

CGRect PEClippingPanel::rectByDraggingCorner(long tag, CGPoint location, CGPoint translation,
                                             const CGRect& rect, CGSize size, double ratio) {
    if (tag < 0 || tag > 3) {
        return rect;
    }
    const double X = rect.origin.x, Y = rect.origin.y, W = rect.size.width, H = rect.size.height;
    const double FW = size.width, FH = size.height;
    const double mx = kMargin * FW, my = kMargin * FH;
    const bool left = tag == 0 || tag == 1;
    const bool top = tag == 0 || tag == 2;

    // Each coordinate of the moving corner stays inside the panel and a margin away from
    // the fixed corner.
    double xlo = left ? 0 : std::max(X + mx, mx);
    double xhi = left ? X + W - mx : FW;
    double ylo = top ? 0 : std::max(Y + my, my);
    double yhi = top ? Y + H - my : FH;

    double x = 0, y = 0;
    // Free case: each coordinate follows the finger, clamped to its own range.
    if (ratio <= 0) {
        x = limited(location.x, xlo, xhi);
        y = limited(location.y, ylo, yhi);
    } else {
        // The corner slides along the diagonal through it: y = k x + b.
        const double k = (tag == 0 || tag == 3) ? ratio : -ratio;
        const double cx = left ? X : X + W;
        const double cy = top ? Y : Y + H;
        const double b = cy - k * cx;
        // Each case cuts the ranges to the part of the line inside the panel: one bound keeps y
        // within 0 to FH, the other x within 0 to FW; the signs follow k, negative for tags 1 and
        // 2.
        switch (tag) {
        case 0:
            xlo = std::max(xlo, std::max(-b / k, 0.0));
            ylo = std::max(ylo, std::max(b, 0.0));
            break;
        case 1:
            xlo = std::max(xlo, std::max((FH - b) / k, 0.0));
            yhi = std::min(yhi, std::min(b, FH));
            break;
        case 2:
            xhi = std::min(xhi, std::min(-b / k, FW));
            ylo = std::max(ylo, std::max(k * FW + b, 0.0));
            break;
        default:
            xhi = std::min(xhi, std::min((FH - b) / k, FW));
            yhi = std::min(yhi, std::min(k * FW + b, FH));
            break;
        }
        const double px = limited(location.x, xlo, xhi);
        const double py = limited(location.y, ylo, yhi);
        // The finger's travel across the diagonal decides which coordinate leads.
        const double s = translation.y - k * translation.x;
        // s is how far the finger's travel leaves the line's direction vertically: for a top
        // corner s > 0 lets y lead, for a bottom corner s < 0 does.
        const bool yLeads = top ? s > 0 : s < 0;
        x = yLeads ? (py - b) / k : px;
        // Where the diagonal lies inside both ranges; the derived coordinate must stay
        // there too, or the rectangle could leave the panel or fold over.
        const double fromY0 = (ylo - b) / k, fromY1 = (yhi - b) / k;
        const double lo = std::max(xlo, std::min(fromY0, fromY1));
        const double hi = std::min(xhi, std::max(fromY0, fromY1));
        // An empty range, NaN bounds included, leaves the rectangle as it was.
        if (!(lo <= hi)) {
            return rect;
        }
        x = std::clamp(x, lo, hi);
        // Example: tag 0 on (100, 100, 200, 100), ratio 0.5, panel 400 by 400: b = 50; a finger at
        // (150, 60) moved by (50, -40) gives s = -65, so x leads at 150, y = 125, and the
        // rectangle becomes (150, 125, 150, 75), still half as high as wide.
        y = k * x + b;
    }
    CGRect moved =
        CGRectMake(left ? x : X, top ? y : Y, left ? X + W - x : x - X, top ? Y + H - y : y - Y);
    // A ratio ties the two sides: one that would close takes the other with it. A free
    // corner keeps only the side that would close, the other still follows the finger.
    const bool widthCloses = !(moved.size.width > 0);
    const bool heightCloses = !(moved.size.height > 0);
    if (ratio > 0 && (widthCloses || heightCloses)) {
        return rect;
    }
    if (widthCloses) {
        moved.origin.x = X;
        moved.size.width = W;
    }
    if (heightCloses) {
        moved.origin.y = Y;
        moved.size.height = H;
    }
    return moved;
}

void PEClippingPanel::panCircleView(UIGestureRecognizer& sender) {
    auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&sender);
    auto circle = sender.view();
    if (!pan || !circle) {
        return;
    }
    const double ratio = clippingRatio_ ? clippingRatio_->ratio() : 0;
    // The tag picks the corner; the translation is never reset here, so it is the travel since the
    // drag began, and each step starts from the current rectangle.
    setClippingRect(rectByDraggingCorner(circle->tag(), pan->locationInView(this),
                                         pan->translationInView(this), clippingRect_, frame().size,
                                         ratio));
}

void PEClippingPanel::panGridView(UIGestureRecognizer& sender) {
    auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&sender);
    if (!pan) {
        return;
    }
    // A drag that starts outside the rectangle moves nothing until the next drag.
    if (sender.state() == UIGestureRecognizerState::Began) {
        gridDragBeganInside = CGRectContainsPoint(clippingRect_, sender.locationInView(this));
        gridDragStartRect = clippingRect_;
        return;
    }
    if (!gridDragBeganInside) {
        return;
    }
    const CGPoint t = pan->translationInView(this);
    const CGSize size = frame().size;
    // The translation counts from the drag's start, so it is added to the start rectangle. The
    // upper bound is applied last and wins: a rectangle wider than the panel ends at a negative x.
    const double x = std::min(std::max(gridDragStartRect.origin.x + t.x, 0.0),
                              size.width - gridDragStartRect.size.width);
    const double y = std::min(std::max(gridDragStartRect.origin.y + t.y, 0.0),
                              size.height - gridDragStartRect.size.height);
    setClippingRect(CGRectMake(x, y, clippingRect_.size.width, clippingRect_.size.height));
}
