/*
 * Runs the tone curve tool. setup shows a reduced copy of the picture and slides in a panel
 * holding the curve grid and two buttons, with the tool as the grid's delegate. Each
 * toneCurveDidChange reads the five points on the main thread and hands a by-value copy to
 * PEPreviewGate, which filters the reduced copy elsewhere and shows it only if the tool is still
 * live. executeWithCompletionBlock filters the original picture through execution() in the same
 * way. cleanup sets ended_ before ending that work, so late previews are dropped; the hide and
 * reset buttons only move views and reset the grid.
 */
#include "editor/tools/tonecurve/PEToneCurveTool.h"

#include "app/categories/UIDevice+SystemVersion.h"
#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEPreviewGate.h"
#include "editor/PEToolPanel.h"
#include "editor/categories/UIImage+Utility.h"
#include "editor/tools/tonecurve/PEToneCurveView.h"
#include "platform/coreimage/CIFilter.h"
#include "platform/quartzcore/CABasicAnimation.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/WeakAction.h"

#include <numbers>

namespace {
constexpr double kPanelHeight = 280;
constexpr double kButtonSide = 30;
// Indexed in step with the curve: curve[0], the leftmost point, goes to the filter's first input
// point, and so on up to five.
constexpr const char* kPointKeys[] = {"inputPoint0", "inputPoint1", "inputPoint2", "inputPoint3",
                                      "inputPoint4"};
constexpr PEToolMessage kFilterFailed{"PEToneCurveTool_FailedMessage",
                                      "The picture could not be filtered."};

} // namespace

std::string PEToneCurveTool::ClassMethods::defaultTitle(const Class&) const {
    return PEImageEditorTheme::localizedStringWithDefault("PEToneCurveTool_DefaultTitle",
                                                          "ToneCurve");
}

bool PEToneCurveTool::ClassMethods::isAvailable(const Class&) const {
    return SystemVersion::iosVersion() >= 5.0;
}

std::optional<PlistValue::Dictionary>
PEToneCurveTool::ClassMethods::optionalInfo(const Class&) const {
    return PlistValue::Dictionary{{"arrowIconAssetsName", std::string()},
                                  {"resetIconAssetsName", std::string()}};
}

void PEToneCurveTool::setup() {
    auto editor = this->editor();
    // Without an editor nothing is built; later methods test tonecurveView_ or menuContainer_
    // before using them.
    if (!editor) {
        return;
    }
    auto imageView = editor->imageView();
    originalImage_ = editor->originalImage();
    // Previews filter this copy, sized to the picture's view, while the original is kept for
    // execute.
    thumbnailImage_ = Utility::resize(originalImage_, imageView->frame().size);
    imageView->setImage(thumbnailImage_);

    auto view = editor->view();
    const CGSize viewSize = view->frame().size;
    // The panel spans the full width along the bottom; for example, in a view 568 high it starts
    // at y = 288.
    menuContainer_ = UIView::initWithFrame(
        CGRectMake(0, viewSize.height - kPanelHeight, viewSize.width, kPanelHeight));
    menuContainer_->setBackgroundColor(UIColor::colorWithWhiteAlpha(1, 0.6));
    view->addSubview(menuContainer_);

    // The grid is 80 narrower than the panel, leaving a column on the right for the buttons: for a
    // panel width w, the grid ends at w − 70 and the buttons take w − 50 to w − 20.
    tonecurveView_ = PEToneCurveView::initWithSuperviewFrame(
        menuContainer_, CGRectMake(10, 20, menuContainer_->frame().size.width - 80, 240));
    // The tool receives toneCurveDidChange as the grid's delegate.
    tonecurveView_->setDelegate(
        std::static_pointer_cast<PEToneCurveGridDelegate>(self<PEToneCurveTool>()));
    tonecurveView_->setBackgroundColor(UIColor::clearColor());
    tonecurveView_->setGridColor(UIColor::colorWithWhiteAlpha(0, 0.2));
    tonecurveView_->setPointColor(UIColor::colorWithWhiteAlpha(0.5, 1));
    tonecurveView_->setLineColor(UIColor::colorWithWhiteAlpha(0.5, 1));
    // Not continuous: the grid tells the delegate at the end of a drag and on reset, not at each
    // step of the finger.
    tonecurveView_->setContinuous(false);

    const CGRect grid = tonecurveView_->frame();
    hideButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    hideButton_->setFrame(CGRectMake(CGRectGetMaxX(grid) + 20, 15, kButtonSide, kButtonSide));
    hideButton_->addTargetActionForControlEvents(
        self<PEToneCurveTool>(), &PEToneCurveTool::pushedHideBtn, UIControlEventTouchUpInside);
    hideButton_->setImageForState(
        imageForKeyDefaultImageName("arrowIconAssetsName", "btn_arrow.png"), UIControlStateNormal);
    menuContainer_->addSubview(hideButton_);

    resetButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    // The reset button's bottom lines up with the grid's bottom, while the hide button sits near
    // its top.
    resetButton_->setFrame(CGRectMake(CGRectGetMaxX(grid) + 20, CGRectGetMaxY(grid) - kButtonSide,
                                      kButtonSide, kButtonSide));
    resetButton_->addTargetActionForControlEvents(
        self<PEToneCurveTool>(), &PEToneCurveTool::pushedResetBtn, UIControlEventTouchUpInside);
    resetButton_->setImageForState(
        imageForKeyDefaultImageName("resetIconAssetsName", "btn_reset.png"), UIControlStateNormal);
    menuContainer_->addSubview(resetButton_);

    PEToolPanel::slideIn(*editor, menuContainer_);
}

