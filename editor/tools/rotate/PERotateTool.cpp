/*
 * Runs the rotate tool. setup freezes the zoom and lays a PERotatePanel over the picture area,
 * with a slider for the angle and a strip holding a quarter turn and two mirrors. Once the strip
 * is in, showPreview hides the editor's image view behind a preview of the original picture. The
 * slider value and the two flip states make up State, and each change reapplies it to the preview
 * through rotateStateDidChange as a fitted 3D transform, with the outline following. OK renders
 * the same state through Core Image in the background, and cleanup animates the preview back onto
 * the editor's image view.
 */
#include "editor/tools/rotate/PERotateTool.h"

#include "app/categories/UIDevice+SystemVersion.h"
#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEToolPanel.h"
#include "editor/PEToolSlider.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/tools/rotate/PERotatePanel.h"
#include "platform/coreimage/CIFilter.h"
#include "platform/graphics/NSValue.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The turned picture fills the picture area but for this margin.
constexpr double kFit = 0.95;

struct MenuEntry {
    const char* titleKey;
    const char* iconKey;
    const char* iconFile;
};
// In tag order: quarter turn, mirror left to right, mirror top to bottom.
constexpr MenuEntry kMenu[] = {
    {"PERotateTool_MenuItemRotateTitle", "rotateIconAssetsName", "btn_rotate.png"},
    {"PERotateTool_MenuItemFlipTitle1", "flipHorizontalIconAssetsName", "btn_flip1.png"},
    {"PERotateTool_MenuItemFlipTitle2", "flipVerticalIconAssetsName", "btn_flip2.png"},
};

constexpr PEToolMessage kTurnFailed{"PERotateTool_FailedMessage",
                                    "The picture could not be turned."};
} // namespace

std::string PERotateTool::ClassMethods::defaultTitle(const Class&) const {
    return PEImageEditorTheme::localizedStringWithDefault("PERotateTool_DefaultTitle", "Rotate");
}

bool PERotateTool::ClassMethods::isAvailable(const Class&) const {
    return SystemVersion::iosVersion() >= 5.0;
}

std::optional<PlistValue::Dictionary> PERotateTool::ClassMethods::optionalInfo(const Class&) const {
    PlistValue::Dictionary info;
    for (const MenuEntry& entry : kMenu) {
        // Only the three icon keys are offered, each one empty.
        info[entry.iconKey] = std::string();
    }
    return info;
}

void PERotateTool::setup() {
    auto editor = this->editor();
    // The slider and the strip stand on the editor's menu: without it, no tool.
    if (!editor || !editor->menuView()) {
        return;
    }
    // Reset for each session, so a reopened tool starts with no result, no mirror and no turn.
    executed_ = false;
    editor->fixZoomScaleWithAnimated(true);
    auto imageView = editor->imageView();
    // The picture's frame at the fixed zoom; the preview starts here, and its size drives the fit
    // in rotateStateDidChange.
    initialRect_ = imageView->frame();
    flipState1_ = flipState2_ = 0;

    gridView_ = PERotatePanel::initWithSuperviewFrame(imageView->superview(), imageView->frame());
    gridView_->setBackgroundColor(UIColor::clearColor());
    gridView_->setGridColor(UIColor::darkGrayColor()->colorWithAlphaComponent(0.8));
    gridView_->setClipsToBounds(false);

    // The range is -1 to 1 and State multiplies it by pi, so 0.5 is a quarter turn and 1 is a half
    // turn.
    rotateSlider_ = sliderWithValueMinimumValueMaximumValue(0, -1, 1);
    // The slider's container is centred horizontally, 30 points above the editor's menu.
    rotateSlider_->superview()->setCenter(CGPointMake(editor->view()->frame().size.width / 2,
                                                      editor->menuView()->frame().origin.y - 30));

    menuScroll_ = PEToolPanel::menuStrip(*editor);
    setMenu();
    // The preview appears only after the strip is in, and the weak completion calls no tool that
    // is already gone.
    PEToolPanel::slideIn(
        *editor, menuScroll_,
        weakCall(weakSelf<PERotateTool>(), [](PERotateTool& tool, bool) { tool.showPreview(); }));
}

void PERotateTool::showPreview() {
    auto editor = this->editor();
    // cleanup may run before the slide-in completes; ended_ then keeps the preview from appearing
    // over a closed tool.
    if (ended_ || !editor || !gridView_->superview()) {
        return;
    }
    auto imageView = editor->imageView();
    rotateImageView_ = UIImageView::initWithFrame(initialRect_);
    rotateImageView_->setImage(editor->originalImage());
    // Placed below the outline, so the grid stays drawn on top of the turned picture.
    gridView_->superview()->insertSubviewBelowSubview(rotateImageView_, gridView_);
    // Hidden, not removed, so cleanup can show it again when the preview leaves.
    imageView->setHidden(true);
}

