/*
 * Runs the crop tool: setup freezes the zoom, fills in the default settings when the host gave
 * none, builds the strip of ratio items (and the turn button) and lays a PEClippingPanel over the
 * image view; choosing an item hands its ratio to that panel. OK turns the panel's rectangle from
 * image-view units into whole pixels of the picture on the main thread, then cuts the picture in
 * the background through execution(). cleanup ends that execution and takes the panel and strip
 * away.
 */
#include "editor/tools/clipping/PEClippingTool.h"

#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEImageToolInfo.h"
#include "editor/PEToolPanel.h"
#include "editor/categories/UIImage+Utility.h"
#include "editor/tools/clipping/PEClippingPanel.h"
#include "editor/tools/clipping/PERatio.h"
#include "editor/tools/clipping/PERatioMenuItem.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr PEToolMessage kNoPicture{"PEClippingTool_NoPictureMessage",
                                   "There is no picture to crop."};
constexpr PEToolMessage kEmptyCrop{"PEClippingTool_EmptyCropMessage",
                                   "The crop holds nothing of the picture."};
// The swap button's column at the strip's right end.
constexpr double kSwapWidth = 70;
constexpr double kSwapButtonSide = 40;
// The shorter side of the picture every item shows.
constexpr double kItemIconSide = 70;
} // namespace

std::string PEClippingTool::ClassMethods::defaultTitle(const Class&) const {
    return PEImageEditorTheme::localizedStringWithDefault("PEClippingTool_DefaultTitle", "Crop");
}

bool PEClippingTool::ClassMethods::isAvailable(const Class&) const {
    return true;
}

std::optional<PlistValue::Dictionary>
PEClippingTool::ClassMethods::optionalInfo(const Class&) const {
    return defaultOptionalInfo();
}

PlistValue::Dictionary PEClippingTool::defaultOptionalInfo() {
    return {{"ratios", defaultPresetRatios()},
            {"swapButtonHidden", defaultSwapButtonHidden()},
            {"rotateIconAssetsName", ""}};
}

PlistValue::Array PEClippingTool::defaultPresetRatios() {
    const std::string custom =
        PEImageEditorTheme::localizedStringWithDefault("PEClippingTool_ItemMenuCustom", "Custom");
    // {0, 0} is the free entry, titled "Custom"; the rest use "%g : %g".
    const struct { int value1, value2; } pairs[] = {{0, 0}, {1, 1}, {4, 3}, {3, 2}, {16, 9}};
    PlistValue::Array ratios;
    for (const auto& pair : pairs) {
        ratios.push_back(PlistValue::Dictionary{
            {"value1", pair.value1},
            {"value2", pair.value2},
            {"titleFormat", pair.value1 == 0 ? custom : std::string("%g : %g")}});
    }
    return ratios;
}

bool PEClippingTool::swapButtonHidden() const {
    auto info = toolInfo();
    // True only when the tool has optional information and its "swapButtonHidden" reads true.
    return info && info->optionalInfo() && (*info->optionalInfo())["swapButtonHidden"].boolValue();
}

