/*
 * Lays a painting layer over the editor's image view and slides in a panel built over the frame of
 * the editor's menu; subclasses fill the panel in setMenu, using addWidthSlider, addStrokePreview
 * and addEraserIcon, and paint in drawLineTo, usually through imageWithSegment. Setup reroutes
 * touches: one finger reaches the layer's pan, and the scroll view's pan needs two. Some calls
 * depend on earlier ones. menuView_ must exist before setMenu, the width slider before its
 * background, and the swatch before the eraser icon, because each reads the earlier view's frame.
 * The eraser mode lives only in the icon's hidden flag, and the stroke width only in the slider's
 * value.
 */
#include "editor/tools/draw/PEStrokeTool.h"

#include "app/categories/UIView+UIViewx.h"
#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEToolPanel.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
// The panel's right column holds the swatch; the sliders fill the rest, inset 10 a side.
constexpr double kSwatchColumn = 70;

// A picture that draws nothing, for the slider parts the panel's own track picture stands
// in for.
std::shared_ptr<UIImage> emptyImage() {
    // Opaque is false, so the one pixel stays transparent rather than black.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), false, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

} // namespace

std::shared_ptr<UIColor> PEStrokeTool::themeTextColor() {
    auto colour = PEImageEditorTheme::theme()->toolbarTextColor();
    return colour ? colour : UIColor::blackColor();
}

std::optional<PlistValue::Dictionary> PEStrokeTool::ClassMethods::optionalInfo(const Class&) const {
    // The key is the one addEraserIcon looks up; the file name it falls back to is given there.
    return PlistValue::Dictionary{{"eraserIconAssetsName", ""}};
}

void PEStrokeTool::setup() {
    auto editor = this->editor();
    // The panel stands on the editor's menu: without it, no tool.
    if (!editor || !editor->menuView()) {
        return;
    }
    auto imageView = editor->imageView();
    auto picture = editor->originalImage();
    // With no picture the stored size is zero.
    originalImageSize_ = picture ? picture->size() : CGSizeZero;
    // The layer takes the image view's bounds and becomes its subview, so its points are the image
    // view's own points.
    drawingView_ = UIImageView::initWithFrame(imageView->bounds());
    prepareDrawingView(picture);

    auto tool = self<PEStrokeTool>();
    auto pan = UIPanGestureRecognizer::initWithTargetAction(
        tool, weakAction(tool, &PEStrokeTool::drawingViewDidPan));
    // A single-touch pan does not start for two fingers, which go to the scroll view's pan, set
    // below to need two.
    pan->setMaximumNumberOfTouches(1);
    drawingView_->addGestureRecognizer(pan);
    drawingView_->setUserInteractionEnabled(true);
    imageView->addSubview(drawingView_);
    // A UIImageView ignores touches by default; without this its painting subview would never get
    // the pan. cleanup sets it back to false.
    imageView->setUserInteractionEnabled(true);

    // One finger paints; two pan and zoom the picture, without waiting to see which.
    auto scrollView = editor->scrollView();
    scrollView->panGestureRecognizer()->setMinimumNumberOfTouches(2);
    scrollView->panGestureRecognizer()->setDelaysTouchesBegan(false);
    // A scroll view that cannot zoom has no pinch.
    if (auto pinch = scrollView->pinchGestureRecognizer()) {
        pinch->setDelaysTouchesBegan(false);
    }

    auto menu = editor->menuView();
    // Same frame and colour as the editor's menu, so the slid-in panel covers it exactly.
    menuView_ = UIView::initWithFrame(menu->frame());
    menuView_->setBackgroundColor(menu->backgroundColor());
    editor->view()->addSubview(menuView_);
    // Runs after menuView_ exists, because the panel helpers read its frame.
    setMenu();
    // Subviews reaching past the panel's bounds stay visible.
    menuView_->setClipsToBounds(false);
    PEToolPanel::slideIn(*editor, menuView_);
}

void PEStrokeTool::cleanup() {
    // Runs before the guard, so it happens even when setup stopped short.
    execution().end();
    auto editor = this->editor();
    // drawingView_ is set only once setup passed its menu check, so without it there is nothing to
    // undo.
    if (!editor || !drawingView_) {
        return;
    }
    drawingView_->removeFromSuperview();
    editor->imageView()->setUserInteractionEnabled(false);
    // Undoes the two-touch minimum set in setup.
    editor->scrollView()->panGestureRecognizer()->setMinimumNumberOfTouches(1);
    PEToolPanel::slideOutAndRemove(*editor, menuView_);
}