std::shared_ptr<UISlider>
PERotateTool::sliderWithValueMinimumValueMaximumValue(float value, float minimum, float maximum) {
    auto slider = PEToolSlider::sliderInContainer(*editor()->view(), CGSizeMake(260, 30), 280, true,
                                                  value, minimum, maximum);
    // Each slider move reapplies the whole state at once, without animation.
    slider->addTargetActionForControlEvents(self<PERotateTool>(), &PERotateTool::sliderDidChange,
                                            UIControlEventValueChanged);
    return slider;
}

void PERotateTool::sliderDidChange(UISlider&) {
    rotateStateDidChange();
}

void PERotateTool::setMenu() {
    const CGRect frame =
        CGRectMake(0, 0, PEToolPanel::kItemWidth, menuScroll_->frame().size.height);
    std::vector<std::shared_ptr<PEToolbarMenuItem>> items;
    for (size_t tag = 0; tag < std::size(kMenu); ++tag) {
        auto item = PEImageEditorTheme::menuItemWithFrameTargetActionToolInfo(
            frame, weakSelf<PERotateTool>(),
            weakAction(self<PERotateTool>(), &PERotateTool::tappedMenu), nullptr);
        item->setTag(static_cast<long>(tag));
        item->setIconImage(imageForKeyDefaultImageName(kMenu[tag].iconKey, kMenu[tag].iconFile));
        // A missing title falls back to a single space.
        item->setTitle(PEImageEditorTheme::localizedStringWithDefault(kMenu[tag].titleKey, " "));
        items.push_back(item);
    }
    PEToolPanel::layOutItems(*menuScroll_, items);
}

void PERotateTool::tappedMenu(UIGestureRecognizer& sender) {
    auto item = sender.view();
    if (!item || ended_) {
        return;
    }
    PEToolPanel::flash(item);
    switch (item->tag()) {
    case 0: {
        // The next quarter turn clockwise: [-1, -0.5) to -0.5, ..., [0.5, 1) to 1, and 1
        // wraps round to -0.5.
        const int k = static_cast<int>(std::floor(2 * (rotateSlider_->value() + 1.0)));
        const int n = k > 3 ? k + 1 - 4 : k + 1;
        rotateSlider_->setValue(static_cast<float>(n * 0.5 - 1));
        // Hidden only for the animated turn; the completion below shows it again.
        gridView_->setHidden(true);
        break;
    }
    case 1:
        flipState1_ = 1 - flipState1_;
        break;
    case 2:
        flipState2_ = 1 - flipState2_;
        break;
    default:
        break;
    }
    // The mirrors are animated too; each tap rebuilds the transform from the whole state rather
    // than adding to the previous one.
    PEToolPanel::animate([this] { rotateStateDidChange(); },
                         [grid = gridView_](bool) { grid->setHidden(false); });
}

PERotateTool::State PERotateTool::state() const {
    return {rotateSlider_ ? rotateSlider_->value() : 0.0, flipState1_ != 0, flipState2_ != 0};
}

CATransform3D PERotateTool::rotateTransformWithState(const CATransform3D& transform,
                                                     const State& state, bool clockwise) {
    // A slider of 0.5 gives pi/2 when clockwise is true, or -pi/2 when it is false.
    const double angle = (clockwise ? 1 : -1) * state.angle * std::numbers::pi;
    CATransform3D t = CATransform3DRotate(transform, angle, 0, 0, 1);
    // A turn of pi about the y axis mirrors left to right, and one about the x axis mirrors top to
    // bottom; an angle of zero leaves the transform unchanged.
    t = CATransform3DRotate(t, state.flipLeftRight ? std::numbers::pi : 0, 0, 1, 0);
    return CATransform3DRotate(t, state.flipTopBottom ? std::numbers::pi : 0, 1, 0, 0);
}

CATransform3D PERotateTool::rotateTransformClockwise(const CATransform3D& transform,
                                                     bool clockwise) const {
    return rotateTransformWithState(transform, state(), clockwise);
}