void PEClippingTool::setup() {
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    editor->fixZoomScaleWithAnimated(true);
    auto info = toolInfo();
    // The defaults go in before swapButtonHidden and setCropMenu read the settings.
    if (info && !info->optionalInfo()) {
        info->optionalInfo() = defaultOptionalInfo();
    }
    // The side column gets 0 width when the button is hidden.
    bar_ = PEToolPanel::barWithSide(*editor, swapButtonHidden() ? 0 : kSwapWidth, 0.9);
    if (!bar_.container) {
        return;
    }
    if (bar_.side) {
        const CGSize side = bar_.side->frame().size;
        swapButton_ = UIButton::buttonWithType(UIButtonType::Custom);
        swapButton_->setFrame(CGRectMake(0, 0, kSwapButtonSide, kSwapButtonSide));
        swapButton_->setCenter(CGPointMake(side.width / 2, side.height / 2 - 10));
        swapButton_->setImageForState(
            imageForKeyDefaultImageName("rotateIconAssetsName", "btn_rotate.png"),
            UIControlStateNormal);
        swapButton_->setAdjustsImageWhenHighlighted(true);
        swapButton_->addTargetActionForControlEvents(
            self<PEClippingTool>(), &PEClippingTool::pushedRotateBtn, UIControlEventTouchUpInside);
        bar_.side->addSubview(swapButton_);
    }

    auto imageView = editor->imageView();
    // The grid copies the image view's frame once, hence the zoom fixed above; it must exist
    // before setCropMenu, whose first selection hands its ratio to it.
    gridView_ = PEClippingPanel::initWithSuperviewFrame(imageView->superview(), imageView->frame());
    gridView_->setBackgroundColor(UIColor::clearColor());
    auto background = editor->view()->backgroundColor();
    // Null when the editor's view has no background colour.
    gridView_->setBgColor(background ? background->colorWithAlphaComponent(0.8) : nullptr);
    gridView_->setGridColor(UIColor::darkGrayColor()->colorWithAlphaComponent(0.8));
    gridView_->setClipsToBounds(false);

    setCropMenu();
    PEToolPanel::slideIn(*editor, bar_);
}

void PEClippingTool::setCropMenu() {
    auto editor = this->editor();
    auto info = toolInfo();
    if (!editor || !bar_.strip || !info || !info->optionalInfo()) {
        return;
    }
    const PlistValue::Dictionary& options = *info->optionalInfo();
    const PlistValue::Array* records =
        options.contains("ratios") ? options.at("ratios").array() : nullptr;
    const bool hidden = swapButtonHidden();
    auto picture = editor->originalImage();
    const CGSize size = picture ? picture->size() : CGSizeZero;
    const double shorter = std::min(size.width, size.height);
    // Every item shows the same icon, the picture scaled so its shorter side is 70: 4000 by 3000
    // becomes about 93 by 70. No picture, or a zero side, gives no icon.
    auto icon = shorter > 0
                    ? Utility::resize(picture, CGSizeMake(kItemIconSide * size.width / shorter,
                                                          kItemIconSide * size.height / shorter))
                    : nullptr;

    const double height = bar_.strip->frame().size.height;
    double x = 0;
    const size_t count = records ? records->size() : 0;
    for (size_t i = 0; i < count; ++i) {
        const PlistValue& record = (*records)[i];
        // A skipped record takes no place in the strip.
        if (!record.dictionary()) {
            NSLog("PEClippingTool: ratio %lu is no dictionary and is left out",
                  static_cast<unsigned long>(i));
            continue;
        }
        // The values are single-precision numbers.
        const auto value1 = static_cast<float>(record["value1"].doubleValue());
        const auto value2 = static_cast<float>(record["value2"].doubleValue());
        auto ratio = PERatio::initWithValue1Value2(value1, value2);
        if (const std::string* format = record["titleFormat"].string()) {
            ratio->setTitleFormat(*format);
        }
        // With the button hidden each ratio is oriented by its own values (16 : 9 landscape, 9 :
        // 16 portrait); otherwise all follow the picture's shape.
        ratio->setIsLandscape(hidden ? value1 > value2 : size.width > size.height);

        auto item = PERatioMenuItem::initWithFrameTargetActionToolInfo(
            CGRectMake(x, 0, PEToolPanel::kItemWidth, height), weakSelf<PEClippingTool>(),
            weakAction(self<PEClippingTool>(), &PEClippingTool::tappedMenu), nullptr);
        item->setIconImage(icon);
        item->setRatio(ratio);
        // A single ratio that cannot be turned needs no menu; it still applies.
        if (!(count == 1 && hidden)) {
            bar_.strip->addSubview(item);
            x += PEToolPanel::kItemWidth;
        }
        // The first usable record is selected, even when it is kept off the strip; a selection
        // made earlier stays.
        if (!selectedMenu_) {
            setSelectedMenu(item);
        }
    }
    // At least a point wider than the strip and 0 high, so the strip scrolls only sideways even
    // with few items.
    bar_.strip->setContentSize(CGSizeMake(std::max(x, bar_.strip->frame().size.width + 1), 0));
}