void PEStrokeTool::executeWithCompletionBlock(Completion completion) {
    auto editor = this->editor();
    if (!editor || !drawingView_) {
        // Set-up stopped short (no screen, or no menu to stand on); the screen still
        // waits for its answer.
        completion(nullptr, PECoreImageRender::failure(className(), PEToolMessage::notSetUp),
                   nullptr);
        return;
    }
    // The builder is asked for now, on the main thread, with the editor's current picture; only
    // the function it returns goes on to the background.
    answerInBackground(resultBuilder(editor->originalImage()), std::move(completion));
}

std::shared_ptr<UISlider> PEStrokeTool::defaultSliderWithWidth(double width) {
    auto slider = UISlider::initWithFrame(CGRectMake(0, 0, width, kSliderHeight));
    // Made once on the first call and shared by every slider made here.
    static const auto empty = emptyImage();
    slider->setMaximumTrackImageForState(empty, UIControlStateNormal);
    slider->setMinimumTrackImageForState(empty, UIControlStateNormal);
    // The thumb keeps its drawn disc: a picture in its place would hide the tint that
    // shows the chosen colour.
    slider->setThumbTintColor(UIColor::whiteColor());
    // No action is attached; the caller adds its own.
    return slider;
}

std::shared_ptr<UIImage> PEStrokeTool::widthSliderBackground() const {
    // Reads the width slider's frame, so addWidthSlider calls this only after making it.
    const CGSize size = widthSlider_->frame().size;
    const double w = size.width, h = size.height;
    // With h = kSliderHeight = 34: r = 10.2, cy = 15, and for w = 230, xr = 218.8. The bar is 2
    // thick at x = 6 and widens to 2r = 20.4 at xr.
    const double r = 0.3 * h, cy = h * 0.5 - 2, xr = w - r - 1;
    // A scale of 0 draws at the main screen's scale.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    if (!UIGraphicsGetCurrentContext()) {
        UIGraphicsEndImageContext();
        // Without a context the slider sits over an empty track view.
        return nullptr;
    }
    auto path = UIBezierPath::bezierPath();
    // A radius-1 arc around (6, cy) that joins cy − 1 and cy + 1.
    path->addArcWithCenterRadiusStartAngleEndAngleClockwise(CGPointMake(6, cy), 1, -kPi / 2,
                                                            kPi / 2, true);
    path->addLineToPoint(CGPointMake(xr, cy + r));
    // An arc of radius r around (xr, cy) that joins the bottom edge (cy + r) to the top edge (cy −
    // r).
    path->addArcWithCenterRadiusStartAngleEndAngleClockwise(CGPointMake(xr, cy), r, kPi / 2,
                                                            3 * kPi / 2, true);
    path->addLineToPoint(CGPointMake(6, cy - 1));
    path->closePath();
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(),
                                   themeTextColor()->colorWithAlphaComponent(0.5)->cgColor());
    path->fill();
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

double PEStrokeTool::sliderWidth() const {
    // For a panel 320 wide: 320 − 70 − 20 = 230.
    return menuView_->frame().size.width - kSwatchColumn - 20;
}

void PEStrokeTool::addWidthSlider(double top) {
    widthSlider_ = defaultSliderWithWidth(sliderWidth());
    // The 10 matches one of the two insets that sliderWidth subtracts.
    UIViewx::setLeft(*widthSlider_, 10);
    UIViewx::setTop(*widthSlider_, top);
    // 0.1 gives a starting stroke of 6.5 points (0.1 × 65).
    widthSlider_->setValue(0.1f);
    widthSlider_->addTargetActionForControlEvents(
        self<PEStrokeTool>(), &PEStrokeTool::widthSliderDidChange, UIControlEventValueChanged);
    addSliderOverTrackPicture(widthSlider_, widthSliderBackground());
}

void PEStrokeTool::addSliderOverTrackPicture(const std::shared_ptr<UISlider>& slider,
                                             const std::shared_ptr<UIImage>& picture) {
    // The track view copies the slider's frame, so the slider must already be positioned; it is
    // added first so that it lies beneath.
    auto track = UIImageView::initWithFrame(slider->frame());
    track->setImage(picture);
    menuView_->addSubview(track);
    menuView_->addSubview(slider);
}