void PERotateTool::rotateStateDidChange() {
    if (!rotateImageView_) {
        return;
    }
    CATransform3D t = rotateTransformClockwise(CATransform3DIdentity, true);
    const double theta = state().angle * std::numbers::pi;
    const double w = initialRect_.size.width, h = initialRect_.size.height;
    // The bounding box of the turned picture: a 400 x 300 frame at a quarter turn gives 300 x 400.
    const double turnedWidth = std::abs(w * std::cos(theta)) + std::abs(h * std::sin(theta));
    const double turnedHeight = std::abs(w * std::sin(theta)) + std::abs(h * std::cos(theta));
    if (turnedWidth > 0 && turnedHeight > 0) {
        const CGSize area = gridView_->frame().size;
        // Fits that box into the outline view: in a 360 x 480 area, a quarter-turned 400 x 300
        // picture scales by 0.95 x 1.2 = 1.14. A zero-size frame skips the scale.
        const double s = kFit * std::min(area.width / turnedWidth, area.height / turnedHeight);
        t = CATransform3DScale(t, s, s, 1);
    }
    rotateImageView_->layer()->setTransform(t);
    // The outline follows the preview's frame as the transform leaves it.
    gridView_->setGridRect(rotateImageView_->frame());
}

std::shared_ptr<UIImage> PERotateTool::turnedImage(const std::shared_ptr<UIImage>& image,
                                                   const CGAffineTransform& transform) {
    // A filter that cannot be made gives no picture.
    auto filter = PECoreImageRender::filterForImage("CIAffineTransform", image);
    if (!filter) {
        return nullptr;
    }
    filter->setValueForKey(NSValue::valueWithCGAffineTransform(transform), "inputTransform");
    return PECoreImageRender::renderedImage(*filter);
}

void PERotateTool::executeWithCompletionBlock(Completion completion) {
    auto editor = this->editor();
    if (!editor) {
        completion(nullptr, PECoreImageRender::failure(staticClassName(), PEToolMessage::notOpen),
                   nullptr);
        return;
    }
    // The filter engine's y axis points up: the angle turns the other way to match the
    // preview; the mirrors are the same either way.
    const CGAffineTransform transform =
        CATransform3DGetAffineTransform(rotateTransformClockwise(CATransform3DIdentity, false));
    // The outline view and its centre go to the run, or the origin when there is no outline view.
    const CGSize grid = gridView_ ? gridView_->frame().size : CGSizeZero;
    execution().run(
        gridView_, CGPointMake(grid.width / 2, grid.height / 2),
        [image = editor->originalImage(), transform] { return turnedImage(image, transform); },
        // Only a picture that came in time counts: cleanup then hands the preview over to it.
        [weakTool = weakSelf<PERotateTool>(), completion = std::move(completion)](
            std::shared_ptr<UIImage> turned, std::shared_ptr<NSError> error,
            std::shared_ptr<NSObject> userInfo) {
            auto tool = weakTool.lock();
            // A failed or empty result leaves executed_ false, so cleanup turns the preview back
            // to the untouched picture.
            if (tool && turned) {
                tool->executed_ = true;
            }
            completion(std::move(turned), std::move(error), std::move(userInfo));
        },
        staticClassName(), kTurnFailed);
}

void PERotateTool::cleanup() {
    // Set before anything else, so a late showPreview or menu tap does nothing.
    ended_ = true;
    execution().end();
    auto editor = this->editor();
    // menuScroll_ is set last in setup, so when it exists the slider and the outline exist too.
    if (!editor || !menuScroll_) {
        return;
    }
    if (auto container = rotateSlider_->superview()) {
        container->removeFromSuperview();
    }
    gridView_->removeFromSuperview();
    auto imageView = editor->imageView();
    if (executed_ && rotateImageView_) {
        // The editor shows the result by now: the preview takes its place without a jump.
        editor->resetZoomScaleWithAnimated(false);
        editor->fixZoomScaleWithAnimated(false);
        rotateImageView_->layer()->setTransform(CATransform3DIdentity);
        rotateImageView_->setFrame(imageView->frame());
        rotateImageView_->setImage(imageView->image());
    }
    // The zoom is handed back without animation; the preview's move below is what animates.
    editor->resetZoomScaleWithAnimated(false);
    const double drop = PEToolPanel::dropOutOfSight(*editor, *menuScroll_);
    PEToolPanel::animate(
        [strip = menuScroll_, preview = rotateImageView_, imageView, drop] {
            strip->setTransform(CGAffineTransformMakeTranslation(0, drop));
            // The preview moves to the image view's frame after the zoom reset; without a result
            // it also turns back to the identity.
            if (preview) {
                preview->layer()->setTransform(CATransform3DIdentity);
                preview->setFrame(imageView->frame());
            }
        },
        [strip = menuScroll_, preview = rotateImageView_, imageView](bool) {
            strip->removeFromSuperview();
            if (preview) {
                preview->removeFromSuperview();
            }
            // The editor's own image view shows again only once the preview is gone.
            imageView->setHidden(false);
        });
}