void PEToneCurveTool::cleanup() {
    // ended_ is set first, so a preview that arrives while the work is being ended, or a grid
    // change, finds the tool ended and is dropped.
    ended_ = true;
    execution().end();
    auto editor = this->editor();
    if (editor && menuContainer_) {
        PEToolPanel::slideOutAndRemove(*editor, menuContainer_);
    }
}

PEToneCurveTool::Curve PEToneCurveTool::curve() const {
    Curve points;
    // The grid is read here, on the calling thread; the closures below copy the array and never
    // touch the view.
    for (size_t i = 0; i < points.size(); ++i) {
        points[i] = tonecurveView_->pointAt(i);
    }
    return points;
}

std::shared_ptr<UIImage> PEToneCurveTool::filteredImage(const std::shared_ptr<UIImage>& image,
                                                        const Curve& curve) {
    auto filter = PECoreImageRender::filterForImage("CIToneCurve", image);
    // A null filter gives a null image, which callers of this function treat as a failure.
    if (!filter) {
        return nullptr;
    }
    for (size_t i = 0; i < curve.size(); ++i) {
        filter->setValueForKey(curve[i], kPointKeys[i]);
    }
    return PECoreImageRender::renderedImage(*filter);
}

void PEToneCurveTool::toneCurveDidChange(PEToneCurveView&) {
    // Once the tool has ended, grid changes start no further work.
    if (ended_) {
        return;
    }
    // The reduced copy and the curve are captured by value now; the result goes through weakCall,
    // and ended_ and the editor are checked again there, because the tool may have ended while the
    // preview was being made.
    PEPreviewGate::of<PEToneCurveTool>().preview(
        [thumbnail = thumbnailImage_, curve = curve()] { return filteredImage(thumbnail, curve); },
        weakCall(weakSelf<PEToneCurveTool>(), [](PEToneCurveTool& tool, const auto& preview) {
            auto editor = tool.editor();
            if (!tool.ended_ && editor) {
                editor->imageView()->setImage(preview);
            }
        }));
}

void PEToneCurveTool::executeWithCompletionBlock(Completion completion) {
    auto editor = this->editor();
    if (!editor || !tonecurveView_) {
        // If setup never built the grid, or the editor is gone, the completion is answered at once
        // with the "not open" failure.
        completion(nullptr, PECoreImageRender::failure(staticClassName(), PEToolMessage::notOpen),
                   nullptr);
        return;
    }
    auto view = editor->view();
    // The original picture and the curve as it stands at this moment are what gets filtered; later
    // drags do not affect this result.
    execution().run(
        view, view->center(),
        [image = originalImage_, curve = curve()] { return filteredImage(image, curve); },
        std::move(completion), staticClassName(), kFilterFailed);
}

void PEToneCurveTool::pushedHideBtn(UIButton&) {
    auto editor = this->editor();
    auto menu = editor ? editor->menuView() : nullptr;
    // Without the editor's menu there is no height to fold to, so the button does nothing.
    if (!menu) {
        return;
    }
    // The identity transform means the panel is fully shown, so this press folds it.
    if (CGAffineTransformIsIdentity(menuContainer_->transform())) {
        // For example, with a view 568 high, the panel at 288 and a menu 44 high, the drop is 236,
        // which leaves a strip 44 high showing.
        const double drop = editor->view()->frame().size.height - menuContainer_->frame().origin.y -
                            menu->frame().size.height;
        PEToolPanel::animate([this, drop] {
            menuContainer_->setTransform(CGAffineTransformMakeTranslation(0, drop));
            // A half turn flips the arrow to mark the folded state.
            hideButton_->setTransform(CGAffineTransformMakeRotation(std::numbers::pi));
            // The grid's override passes this on to its points, which are not its own subviews.
            tonecurveView_->setUserInteractionEnabled(false);
        });
    } else {
        PEToolPanel::animate([this] {
            menuContainer_->setTransform(CGAffineTransformIdentity);
            hideButton_->setTransform(CGAffineTransformIdentity);
            tonecurveView_->setUserInteractionEnabled(true);
        });
    }
}

void PEToneCurveTool::pushedResetBtn(UIButton&) {
    // resetPoints tells the delegate, so a preview of the diagonal follows.
    tonecurveView_->resetPoints();
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    // A full turn over 0.3 s ends where it began, and the layer's transform itself is never
    // changed; reusing the same key replaces a spin that is still running.
    spin->setToValue(static_cast<double>(static_cast<float>(-2 * std::numbers::pi)));
    spin->setDuration(0.3);
    spin->setCumulative(true);
    spin->setRepeatCount(1);
    spin->setTimingFunction(kCAMediaTimingFunctionEaseOut);
    resetButton_->layer()->addAnimationForKey(spin, "rotationAnimation");
}