void PEStrokeTool::addStrokePreview() {
    const double w = menuView_->frame().size.width, h = menuView_->frame().size.height;
    const auto ring = themeTextColor();
    strokePreview_ =
        UIView::initWithFrame(CGRectMake(0, 0, kStrokePreviewSide, kStrokePreviewSide));
    // A radius of half the side makes the square a circle.
    strokePreview_->layer()->setCornerRadius(kStrokePreviewSide / 2);
    strokePreview_->layer()->setBorderWidth(1);
    strokePreview_->layer()->setBorderColor(ring->cgColor());
    // x = w − 35 is the middle of the 70-point right column; for w = 320 that is 285.
    strokePreview_->setCenter(CGPointMake(w - 35, h * 0.5));
    menuView_->addSubview(strokePreview_);

    // Made after centring the swatch, so it takes the same final frame.
    strokePreviewBackground_ = UIView::initWithFrame(strokePreview_->frame());
    strokePreviewBackground_->layer()->setCornerRadius(kStrokePreviewSide / 2);
    strokePreviewBackground_->setAlpha(0.3);
    auto tool = self<PEStrokeTool>();
    strokePreviewBackground_->addGestureRecognizer(UITapGestureRecognizer::initWithTargetAction(
        tool, weakAction(tool, &PEStrokeTool::strokePreviewDidTap)));
    // Lies above the swatch so the tap lands on it.
    menuView_->insertSubviewAboveSubview(strokePreviewBackground_, strokePreview_);
}

void PEStrokeTool::addEraserIcon() {
    // Copies the swatch's frame, so addStrokePreview must run first. UIImageView passes touches
    // through by default, so taps still reach the circle beneath.
    eraserIcon_ = UIImageView::initWithFrame(strokePreview_->frame());
    eraserIcon_->setImage(imageForKeyDefaultImageName("eraserIconAssetsName", "btn_eraser.png"));
    // The tool starts in paint mode.
    eraserIcon_->setHidden(true);
    menuView_->addSubview(eraserIcon_);
}

void PEStrokeTool::widthSliderDidChange(UISlider& slider) {
    // Clamped so that a value of 0 gives no zero scale and no division by zero. For example, 0.02
    // gives s = 0.05 and a border of 40, scaled down to 2. The border 2 / s always shows as 2
    // points: at 0.5 the border is 4, scaled by 0.5.
    const double s = std::max(static_cast<double>(slider.value()), 0.05);
    strokePreview_->setTransform(CGAffineTransformMakeScale(s, s));
    strokePreview_->layer()->setBorderWidth(2 / s);
}

void PEStrokeTool::strokePreviewDidTap(UIGestureRecognizer&) {
    // The only place the mode changes.
    eraserIcon_->setHidden(!eraserIcon_->isHidden());
}

bool PEStrokeTool::isEraserMode() const {
    // False before addEraserIcon has run, and for panels that never add the icon.
    return eraserIcon_ && !eraserIcon_->isHidden();
}

double PEStrokeTool::lineWidth() const {
    // The slider's default range is 0 to 1, so the width runs up to 65. A value of 0.01 gives
    // 0.65, which is raised to 1.
    return std::max(static_cast<float>(widthSlider_->value() * kStrokePreviewSide), 1.0f);
}

void PEStrokeTool::drawingViewDidPan(UIGestureRecognizer& recognizer) {
    // These are the layer's points, the same ones imageWithSegment draws in.
    const CGPoint p = recognizer.locationInView(drawingView_.get());
    const auto state = recognizer.state();
    if (state == UIGestureRecognizerState::Began) {
        // From and to are equal on Began, so the round cap paints a dot.
        prevDraggingPosition_ = p;
    }
    // Every state but Ended paints, Cancelled included.
    if (state != UIGestureRecognizerState::Ended) {
        drawLineTo(prevDraggingPosition_, p);
        didPaintSegment();
    }
    prevDraggingPosition_ = p;
}

std::shared_ptr<UIImage> PEStrokeTool::imageWithSegment(const std::shared_ptr<UIImage>& below,
                                                        const std::shared_ptr<UIColor>& emptyFill,
                                                        CGPoint from, CGPoint to,
                                                        const std::shared_ptr<UIColor>& colour,
                                                        bool clear) const {
    const CGSize size = drawingView_->frame().size;
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    auto context = UIGraphicsGetCurrentContext();
    if (!context) {
        UIGraphicsEndImageContext();
        // Without a context the earlier bitmap comes back unchanged: the segment is lost but the
        // painting is kept.
        return below;
    }
    // If there is neither a bitmap below nor an empty fill, the bitmap starts transparent.
    if (below) {
        below->drawAtPoint(CGPointZero);
    } else if (emptyFill) {
        CGContextSetFillColorWithColor(context, emptyFill->cgColor());
        CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
    }
    // Read for each segment, so a slider change applies from the next segment on.
    CGContextSetLineWidth(context, lineWidth());
    CGContextSetStrokeColorWithColor(context, colour->cgColor());
    CGContextSetLineCap(context, kCGLineCapRound);
    if (clear) {
        // The Clear blend mode makes the pixels under the stroke transparent whatever the colour;
        // colour is still dereferenced and must not be null.
        CGContextSetBlendMode(context, kCGBlendModeClear);
    }
    CGContextMoveToPoint(context, from.x, from.y);
    CGContextAddLineToPoint(context, to.x, to.y);
    CGContextStrokePath(context);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