void PEClippingTool::tappedMenu(UIGestureRecognizer& sender) {
    // Only a ratio item's tap does anything.
    auto item = std::dynamic_pointer_cast<PERatioMenuItem>(sender.view());
    if (!item) {
        return;
    }
    PEToolPanel::flash(item);
    setSelectedMenu(item);
}

void PEClippingTool::setSelectedMenu(const std::shared_ptr<PERatioMenuItem>& item) {
    if (item == selectedMenu_) {
        return;
    }
    if (selectedMenu_) {
        selectedMenu_->setSelected(false);
    }
    selectedMenu_ = item;
    if (!item) {
        return;
    }
    item->setSelected(true);
    if (gridView_) {
        auto ratio = item->ratio();
        // A free item (ratio 0) gives the grid no ratio, which re-fits it to the whole picture
        // unless it already had none.
        gridView_->setClippingRatio(ratio && ratio->ratio() != 0 ? ratio : nullptr);
    }
}

void PEClippingTool::pushedRotateBtn() {
    if (!bar_.strip) {
        return;
    }
    for (const auto& view : bar_.strip->subviews()) {
        if (auto item = std::dynamic_pointer_cast<PERatioMenuItem>(view)) {
            item->changeOrientation();
        }
    }
    auto ratio = gridView_ ? gridView_->clippingRatio() : nullptr;
    const double r = ratio ? ratio->ratio() : 0;
    // A free grid (0) has nothing to re-fit and a square one (1) looks the same turned; any other
    // ratio re-fits, animated.
    if (r != 0 && r != 1) {
        gridView_->clippingRatioDidChange();
    }
}

void PEClippingTool::executeWithCompletionBlock(Completion completion) {
    auto editor = this->editor();
    auto imageView = editor ? editor->imageView() : nullptr;
    auto image = editor ? editor->originalImage() : nullptr;
    if (!image || !imageView || !gridView_) {
        // Without a picture, its view or the grid, the answer is an error at once and nothing is
        // run.
        completion(nullptr, PECoreImageRender::failure(staticClassName(), kNoPicture), nullptr);
        return;
    }
    // The grid is measured in the image view's units; the picture in its own points.
    const CGSize size = image->size();
    // Image-view points per picture point: a 4000-point-wide picture in a 400-wide view gives 0.1.
    const double zoom = imageView->frame().size.width / size.width;
    const CGRect shown = gridView_->clippingRect();
    // Whole pixels of the picture, inside it: a part pixel or a part outside would come
    // out partly transparent.
    const double scale = image->scale();
    const auto pixel = [&](double points, double limit) {
        const double value = std::round(points / zoom * scale);
        // With zoom 0.1 and scale 1, a grid edge at 10 becomes pixel 100. A zero zoom gives an
        // infinite or NaN value, taken as 0, so the crop comes out empty.
        return std::isfinite(value) ? std::clamp(value, 0.0, std::round(limit * scale)) : 0.0;
    };
    const double x0 = pixel(CGRectGetMinX(shown), size.width);
    const double x1 = pixel(CGRectGetMaxX(shown), size.width);
    const double y0 = pixel(CGRectGetMinY(shown), size.height);
    const double y1 = pixel(CGRectGetMaxY(shown), size.height);
    // The grid is read here, on the main thread; the picture is cut in the background.
    const CGRect part = CGRectMake(x0 / scale, y0 / scale, (x1 - x0) / scale, (y1 - y0) / scale);
    execution().run(
        nullptr, CGPointZero,
        [image, part, empty = !(x1 > x0 && y1 > y0)] {
            return empty ? nullptr : Utility::crop(image, part);
        },
        std::move(completion), staticClassName(), kEmptyCrop);
}

void PEClippingTool::cleanup() {
    // The execution ends first, even when the editor is gone and nothing else is undone.
    execution().end();
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    editor->resetZoomScaleWithAnimated(true);
    if (gridView_) {
        // Removing the grid also removes its corner handles (PEClippingPanel::didMoveToSuperview).
        gridView_->removeFromSuperview();
    }
    PEToolPanel::slideOutAndRemove(*editor, bar_);
}
